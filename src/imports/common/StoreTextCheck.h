#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The store rule every loader applies to a workbook row's texts before it stages the row. The
// store holds Latin-1 in columns of fixed width: a text is composed (NFC) first, typographic
// punctuation is written plainly (one log line per row), any other character Latin-1 cannot
// hold drops the row, an identifying text (a key, a description, a name used for look-ups, a
// login) longer than its column drops the row, and other text longer than its column is cut
// with one log line per field. A secret (a password) is kept exactly as typed: a character the
// store cannot hold, or more characters than its column, drop the row, and the log line says
// so without a word of the secret, neither its characters nor its length.
class StoreTextCheck
{
public:
    struct Column
    {
        QString header;
        int width = 0; // of the staging text field; 0 for a column that is not cut (numbers)
        bool identifying = false;
        bool secret = false;
    };

    // One entry per cell of the rows to check, in the same order.
    explicit StoreTextCheck(QList<Column> columns) : m_columns(std::move(columns)) {}

    // The log text of a row the store cannot take as given (sheet row row), or an empty text:
    // then cells hold the texts to stage (composed, punctuation plained) and notes has gained
    // the row's lines for the log. Neither text quotes a cell.
    QString refusal(QStringList& cells, int row, QStringList& notes) const;

    // "A", "Z", "AA": a workbook column (from 1) as the operator sees it.
    static QString columnLetter(int column);

private:
    QList<Column> m_columns;
};
