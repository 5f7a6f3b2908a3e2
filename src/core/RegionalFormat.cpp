/*
 * Turns numbers, dates and times into text, and text back into numbers, with a decimal separator
 * and patterns taken from a locale. One shared instance, built from the system locale at its first
 * use, is what current() hands out and setCurrent() overwrites. The standard character conversions
 * read and write a point whatever the locale, so formatNumber() places the separator itself and
 * parseNumber() swaps it for a point before converting.
 */
#include "RegionalFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
RegionalFormat& pinned()
{
    static RegionalFormat format = RegionalFormat::fromLocale(QLocale::system());
    return format;
}
} // namespace

RegionalFormat RegionalFormat::fromLocale(const QLocale& locale)
{
    RegionalFormat format;
    const QString separator = locale.decimalPoint();
    // Only the first character is kept, since the field is a single QChar; a locale without a
    // separator falls back to the point.
    format.m_decimalSeparator = separator.isEmpty() ? QLatin1Char('.') : separator.at(0);
    format.m_shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    QString time = locale.timeFormat(QLocale::LongFormat);
    // In Qt's patterns t stands for the time zone: "HH:mm:ss t" loses it here, and the trim below
    // takes the blank left behind.
    time.remove(QLatin1Char('t'));
    format.m_longTimeFormat = time.trimmed();
    return format;
}

const RegionalFormat& RegionalFormat::current()
{
    return pinned();
}

void RegionalFormat::setCurrent(const RegionalFormat& format)
{
    // Assigns into the shared object, so references obtained earlier from current() see the new
    // settings too.
    pinned() = format;
}

QString RegionalFormat::formatNumber(double value) const
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Negative zero also compares equal to 0, so "-0" is never written.
    if (value == 0)
        return QStringLiteral("0");
    // 15 significant digits, then written out in plain positional form.
    // Locale-free on purpose: the separator is ours to place.
    char buffer[64];
    // One digit before the point and 14 after make the 15. The longest result, such as
    // -1.23456789012345e-308, takes 22 characters, so the buffer has room for it and the
    // terminator.
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::scientific, 14);
    *written.ptr = '\0';
    // buffer: [-]d.dddddddddddddde[+-]x
    const char* p = buffer;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    QByteArray digits;
    digits.reserve(16);
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.')
            digits += *p;
    }
    const int exponent = std::atoi(p + 1);
    // A nonzero value has a nonzero first digit, so only padding goes: 12.5 leaves "125".
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    QString out;
    if (negative)
        out += QLatin1Char('-');
    // With a point as separator, 12.5 is 1.25e+01: two integer digits, "12" then "5". 0.014 is
    // 1.4e-02: the count is -1, so one zero goes between the separator and "14". 7500 is 7.5e+03:
    // four integer digits but two at hand, so two zeros follow "75".
    const int intDigits = exponent + 1; // digits before the separator
    if (intDigits <= 0) {
        out += QLatin1Char('0');
        out += m_decimalSeparator;
        out += QString(-intDigits, QLatin1Char('0'));
        out += QLatin1String(digits);
    } else if (intDigits >= digits.size()) {
        out += QLatin1String(digits);
        out += QString(intDigits - digits.size(), QLatin1Char('0'));
    } else {
        out += QLatin1String(digits.left(intDigits));
        out += m_decimalSeparator;
        out += QLatin1String(digits.mid(intDigits));
    }
    return out;
}

QString RegionalFormat::formatDate(const QDate& date) const
{
    return date.toString(m_shortDateFormat);
}

QString RegionalFormat::formatTime(const QTime& time) const
{
    return time.toString(m_longTimeFormat);
}

std::optional<double> RegionalFormat::parseNumber(QStringView text) const
{
    // Accept: [sign] digits [sep digits] [e|E [sign] digits], with at least one digit.
    char buffer[128];
    int n = 0;
    int i = 0;
    const int size = int(text.size());
    // Keeps one byte of the buffer unused and refuses what no longer fits, so overlong text is
    // rejected by the digit loops rather than cut.
    auto put = [&](char c) {
        if (n + 1 >= int(sizeof buffer))
            return false;
        buffer[n++] = c;
        return true;
    };
    if (i < size && (text[i] == u'+' || text[i] == u'-')) {
        if (!put(char(text[i].unicode())))
            return std::nullopt;
        ++i;
    }
    int mantissaDigits = 0;
    // isDigit() also accepts digits of other scripts; the limit of 128 keeps to ASCII, so the cast
    // to char loses nothing.
    for (; i < size && text[i].isDigit() && text[i].unicode() < 128; ++i, ++mantissaDigits) {
        if (!put(char(text[i].unicode())))
            return std::nullopt;
    }
    if (i < size && text[i] == m_decimalSeparator) {
        put('.');
        ++i;
        for (; i < size && text[i].unicode() < 128 && text[i].isDigit(); ++i, ++mantissaDigits) {
            if (!put(char(text[i].unicode())))
                return std::nullopt;
        }
    }
    // The count spans both sides of the separator: "5" followed by it passes, the separator alone
    // does not.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < size && (text[i] == u'e' || text[i] == u'E')) {
        put('e');
        ++i;
        if (i < size && (text[i] == u'+' || text[i] == u'-'))
            put(char(text[i++].unicode()));
        int exponentDigits = 0;
        for (; i < size && text[i].unicode() < 128 && text[i].isDigit(); ++i, ++exponentDigits) {
            if (!put(char(text[i].unicode())))
                return std::nullopt;
        }
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != size)
        return std::nullopt;
    double value = 0;
    const auto parsed = std::from_chars(buffer, buffer + n, value);
    // A magnitude too large for a double, such as 1e999, ends here as nothing.
    if (parsed.ec != std::errc() || parsed.ptr != buffer + n || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint32> RegionalFormat::parseInteger(QStringView text) const
{
    int i = 0;
    const int size = int(text.size());
    bool negative = false;
    if (i < size && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    // Reached after the sign, so this catches a lone sign as well as empty text.
    if (i == size)
        return std::nullopt;
    qint64 value = 0;
    for (; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // The bound is 2^31 itself because -2147483648 needs that magnitude. Stopping here also
        // keeps the next multiplication by ten far inside 64 bits.
        if (value > qint64(1) << 31)
            return std::nullopt;
    }
    value = negative ? -value : value;
    // 2147483648 gets through the loop but fits only with a minus sign.
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        return std::nullopt;
    return qint32(value);
}
