#pragma once

class QApplication;

// The window's look, "Smokey Quartz Kamri": smoky quartz browns and greys in an application
// style sheet. False when it could not be applied; the program then keeps the default look.
bool applyQuartzStyle(QApplication& app);
