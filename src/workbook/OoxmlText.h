#pragma once

#include <QString>
#include <string_view>

// Text as OOXML parts store it.
namespace OoxmlText {

// Decodes the _xHHHH_ escapes written for characters XML cannot carry (_x000D_ for a carriage
// return); _x005F_ stands for an underscore, so "_x005F_x000D_" reads "_x000D_".
void decodeEscapes(QString& text);

// UTF-8 into out, reusing its storage; escapes decoded.
void toText(std::string_view utf8, QString& out);

} // namespace OoxmlText
