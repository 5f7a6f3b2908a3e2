#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

// One column of a written row's key, as a saver names it.
struct JournalKey
{
    const char* column;
    QVariant value;
};

// One changed column of an updated row: its value before the update and the one written.
struct JournalChange
{
    const char* column;
    QVariant before;
    QVariant after;
};

// One store row as the journal describes it: where it is, whether the import inserted or
// updated it, and for an update the changed columns before and after.
struct JournalEntry
{
    struct Change
    {
        QString column;
        QVariant before, after;
    };
    QString table;
    QList<std::pair<QString, QVariant>> key;
    char action = 'I'; // 'I' inserted, 'U' updated
    QList<Change> changes;
    qint64 transaction = 0; // the transaction that wrote the row
};

// The text one import record's journal row holds: the store rows the record wrote, one entry
// after the other. Every name and text is length-prefixed and every other value typed and
// ended by ';', so any character may appear in keys and values:
//
//     entry  := ('I' | 'U') name count ';' (name value)*  [for 'U': count ';' (name value value)*]
//     name   := length ':' characters
//     value  := 'n' | 's' length ':' characters | 'i' integer ';' | 'd' double ';'
//             | 'b0' | 'b1' | 'D' yyyy-MM-dd ';' | 'T' ISO date and time ';'
//
// A product with two stock rows and two prices takes some 250 characters. The records a group
// writes are journaled together, each listing behind its record's number:
//
//     records := (number ';' length ':' listing)*
//
// and kept deflated when that is shorter: 'z' and the base64 of the zlib-compressed UTF-8 (a
// group's listings repeat the same names and near numbers, and shrink some tenfold).
class JournalListing
{
public:
    // One record's listing after those of the group before it.
    static void appendRecord(QString& records, int record, const QString& listing);
    // The records as they are stored, and back; nothing when the text is not that.
    static QString packed(const QString& records);
    static std::optional<QString> unpacked(const QString& text);
    // Each record's number and listing, in the order written; nothing when it is not that.
    static std::optional<QList<std::pair<int, QString>>> splitRecords(const QString& records);

    static void appendInserted(QString& listing, const char* table, const QList<JournalKey>& key);
    static void appendUpdated(QString& listing, const char* table, const QList<JournalKey>& key,
                              const QList<JournalChange>& changes);
    // The entries of a listing, in the order written; nothing when it is not one.
    static std::optional<QList<JournalEntry>> decode(const QString& listing);

    // A key or a change list as the operator and the logs see it (compact JSON), and the older
    // journal's form of them, which is the same.
    static QString keyText(const QList<std::pair<QString, QVariant>>& key);
    static QString changesText(const QList<JournalEntry::Change>& changes);
    static QList<std::pair<QString, QVariant>> keyFromText(const QString& text);
    static QList<JournalEntry::Change> changesFromText(const QString& text);
};
