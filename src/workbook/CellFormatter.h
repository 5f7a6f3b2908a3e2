#pragma once

#include "RegionalFormat.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>
#include <string_view>

// Turns raw cell values into the text the loaders see: numbers in the regional plain decimal
// form, dates in the short date format, booleans as "True" and "False". The views it returns
// stay valid until its next call.
class CellFormatter
{
public:
    explicit CellFormatter(const RegionalFormat& format);

    // A number written as XML writes it ("12.5", "1E-3"); nothing when it is not a number.
    std::optional<QStringView> number(std::string_view raw);
    QStringView number(double value);
    QStringView date(const QDate& date);
    static QStringView boolean(bool value);

    // The number in raw, if raw is one (surrounding XML blanks allowed).
    static std::optional<double> parseNumber(std::string_view raw);
    // The day of a spreadsheet serial date; nothing outside 1900-01-01 .. 9999-12-31.
    static std::optional<QDate> serialDate(double serial, bool date1904);

private:
    bool copyPlainDecimal(std::string_view raw);

    RegionalFormat m_format;
    char16_t m_buffer[64];
    QString m_text;
    QDate m_lastDate;
    QString m_lastDateText;
};
