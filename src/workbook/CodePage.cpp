#include "CodePage.h"

namespace {

constexpr quint16 windowsLatin1 = 1252;

// The converter's name for a Windows code page number as .xls files write it.
QByteArray converterName(quint16 number)
{
    switch (number) {
    case 367:
        return "US-ASCII";
    case 1200:
        return "UTF-16LE";
    case 10000:
    case 32768: // Apple Roman, as Excel for the Macintosh wrote it
        return "macintosh";
    case 32769: // Windows Latin 1 as Excel 2.x and 3.0 wrote it
        return "windows-1252";
    case 65001:
        return "UTF-8";
    default:
        break;
    }
    if (number == 874 || (number >= 1250 && number <= 1258) || number == 932 || number == 936 ||
        number == 949 || number == 950) {
        return "windows-" + QByteArray::number(number);
    }
    return "cp" + QByteArray::number(number);
}

} // namespace

CodePage::CodePage()
{
    select(windowsLatin1);
}

bool CodePage::select(quint16 number)
{
    QStringDecoder decoder(converterName(number).constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid()) {
        if (number != windowsLatin1)
            return false;
        decoder = QStringDecoder(QStringConverter::Latin1, QStringConverter::Flag::Stateless);
    }
    m_decoder = std::move(decoder);
    return true;
}

QString CodePage::decode(QByteArrayView bytes)
{
    return m_decoder.decode(bytes);
}
