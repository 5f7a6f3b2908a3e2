#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The store rule every loader applies to a workbook row's texts before it stages the row. The
// store holds Latin-1 in columns of fixed width: typographic punctuation is written plainly
// (one log line per row), any other character Latin-1 cannot hold drops the row, an
// identifying text (a key, a description, a name used for look-ups, a login) longer than its
// column drops the row, and other text longer than its column is cut with one log line per
// field.
class StoreTextCheck
{
public:
    struct Column
    {
        QString header;
        int width = 0; // of the staging text field; 0 for a column that is not cut (numbers)
        bool identifying = false;
    };

    // One entry per cell of the rows to check, in the same order.
    explicit StoreTextCheck(QList<Column> columns) : m_columns(std::move(columns)) {}

    // The log text of a row the store cannot take as given (sheet row row), or an empty text:
    // then cells hold the texts to stage (punctuation plained) and notes has gained the row's
    // lines for the log. Neither text quotes a cell: a secret's length is no secret, its text
    // is.
    QString refusal(QStringList& cells, int row, QStringList& notes) const;

    // "A", "Z", "AA": a workbook column (from 1) as the operator sees it.
    static QString columnLetter(int column);

private:
    QList<Column> m_columns;
};
