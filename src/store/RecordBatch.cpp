#include "RecordBatch.h"

#include "StoreConnection.h"
#include "StoreStatement.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace {

const QString kRefuse = QStringLiteral("refuse");
// Set once a record of an ordered statement is refused.
const QString kStopped = QStringLiteral("BATCH_STOPPED");

QString recordName(char kind, int k, const QString& name)
{
    return QLatin1Char(kind) + QString::number(k) + QLatin1Char('_') + name;
}

QString okName(int k)
{
    return QStringLiteral("R%1_OK").arg(k);
}

} // namespace

RecordBatch::RecordBatch(StoreConnection& connection, Shape shape)
    : m_connection(connection), m_shape(std::move(shape))
{
    static const QRegularExpression mark(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    qsizetype at = 0;
    for (auto it = mark.globalMatch(m_shape.body); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        m_pieces.push_back({m_shape.body.mid(at, match.capturedStart() - at), match.captured(1)});
        at = match.capturedEnd();
    }
    m_pieces.push_back({m_shape.body.mid(at), QString()});
#ifndef QT_NO_DEBUG
    // A mark names one field only.
    QStringList names;
    for (const QList<Field>* fields : {&m_shape.shared, &m_shape.inputs, &m_shape.outputs}) {
        for (const Field& field : *fields)
            names << field.name;
    }
    names.removeDuplicates();
    Q_ASSERT_X(names.size() ==
                   m_shape.shared.size() + m_shape.inputs.size() + m_shape.outputs.size(),
               "RecordBatch", "two fields of a shape share a name");
#endif
}

RecordBatch::~RecordBatch() = default;

QString RecordBatch::columnType(const char* table, const char* column)
{
    return QStringLiteral("TYPE OF COLUMN \"%1\".\"%2\"")
        .arg(QLatin1String(table), QLatin1String(column));
}

QString RecordBatch::recordText(int k) const
{
    // The inner block notes any error of the record; the outer one then fails on purpose. A
    // block whose handler catches an error raised by an insert or update does not undo the
    // block's earlier writes on the 3.0 engine, while one that catches an error of its own
    // statements does: so a refused record is undone whole, whatever refused it.
    const QString ok = okName(k);
    // An ordered record runs only while no record before it was refused; 2 says it did not.
    QString text = ok + QStringLiteral(" = 0;\nBEGIN\nBEGIN\n");
    if (m_shape.ordered)
        text = ok + QStringLiteral(" = 2;\nIF (") + kStopped +
               QStringLiteral(" = 0) THEN\nBEGIN\n") + ok + QStringLiteral(" = 0;\nBEGIN\n");
    for (const Piece& piece : m_pieces) {
        text += piece.text;
        if (piece.name.isEmpty())
            continue;
        const auto named = [&](const QList<Field>& fields) {
            return std::any_of(fields.cbegin(), fields.cend(),
                               [&](const Field& f) { return f.name == piece.name; });
        };
        if (piece.name == kRefuse)
            text += ok + QStringLiteral(" = 1 / 0;");
        else if (named(m_shape.inputs))
            text += recordName('A', k, piece.name);
        else if (named(m_shape.outputs))
            text += recordName('R', k, piece.name);
        else
            text += QStringLiteral("S_") + piece.name;
    }
    text += QStringLiteral("\nWHEN ANY DO ") + ok + QStringLiteral(" = -1;\nEND\nIF (") + ok +
            QStringLiteral(" = -1) THEN ") + ok + QStringLiteral(" = 1 / 0;\n") + ok +
            QStringLiteral(" = 1;\nWHEN ANY DO ") + ok + QStringLiteral(" = 0;\nEND\n");
    if (m_shape.ordered)
        text += QStringLiteral("IF (") + ok + QStringLiteral(" = 0) THEN ") + kStopped +
                QStringLiteral(" = 1;\n");
    return text;
}

QString RecordBatch::headerParameters(int k) const
{
    QString text;
    for (const Field& field : m_shape.inputs)
        text += recordName('A', k, field.name) + QLatin1Char(' ') + field.type +
                QStringLiteral(" = ?, ");
    return text;
}

QString RecordBatch::headerOutputs(int k) const
{
    QString text = okName(k) + QStringLiteral(" SMALLINT, ");
    for (const Field& field : m_shape.outputs)
        text +=
            recordName('R', k, field.name) + QLatin1Char(' ') + field.type + QStringLiteral(", ");
    return text;
}

QString RecordBatch::statementText(int records) const
{
    QString parameters;
    for (const Field& field : m_shape.shared)
        parameters += QStringLiteral("S_") + field.name + QLatin1Char(' ') + field.type +
                      QStringLiteral(" = ?, ");
    QString outputs;
    QString body;
    for (int k = 0; k < records; ++k) {
        parameters += headerParameters(k);
        outputs += headerOutputs(k);
        body += recordText(k);
    }
    parameters.chop(2);
    outputs.chop(2);
    QString text = QStringLiteral("EXECUTE BLOCK ");
    if (!parameters.isEmpty())
        text += QLatin1Char('(') + parameters + QStringLiteral(")\n");
    text += QStringLiteral("RETURNS (") + outputs + QStringLiteral(")\nAS\n");
    if (m_shape.ordered)
        text += QStringLiteral("DECLARE ") + kStopped + QStringLiteral(" SMALLINT = 0;\n");
    text += m_shape.locals + QStringLiteral("\nBEGIN\n") + body + QStringLiteral("SUSPEND;\nEND");
    return text;
}

StoreStatement& RecordBatch::statement(int records)
{
    auto& slot = m_statements[records];
    if (!slot)
        slot.reset(
            new StoreStatement(m_connection, statementText(records), StoreStatement::Positional{}));
    return *slot;
}

int RecordBatch::capacity()
{
    if (m_capacity > 0)
        return m_capacity;
    // One record's statement tells what a record costs in the messages.
    StoreStatement& one = statement(1);
    try {
        if (!one.m_prepared)
            one.prepare();
    } catch (const StoreError& error) {
        if (error.connectionLost())
            throw;
        // A store whose tables differ from the shape: every record goes alone.
        m_unusable = true;
        m_capacity = 1;
        return m_capacity;
    }
    const int sharedCount = int(m_shape.shared.size());
    int sharedBytes = 0;
    int recordBytes = 0;
    m_textLengths.clear();
    for (int i = 0; i < one.parameterCount(); ++i) {
        if (i < sharedCount) {
            sharedBytes += one.parameterBytes(i);
        } else {
            recordBytes += one.parameterBytes(i);
            m_textLengths.push_back(one.textParameterLength(i));
        }
    }
    int outputBytes = 0;
    for (int column = 0; column < one.columnCount(); ++column)
        outputBytes += one.columnBytes(column);

    // Each table a record's statements name is a context of the request.
    static const QRegularExpression table(
        QStringLiteral("\\b(FROM|JOIN|INTO|UPDATE)\\s+(\"|RDB\\$|\\()"),
        QRegularExpression::CaseInsensitiveOption);
    qsizetype contexts = 0;
    for (auto it = table.globalMatch(m_shape.body); it.hasNext(); it.next())
        ++contexts;
    contexts = std::max<qsizetype>(1, contexts);

    // The text grows by each record's declarations and block; a little room for the rest.
    const qsizetype fixed = statementText(0).size() + 16;
    qsizetype text = fixed;
    int records = 0;
    while (records < kRecordBound) {
        const qsizetype next = text + headerParameters(records).size() +
                               headerOutputs(records).size() + recordText(records).size();
        const qint64 input = sharedBytes + qint64(records + 1) * recordBytes;
        const qint64 output = qint64(records + 1) * outputBytes;
        if (records > 0 && (next > kTextBound || input > kMessageBound || output > kMessageBound ||
                            (records + 1) * contexts > kContextBound))
            break;
        text = next;
        ++records;
    }
    m_capacity = records;
    return m_capacity;
}

void RecordBatch::add(QList<QVariant> values)
{
    m_records.push_back(std::move(values));
}

bool RecordBatch::fits(const QList<QVariant>& values)
{
    for (int i = 0; i < int(m_textLengths.size()) && i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        if (m_textLengths[i] >= 0 && value.typeId() == QMetaType::QString &&
            statement(1).encoded(value.toString()).size() > m_textLengths[i])
            return false;
    }
    return true;
}

void RecordBatch::exec()
{
    const int count = size();
    m_taken.assign(count, false);
    m_skipped.assign(count, false);
    m_outputs.assign(count, {});
    if (count == 0)
        return;
    capacity();
    if (m_unusable)
        return;
    // Records after the first refused one of an ordered batch wait for the next.
    const auto skipFrom = [&](const std::vector<int>& records, std::size_t from) {
        for (std::size_t j = from; j < records.size(); ++j)
            m_skipped[std::size_t(records[j])] = true;
    };
    std::vector<int> sent;
    for (int k = 0; k < count; ++k) {
        if (fits(m_records[std::size_t(k)])) {
            sent.push_back(k);
        } else if (m_shape.ordered) {
            for (int later = k + 1; later < count; ++later)
                m_skipped[std::size_t(later)] = true;
            break;
        }
    }
    if (sent.empty())
        return;

    // A batch larger than one statement carries goes in several.
    std::size_t from = 0;
    while (from < sent.size()) {
        const int n = int(std::min(sent.size() - from, std::size_t(m_capacity)));
        StoreStatement& run = statement(n);
        QList<QVariant> values = m_shared;
        for (int j = 0; j < n; ++j)
            values += m_records[std::size_t(sent[from + std::size_t(j)])];
        run.setValues(std::move(values));
        bool refused = false;
        try {
            run.exec();
            if (run.next()) {
                const int width = 1 + int(m_shape.outputs.size());
                for (int j = 0; j < n; ++j) {
                    const std::size_t k = std::size_t(sent[from + std::size_t(j)]);
                    const int ok = run.value(j * width).toInt();
                    m_taken[k] = ok == 1;
                    m_skipped[k] = ok == 2;
                    refused = refused || ok == 0;
                    for (int c = 1; c < width; ++c)
                        m_outputs[k].append(run.value(j * width + c));
                }
                while (run.next()) {
                }
            }
        } catch (const StoreError& error) {
            if (error.connectionLost() || error.waitEnded())
                throw;
            // The engine would not compile a request that large (its other limits, such as the
            // tables a request may name, are counted only roughly): fewer records a statement.
            if (!run.m_prepared && n > 1) {
                m_statements.erase(n);
                m_capacity = std::max(1, n / 2);
                continue;
            }
            // Nothing of the statement remains; its records go alone, the usual way.
            refused = true;
        }
        from += std::size_t(n);
        if (refused && m_shape.ordered) {
            skipFrom(sent, from);
            break;
        }
    }
}

QVariant RecordBatch::output(int record, int column) const
{
    return m_outputs.at(record).value(column);
}

void RecordBatch::clear()
{
    m_records.clear();
    m_taken.clear();
    m_skipped.clear();
    m_outputs.clear();
}
