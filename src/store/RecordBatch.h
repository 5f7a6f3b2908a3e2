#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

class StoreConnection;
class StoreStatement;

// Many records of one shape written by one statement, so that a save across a network pays a
// round trip per batch, not per statement: an EXECUTE BLOCK whose input parameters carry every
// record's values (never pasted into its text), each record in a block of its own that catches
// any error. A record the store refuses is undone alone and reported as not taken; the others
// stay. The saver then runs a refused record alone the usual way, which gives the engine's own
// message for the log and leaves the row staged.
//
//     RecordBatch batch(connection, shape);
//     batch.setShared({today});
//     for (each record) { batch.add({values...}); if (batch.size() == batch.capacity()) ... }
//     batch.exec();
//     for (int k = 0; k < batch.size(); ++k)
//         batch.taken(k) ? ...batch.output(k, 0)... : saveAlone(k);
//     batch.clear();
//
// Records of an ordered shape stop at the first refused one: those after it are skipped(k) and
// are added again to the next batch, after the refused one has gone alone.
//
// It writes in the connection's open group (RecordGroups) and adds no savepoint: the savers end
// the records of a batch between RecordGroups::holdCommit() and releaseCommit(). Without a group
// a batch that only reads (existence checks) runs in the connection's read transaction.
class RecordBatch
{
public:
    // A parameter or output: a plain name (letters, digits, underscore; at most 24 characters)
    // and its SQL type, e.g. "DOUBLE PRECISION" or "TYPE OF COLUMN \"Productos\".\"Medida\"".
    struct Field
    {
        QString name;
        QString type;
    };
    struct Shape
    {
        QList<Field> shared;  // given once per statement (setShared)
        QList<Field> inputs;  // each record's values (add)
        QList<Field> outputs; // each record's results (output)
        QString locals;       // "DECLARE X INTEGER;" lines of the block, shared by its records
        // One record's PSQL statements. "{name}" stands for the record's input or output or a
        // shared parameter of that name (write ":{name}" where the value is read in a query).
        // Any error the body raises refuses the record; "{refuse}" is a statement that does.
        QString body;
        // Records that depend on the ones before them (a key one creates, another finds): a
        // refused record stops the statement, and the records after it are not run (skipped)
        // but sent again once it has gone alone, so each sees the store as the records before
        // it left it, in order.
        bool ordered = false;
    };

    RecordBatch(StoreConnection& connection, Shape shape);
    // "TYPE OF COLUMN" of a table's column: a parameter that takes what the column takes.
    static QString columnType(const char* table, const char* column);
    ~RecordBatch();
    RecordBatch(const RecordBatch&) = delete;
    RecordBatch& operator=(const RecordBatch&) = delete;

    // Records one statement carries: as many as fit the bounds below, prepared on first use.
    int capacity();
    void setShared(const QList<QVariant>& values) { m_shared = values; }
    // One record's input values, in the order of Shape::inputs.
    void add(QList<QVariant> values);
    int size() const { return int(m_records.size()); }
    // Runs the added records in one statement. A record the statement cannot even carry (a text
    // longer than its parameter) is not taken, and when the store refuses the statement as a
    // whole none is; a lost connection or a wait that ended is raised (StoreError).
    void exec();
    bool taken(int record) const { return m_taken.at(record); }
    // Not run, as a record before it was refused (ordered shapes only): neither taken nor
    // refused, it goes in a later batch.
    bool skipped(int record) const { return m_skipped.at(record); }
    QVariant output(int record, int column) const;
    // Forgets the added records and their results; the prepared statements stay.
    void clear();

    // Firebird 3 bounds: the legacy API passes a statement's length as 16 bits, and a message
    // (the input parameters, the output row) is documented to stay within 64 KB. The 3.0.11
    // server here took longer texts passed null-terminated and larger messages, but other 3.0
    // servers need not.
    static constexpr int kTextBound = 65535;
    static constexpr int kMessageBound = 65535;
    // A request names at most 255 tables ("Too many Contexts of Relation/Procedure/Views.
    // Maximum allowed is 256"): every table a record's statements name counts.
    static constexpr int kContextBound = 255;
    // More records per statement save nothing measurable and make each prepare slower.
    static constexpr int kRecordBound = 200;

private:
    QString recordText(int k) const;
    QString headerParameters(int k) const;
    QString headerOutputs(int k) const;
    QString statementText(int records) const;
    StoreStatement& statement(int records);
    bool fits(const QList<QVariant>& values);

    StoreConnection& m_connection;
    Shape m_shape;
    int m_capacity = 0;
    bool m_unusable = false;
    // Each record input's declared length when it is a text (-1 otherwise): longer values
    // would make the engine refuse the whole statement.
    std::vector<int> m_textLengths;
    // The body split at its "{name}" marks: text, then the mark's kind and name, in turn.
    struct Piece
    {
        QString text;
        QString name; // empty after the last text
    };
    std::vector<Piece> m_pieces;
    std::map<int, std::unique_ptr<StoreStatement>> m_statements; // by record count
    QList<QVariant> m_shared;
    std::vector<QList<QVariant>> m_records;
    std::vector<bool> m_taken;
    std::vector<bool> m_skipped;
    std::vector<QList<QVariant>> m_outputs;
};
