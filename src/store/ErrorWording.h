#pragma once

#include <QString>

class TrevasolError;

// What a box or the terminal shows the operator of one of our errors: our own messages are
// Spanish already; a store error carrying the engine's English text is said in Spanish (why an
// attach failed, a lost connection, or a refusal whose text is in the log). Never a class name.
QString operatorText(const TrevasolError& error);
