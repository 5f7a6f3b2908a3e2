#pragma once

#include "StoreError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class StoreConnection;

// One SQL statement with named parameters (":pNombre"), prepared once and run as often as
// needed on the main connection. Each routine keeps its own, so a handler started from another
// tab while a long loop lets events through cannot disturb it. Identifiers never come from
// workbook text; values always travel as parameters.
//
// Runs on the Firebird client directly, on the attachment the connection opened: a select reads
// read-committed, so it sees every commit, its own and other programs', the moment it runs; a
// change runs in a transaction of its own, committed as soon as it succeeds and rolled back when
// it fails, except while a RecordGroups lives on the connection: then it joins the group's
// transaction (and selects read there too, seeing the group's own writes). A text longer than its
// column is refused by the store, never cut. Desconectar releases the statement; the next exec
// prepares it again on the reopened connection. It must not outlive its connection's object.
class StoreStatement
{
public:
    StoreStatement(StoreConnection& connection, QString sql);
    ~StoreStatement();
    StoreStatement(const StoreStatement&) = delete;
    StoreStatement& operator=(const StoreStatement&) = delete;

    // name with or without its colon. Values keep their type (text, integer, double, QDate,
    // QDateTime); a null QString travels as empty text, an invalid QVariant as NULL. Bound
    // values stay for the next executions until bound again.
    StoreStatement& bind(const QString& name, const QVariant& value);

    // Runs the statement; raises StoreError. Does not commit.
    void exec();
    // A select run afresh: next() walks its rows; value() reads the current row. CHAR values
    // come back without their trailing blanks.
    bool next();
    QVariant value(int column) const;
    QVariant value(const QString& column) const;
    QString text(int column) const;
    // Columns of the statement's rows; 0 before its first exec.
    int columnCount() const;

    // One-row lookups: the first row's first column; no row reads as 0, empty or false.
    int lookupInt();
    QString lookupText();
    double lookupNumber();
    bool exists();

    // Runs and commits (in a group: joins it). When the store refuses: logs describe(error)
    // with Bitacora (module, procedure), undoes the statement alone and returns false. A lost
    // connection, and anything else that is not the store's answer, is raised.
    bool execCommitted(const std::function<QString(const StoreError&)>& describe,
                       const QString& module, const QString& procedure);
    // The same for an insert whose key is computed ("largest plus one"): when another writer
    // took the key meanwhile (a duplicate key or a lock conflict), onClash says what now: Retry
    // (it bound a key computed again), Settled (the row is there already; nothing is logged and
    // the result is true) or Refuse. After kClashAttempts tries the refusal is logged as usual.
    enum class Clash
    {
        Retry,
        Settled,
        Refuse
    };
    static constexpr int kClashAttempts = 5;
    bool execCommitted(const std::function<QString(const StoreError&)>& describe,
                       const QString& module, const QString& procedure,
                       const std::function<Clash()>& onClash);
    // The text the last refused execCommitted logged: the refused row's reason.
    const QString& refusalText() const { return m_refusalText; }

private:
    friend class StoreConnection;
    friend class RecordBatch;
    struct Prepared; // the statement as the Firebird client holds it

    // A statement whose parameters are "?" only, bound in order (RecordBatch: thousands of
    // them, and ":name" in its text names the block's own variables).
    struct Positional
    {
    };
    StoreStatement(StoreConnection& connection, QString sql, Positional);
    void setValues(QList<QVariant> values) { m_values = std::move(values); }
    // The declared parameters and columns as the engine described them: their bytes in a
    // message, and a text parameter's length in bytes (-1 for other types).
    int parameterCount() const;
    int parameterBytes(int index) const;
    int textParameterLength(int index) const;
    int columnBytes(int column) const;
    // The attachment's encoding of a text.
    QByteArray encoded(const QString& text) const;

    void prepare();
    void release();
    StoreConnection& connection() const;

    StoreConnection* m_connection;
    QString m_sql;
    QStringList m_parameterNames; // the name behind each "?", in order
    QList<std::pair<QString, QVariant>> m_bindings;
    std::unique_ptr<Prepared> m_prepared;
    QString m_refusalText;
    bool m_positional = false;
    QList<QVariant> m_values;
};

// Quotes a name that comes from the store (a price list, a warehouse) for use as an identifier
// or alias: doubled inner quotes, so no name can change the statement.
QString quoteIdentifier(const QString& name);
