#include "CellFormatter.h"

#include <charconv>
#include <cmath>

namespace {

bool isXmlBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view raw)
{
    while (!raw.empty() && isXmlBlank(raw.front()))
        raw.remove_prefix(1);
    while (!raw.empty() && isXmlBlank(raw.back()))
        raw.remove_suffix(1);
    return raw;
}

} // namespace

CellFormatter::CellFormatter(const RegionalFormat& format) : m_format(format) {}

std::optional<double> CellFormatter::parseNumber(std::string_view raw)
{
    raw = trimmed(raw);
    if (!raw.empty() && raw.front() == '+')
        raw.remove_prefix(1);
    double value = 0;
    const auto parsed = std::from_chars(raw.data(), raw.data() + raw.size(), value);
    if (raw.empty() || parsed.ec != std::errc() || parsed.ptr != raw.data() + raw.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<QStringView> CellFormatter::number(std::string_view raw)
{
    if (copyPlainDecimal(raw))
        return QStringView(m_buffer, qsizetype(raw.size()));
    const std::optional<double> value = parseNumber(raw);
    if (!value)
        return std::nullopt;
    return number(*value);
}

// Most stored numbers are already in the plain form (at most 15 significant digits, no
// exponent, no trailing zero). Such a text is exactly what formatNumber would write for its
// value, so it is copied instead of parsed and printed again.
bool CellFormatter::copyPlainDecimal(std::string_view raw)
{
    const size_t size = raw.size();
    if (size == 0 || size > 40)
        return false;
    size_t i = 0;
    if (raw[0] == '-')
        ++i;
    const size_t integerStart = i;
    while (i < size && raw[i] >= '0' && raw[i] <= '9')
        ++i;
    const size_t integerDigits = i - integerStart;
    if (integerDigits == 0 || (integerDigits > 1 && raw[integerStart] == '0'))
        return false;
    const bool zeroInteger = raw[integerStart] == '0';
    size_t significant = zeroInteger ? 0 : integerDigits;
    size_t separatorAt = size;
    if (i < size) {
        if (raw[i] != '.' || i + 1 == size || raw[size - 1] == '0')
            return false;
        separatorAt = i++;
        bool leading = zeroInteger;
        for (; i < size; ++i) {
            if (raw[i] < '0' || raw[i] > '9')
                return false;
            if (leading && raw[i] == '0')
                continue;
            leading = false;
            ++significant;
        }
    } else if (zeroInteger && integerStart == 1) {
        return false; // "-0" is written "0"
    }
    if (significant > 15)
        return false;
    for (size_t k = 0; k < size; ++k)
        m_buffer[k] = k == separatorAt ? m_format.decimalSeparator().unicode() : char16_t(raw[k]);
    return true;
}

QStringView CellFormatter::number(double value)
{
    m_text = m_format.formatNumber(value);
    return m_text;
}

QStringView CellFormatter::date(const QDate& date)
{
    // Date columns tend to repeat the same day; formatting through QDate is not cheap.
    if (date != m_lastDate || m_lastDateText.isNull()) {
        m_lastDate = date;
        m_lastDateText = m_format.formatDate(date);
    }
    return m_lastDateText;
}

QStringView CellFormatter::boolean(bool value)
{
    return value ? QStringView(u"True") : QStringView(u"False");
}

std::optional<QDate> CellFormatter::serialDate(double serial, bool date1904)
{
    if (!(serial >= 0 && serial < 2958466))
        return std::nullopt;
    const qint64 day = qint64(std::floor(serial));
    if (date1904)
        return QDate(1904, 1, 1).addDays(day);
    // Day 0 holds times alone, which Excel hands over on 30 December 1899. The 1900 system
    // counts a 29 February 1900 that never was: day 60.
    if (day == 0)
        return QDate(1899, 12, 30);
    if (day < 60)
        return QDate(1899, 12, 31).addDays(day);
    if (day == 60)
        return QDate(1900, 2, 28);
    return QDate(1899, 12, 30).addDays(day);
}
