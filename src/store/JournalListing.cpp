/*
 * Turns journaled row changes into text and back, in two forms. The compact listing tags each
 * value with its type and puts a length before each free text; the append functions build it and
 * Reader takes it apart in the same order, so both sides must change together. Listings are then
 * framed per record and the joined text may be compressed, which is reversed by unpacking,
 * splitting and decoding, in that order. The JSON form carries keys and changes as readable
 * objects, and reading it back is more lenient: bad text gives an empty list where the listing
 * functions give nullopt.
 */
#include "JournalListing.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cmath>
#include <limits>

namespace {

// The length counts UTF-16 units and comes first, so a name may itself contain ':' or ';' without
// escaping: "Costos" becomes "6:Costos".
void appendName(QString& listing, QStringView name)
{
    listing += QString::number(name.size());
    listing += QLatin1Char(':');
    listing += name;
}

void appendName(QString& listing, const char* name)
{
    appendName(listing, QString::fromLatin1(name));
}

void appendCount(QString& listing, qsizetype count)
{
    listing += QString::number(count);
    listing += QLatin1Char(';');
}

// One letter gives the type. Nulls and booleans have a fixed length and need no terminator;
// numbers and dates end at ';', which their text cannot contain.
void appendValue(QString& listing, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        listing += QLatin1Char('n');
        return;
    }
    auto typed = [&](char type, const QString& text) {
        listing += QLatin1Char(type);
        listing += text;
        listing += QLatin1Char(';');
    };
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
        typed('i', QString::number(value.toLongLong()));
        return;
    case QMetaType::ULongLong:
        typed('i', QString::number(value.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest form that reads back to the same double: 0.1 is written "d0.1;" and loses
        // nothing.
        typed('d', QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
        return;
    case QMetaType::Bool:
        listing += value.toBool() ? QLatin1String("b1") : QLatin1String("b0");
        return;
    case QMetaType::QDate:
        typed('D', value.toDate().toString(Qt::ISODate));
        return;
    case QMetaType::QDateTime:
        typed('T', value.toDateTime().toString(Qt::ISODateWithMs));
        return;
    default:
        // Any other type is stored as its text, so it comes back as a string. It carries a length
        // because it may contain ';'.
        listing += QLatin1Char('s');
        appendName(listing, value.toString());
    }
}

// An inserted row of Costos with Id 7 reads "I6:Costos1;2:Idi7;": action, table, number of key
// columns, then each column with its value.
void appendKey(QString& listing, char action, const char* table, const QList<JournalKey>& key)
{
    listing += QLatin1Char(action);
    appendName(listing, table);
    appendCount(listing, key.size());
    for (const JournalKey& part : key) {
        appendName(listing, part.column);
        appendValue(listing, part.value);
    }
}

// Reads a listing from its start; every read fails once anything does not fit.
class Reader
{
public:
    // Only a reference is kept, so the text must outlive the reader. A failure is permanent:
    // callers may read on and check ok() once, before using the results.
    explicit Reader(const QString& text) : m_text(text) {}

    bool atEnd() const { return m_at >= m_text.size(); }
    bool ok() const { return m_ok; }

    QChar character()
    {
        if (atEnd())
            return fail(), QChar();
        return m_text.at(m_at++);
    }

    // Digits up to the terminator, which is passed.
    QStringView until(QChar terminator)
    {
        const qsizetype end = m_text.indexOf(terminator, m_at);
        if (end < 0)
            return fail(), QStringView();
        // The view points into the text being read, so nothing is copied.
        const QStringView part = QStringView(m_text).mid(m_at, end - m_at);
        m_at = end + 1;
        return part;
    }

    qsizetype count(QChar terminator)
    {
        bool converted = false;
        const qsizetype number = until(terminator).toLongLong(&converted);
        // Negative numbers are refused here, so callers can use the result as a length or a loop
        // count.
        if (!converted || number < 0)
            return fail(), 0;
        return number;
    }

    QString name()
    {
        const qsizetype length = count(QLatin1Char(':'));
        // Compared with what remains instead of adding to the position, so a huge damaged length
        // cannot overflow.
        if (!m_ok || length > m_text.size() - m_at)
            return fail(), QString();
        const QString name = m_text.mid(m_at, length);
        m_at += length;
        return name;
    }

    // A stored null and a failed read both give an invalid QVariant; only ok() tells them apart.
    // Integers come back as 64-bit values whatever width they were written from.
    QVariant value()
    {
        const QChar type = character();
        if (!m_ok)
            return {};
        switch (type.unicode()) {
        case 'n':
            return {};
        case 's':
            return name();
        case 'b': {
            const QChar flag = character();
            if (flag != QLatin1Char('0') && flag != QLatin1Char('1'))
                return fail(), QVariant();
            return flag == QLatin1Char('1');
        }
        case 'i': {
            const QStringView digits = until(QLatin1Char(';'));
            bool converted = false;
            const qlonglong number = digits.toLongLong(&converted);
            if (converted)
                return number;
            // Reached by unsigned values above the signed 64-bit maximum, such as
            // 9223372036854775808.
            const qulonglong large = digits.toULongLong(&converted);
            return converted ? QVariant(large) : (fail(), QVariant());
        }
        case 'd': {
            bool converted = false;
            const double number = until(QLatin1Char(';')).toDouble(&converted);
            return converted ? QVariant(number) : (fail(), QVariant());
        }
        case 'D': {
            const QDate date = QDate::fromString(until(QLatin1Char(';')), Qt::ISODate);
            return date.isValid() ? QVariant(date) : (fail(), QVariant());
        }
        case 'T': {
            const QDateTime time =
                QDateTime::fromString(until(QLatin1Char(';')).toString(), Qt::ISODateWithMs);
            return time.isValid() ? QVariant(time) : (fail(), QVariant());
        }
        default:
            return fail(), QVariant();
        }
    }

private:
    void fail() { m_ok = false; }

    const QString& m_text;
    qsizetype m_at = 0;
    bool m_ok = true;
};

// Dates are wrapped in an object, {"d": ...} or {"t": ...}, so that a plain string that looks like
// a date still reads back as a string.
QJsonValue toJson(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return double(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QDate:
        return QJsonObject{{QStringLiteral("d"), value.toDate().toString(Qt::ISODate)}};
    case QMetaType::QDateTime:
        return QJsonObject{{QStringLiteral("t"), value.toDateTime().toString(Qt::ISODateWithMs)}};
    default:
        return value.toString();
    }
}

QVariant fromJson(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers go back as integers: keys and counts stay exact.
        if (std::trunc(number) == number && std::fabs(number) < 9.0e15)
            return qlonglong(number);
        return number;
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.contains(QStringLiteral("d")))
            return QDate::fromString(object.value(QStringLiteral("d")).toString(), Qt::ISODate);
        return QDateTime::fromString(object.value(QStringLiteral("t")).toString(),
                                     Qt::ISODateWithMs);
    }
    default:
        return QVariant();
    }
}

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON object gives an empty object, the same as "{}".
QJsonObject parsed(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

// The result is the shorter of the two forms, so small texts stay readable. A leading 'z' is
// enough to mark the compressed one, because plain records begin with a record number.
QString JournalListing::packed(const QString& records)
{
    // Level 1: nearly all of the gain for a fraction of the time.
    QString deflated =
        QLatin1Char('z') + QString::fromLatin1(qCompress(records.toUtf8(), 1).toBase64());
    return deflated.size() < records.size() ? deflated : records;
}

std::optional<QString> JournalListing::unpacked(const QString& text)
{
    if (!text.startsWith(QLatin1Char('z')))
        return text;
    const auto decoded = QByteArray::fromBase64Encoding(QStringView(text).mid(1).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray inflated = qUncompress(*decoded);
    // qUncompress returns an empty array for damaged data. Empty records are never compressed by
    // packed(), so empty can only mean failure here.
    if (inflated.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(inflated);
}

// Record 12 with the 18-character listing "I6:Costos1;2:Idi7;" becomes "12;18:I6:Costos1;2:Idi7;".
// The length lets a listing be cut out without decoding it.
void JournalListing::appendRecord(QString& records, int record, const QString& listing)
{
    appendCount(records, record);
    appendName(records, listing);
}

std::optional<QList<std::pair<int, QString>>> JournalListing::splitRecords(const QString& records)
{
    QList<std::pair<int, QString>> split;
    Reader reader(records);
    while (reader.ok() && !reader.atEnd()) {
        const qsizetype record = reader.count(QLatin1Char(';'));
        QString listing = reader.name();
        if (record > std::numeric_limits<int>::max())
            return std::nullopt;
        split.append({int(record), std::move(listing)});
    }
    // A failed read may have left a half-read last item in the list, so the whole result is
    // dropped.
    if (!reader.ok())
        return std::nullopt;
    return split;
}

void JournalListing::appendInserted(QString& listing, const char* table,
                                    const QList<JournalKey>& key)
{
    appendKey(listing, 'I', table, key);
}

// Follows the key with the number of changes, then column, old value and new value for each: a
// Precio going from 2.5 to 3.5 adds "1;6:Preciod2.5;d3.5;".
void JournalListing::appendUpdated(QString& listing, const char* table,
                                   const QList<JournalKey>& key,
                                   const QList<JournalChange>& changes)
{
    appendKey(listing, 'U', table, key);
    appendCount(listing, changes.size());
    for (const JournalChange& change : changes) {
        appendName(listing, change.column);
        appendValue(listing, change.before);
        appendValue(listing, change.after);
    }
}

// All or nothing: one bad entry makes the whole listing nullopt, while an empty listing is valid
// and gives an empty list.
std::optional<QList<JournalEntry>> JournalListing::decode(const QString& listing)
{
    QList<JournalEntry> entries;
    Reader reader(listing);
    while (reader.ok() && !reader.atEnd()) {
        JournalEntry entry;
        const QChar action = reader.character();
        if (action != QLatin1Char('I') && action != QLatin1Char('U'))
            return std::nullopt;
        entry.action = char(action.unicode());
        entry.table = reader.name();
        // Checking ok() on each pass ends the loop at the first failed read, so a damaged count
        // cannot keep it running past the text.
        for (qsizetype parts = reader.count(QLatin1Char(';')); reader.ok() && parts > 0; --parts) {
            QString column = reader.name();
            entry.key.append({std::move(column), reader.value()});
        }
        if (entry.action == 'U') {
            for (qsizetype changes = reader.count(QLatin1Char(';')); reader.ok() && changes > 0;
                 --changes) {
                JournalEntry::Change change;
                change.column = reader.name();
                change.before = reader.value();
                change.after = reader.value();
                entry.changes.append(std::move(change));
            }
        }
        entries.append(std::move(entry));
    }
    if (!reader.ok())
        return std::nullopt;
    return entries;
}

// QJsonObject orders its members by name, so a key of Tienda 2 and Id 7 gives {"Id":7,"Tienda":2},
// whatever order the columns came in.
QString JournalListing::keyText(const QList<std::pair<QString, QVariant>>& key)
{
    QJsonObject object;
    for (const auto& [column, value] : key)
        object.insert(column, toJson(value));
    return compact(object);
}

// Each column maps to a pair of old and new value, as in {"Precio":[2.5,3.5]}. A column listed
// twice would keep only its last change.
QString JournalListing::changesText(const QList<JournalEntry::Change>& changes)
{
    QJsonObject object;
    for (const JournalEntry::Change& change : changes)
        object.insert(change.column, QJsonArray{toJson(change.before), toJson(change.after)});
    return compact(object);
}

// Columns come back in name order, not in the order they were journaled, so match them by name and
// not by position.
QList<std::pair<QString, QVariant>> JournalListing::keyFromText(const QString& text)
{
    QList<std::pair<QString, QVariant>> key;
    const QJsonObject object = parsed(text);
    for (auto it = object.begin(); it != object.end(); ++it)
        key.append({it.key(), fromJson(it.value())});
    return key;
}

QList<JournalEntry::Change> JournalListing::changesFromText(const QString& text)
{
    QList<JournalEntry::Change> changes;
    const QJsonObject object = parsed(text);
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A member that is not an array, or is too short, yields invalid values for the missing
        // parts, which look the same as journaled nulls.
        const QJsonArray pair = it.value().toArray();
        changes.append({it.key(), fromJson(pair.at(0)), fromJson(pair.at(1))});
    }
    return changes;
}
