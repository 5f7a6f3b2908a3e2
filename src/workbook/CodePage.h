#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

// The 8-bit text of an older .xls (Excel 2.x to 5.0/95), in the code page its CODEPAGE record
// names, converted by the toolkit's converter (ICU). Windows-1252 until a record says otherwise.
class CodePage
{
public:
    CodePage();

    // Switches to the code page with this Windows number; false when it has no converter.
    bool select(quint16 number);
    QString decode(QByteArrayView bytes);

private:
    QStringDecoder m_decoder;
};
