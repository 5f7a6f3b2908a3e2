#pragma once

#include <QChar>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTime>
#include <optional>

// The regional settings that turn cell values into text and text back into numbers: the decimal
// separator and the short date format. Taken from the system locale; tests pin their own.
class RegionalFormat
{
public:
    static RegionalFormat fromLocale(const QLocale& locale);
    static const RegionalFormat& current();
    static void setCurrent(const RegionalFormat& format);

    QChar decimalSeparator() const { return m_decimalSeparator; }
    QString shortDateFormat() const { return m_shortDateFormat; }

    // Plain decimal form: at most 15 significant digits, no exponent, no trailing zeros
    // ("12.5", "7501234567890", "0.014" with a point as separator).
    QString formatNumber(double value) const;
    QString formatDate(const QDate& date) const;
    // The long time format, without a time zone (as the activity log writes it).
    QString formatTime(const QTime& time) const;

    // Text to number with this separator: optional sign, digits, separator, digits, optional
    // exponent; no blanks, no thousands separators. Empty or anything else gives nothing.
    std::optional<double> parseNumber(QStringView text) const;
    // A whole number that fits 32 bits; "1.5", "1e3" or text gives nothing.
    std::optional<qint32> parseInteger(QStringView text) const;

private:
    QChar m_decimalSeparator = QLatin1Char('.');
    QString m_shortDateFormat = QStringLiteral("dd/MM/yyyy");
    QString m_longTimeFormat = QStringLiteral("HH:mm:ss");
};
