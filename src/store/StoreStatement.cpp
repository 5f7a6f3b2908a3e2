/*
 * Runs one SQL statement through the Firebird client's C interface and turns its rows into Qt
 * values. The usual order is bind(), exec(), next(), value(): exec() prepares on first use, hands
 * the bound values over and either opens a cursor or runs the change, and next() brings each row
 * into buffers that value() decodes. StoreConnection decides the transaction; when it offers none
 * for a change, exec() starts and commits one of its own. The engine's side lives in Prepared,
 * which the connection releases when it closes, while the SQL text and bound values stay, so a
 * later exec() prepares again on the new attachment.
 */
#include "StoreStatement.h"

#include "Bitacora.h"
#include "FirebirdAttachment.h"
#include "StoreConnection.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Marked as a lost connection so that execCommitted() passes it on instead of reporting a refused
// row.
StoreError closedConnection()
{
    StoreError error(QStringLiteral("No hay conexion con la base de datos"));
    error.setConnectionLost(true);
    return error;
}

// Lets callers bind "pId" or ":pId" alike; both become ":pId", the form positional() collects.
QString placeholder(const QString& name)
{
    return name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// ":pNombre" becomes "?" (the client takes positional parameters only); quoted texts, quoted
// names and comments are copied as they are.
QString positional(const QString& sql, QStringList& names)
{
    // Each pass copies one piece, [i, end), or replaces one parameter. "a = :x or b = :x" gives "a
    // = ? or b = ?" and the names ":x", ":x": a repeated name is listed once per place, so that
    // its index matches the engine's parameter number.
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        qsizetype end = i + 1;
        // A doubled quote needs no case of its own: 'it''s' is read as two quoted pieces side by
        // side, both copied. An unclosed quote or comment runs to the end of the text.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            end = sql.indexOf(c, i + 1);
            end = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            end = sql.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            end = sql.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameChar(sql.at(i + 1))) {
            end = i + 1;
            while (end < n && isNameChar(sql.at(end)))
                ++end;
            names.append(sql.mid(i, end - i));
            out += QLatin1Char('?');
            i = end;
            continue;
        }
        out += QStringView(sql).mid(i, end - i);
        i = end;
    }
    return out;
}

// An XSQLDA with room for n columns, in memory of its own.
class Descriptor
{
public:
    // The client's structure ends in an array that the client fills, so its real size depends on
    // n. At least one column is kept, as a described count of zero still needs a valid header.
    explicit Descriptor(int n = 1) { resize(n); }
    void resize(int n)
    {
        // Clears all that was described before; after a resize the statement must be described
        // again.
        m_memory.assign(XSQLDA_LENGTH(std::max(n, 1)), 0);
        da()->version = SQLDA_VERSION1;
        da()->sqln = short(std::max(n, 1));
    }
    XSQLDA* da() { return reinterpret_cast<XSQLDA*>(m_memory.data()); }
    const XSQLDA* da() const { return reinterpret_cast<const XSQLDA*>(m_memory.data()); }
    int count() const { return da()->sqld; }
    XSQLVAR& at(int i) { return da()->sqlvar[i]; }
    const XSQLVAR& at(int i) const { return da()->sqlvar[i]; }

private:
    std::vector<char> m_memory;
};

// std::tm counts years from 1900 and months from 0: 5 March 2024 becomes 124, 2, 5. It has no
// place for milliseconds, so callers add them after encoding.
std::tm toTm(const QDate& date, const QTime& time = QTime(0, 0))
{
    std::tm t{};
    t.tm_year = date.year() - 1900;
    t.tm_mon = date.month() - 1;
    t.tm_mday = date.day();
    t.tm_hour = time.hour();
    t.tm_min = time.minute();
    t.tm_sec = time.second();
    return t;
}

QDate toDate(const std::tm& t)
{
    return QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

// Rows the client asks for at once, about (it sizes its batches by the row's length).
constexpr int kRowsPerFetch = 200;

// Whole units of 1/10000 s that Firebird keeps below the second.
constexpr int kFractionsPerMs = 10;

// One division by an exact power of ten gives the double nearest the decimal value.
double scaled(qint64 value, short scale)
{
    // The scale is the negative power of ten of a NUMERIC: 12345 with scale -2 is divided by 100
    // and gives 123.45. Multiplying by 0.01 instead would round twice.
    double divisor = 1.0;
    for (short s = scale; s < 0; ++s)
        divisor *= 10.0;
    return double(value) / divisor;
}

} // namespace

// The engine's handle for a statement with the memory its descriptors point into. The client reads
// and writes through those raw pointers, so the buffers must stay in place from the moment their
// addresses are taken until the call that uses them is over.
struct StoreStatement::Prepared
{
    // Not owned. StoreConnection releases its statements before it drops the attachment, so the
    // pointer holds as long as this object does.
    FirebirdAttachment* attachment = nullptr;
    isc_tr_handle* transaction = nullptr; // where the open cursor reads
    isc_stmt_handle handle = 0;
    int type = 0;
    Descriptor input;
    Descriptor output;
    std::vector<QByteArray> inputData;
    std::vector<short> inputNull;
    std::vector<char> outputData;
    std::vector<short> outputNull;
    bool cursorOpen = false;
    bool rowReady = false;
    bool procedureRow = false; // an executed procedure's outputs, read once
    int fetched = 0;           // fetch calls since the cursor opened

    bool isSelect() const
    {
        return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    }

    // DSQL_close ends the cursor and keeps the statement prepared for another run; the
    // destructor's DSQL_drop frees the handle itself.
    void closeCursor()
    {
        if (cursorOpen) {
            ISC_STATUS_ARRAY status;
            isc_dsql_free_statement(status, &handle, DSQL_close);
            cursorOpen = false;
        }
        rowReady = false;
    }

    ~Prepared()
    {
        if (handle) {
            ISC_STATUS_ARRAY status;
            isc_dsql_free_statement(status, &handle, DSQL_drop);
        }
    }

    // Lays the columns out one after another in a single buffer. It needs the final output
    // descriptor, so prepare() calls it after any second describe.
    void describeOutput()
    {
        std::size_t size = 0;
        std::vector<std::size_t> offsets;
        for (int i = 0; i < output.count(); ++i) {
            const XSQLVAR& var = output.at(i);
            std::size_t length = var.sqllen;
            if ((var.sqltype & ~1) == SQL_VARYING)
                length += sizeof(short);
            // Rounds up to a multiple of 8 so that every column starts aligned. A VARCHAR of 10
            // bytes takes 12 with its length prefix, and the column after it starts at 16.
            size = (size + 7) & ~std::size_t(7);
            offsets.push_back(size);
            size += length;
        }
        outputData.assign(size + 8, 0);
        outputNull.assign(std::max(output.count(), 1), 0);
        // A second pass, because addresses can be taken only once the buffer has its full size.
        for (int i = 0; i < output.count(); ++i) {
            output.at(i).sqldata = outputData.data() + offsets[i];
            output.at(i).sqlind = &outputNull[i];
        }
    }

    // A row carries only the blob's id; the contents are asked for separately, in the transaction
    // the cursor reads in. A procedure's row has no cursor transaction and uses the read
    // transaction.
    QByteArray readBlob(ISC_QUAD id)
    {
        ISC_STATUS_ARRAY status;
        isc_blob_handle blob = 0;
        attachment->countRoundTrip();
        if (isc_open_blob2(status, attachment->handle(),
                           transaction ? transaction : attachment->readTransaction(), &blob, &id, 0,
                           nullptr))
            throw FirebirdAttachment::error(status);
        QByteArray data;
        char buffer[8192];
        for (;;) {
            unsigned short length = 0;
            const ISC_STATUS result =
                isc_get_segment(status, &blob, &length, sizeof buffer, buffer);
            // isc_segment means that the segment is longer than the buffer and the rest comes with
            // the next call, so what was read is kept and the loop goes on.
            if (result != 0 && result != isc_segment)
                break;
            data.append(buffer, length);
        }
        isc_close_blob(status, &blob);
        return data;
    }

    QVariant value(int column)
    {
        // A column out of range gives an invalid QVariant, the same answer as a NULL.
        if (column < 0 || column >= output.count())
            return {};
        const XSQLVAR& var = output.at(column);
        // The low bit of sqltype says that the value may be NULL, and a negative indicator that it
        // is. The type itself is compared with that bit masked off.
        if ((var.sqltype & 1) && *var.sqlind < 0)
            return {};
        const char* data = var.sqldata;
        switch (var.sqltype & ~1) {
        case SQL_TEXT: {
            // CHAR comes padded with blanks; the store's texts compare as if it were VARCHAR.
            QString text = attachment->decode(data, var.sqllen);
            qsizetype end = text.size();
            while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
                --end;
            text.truncate(end);
            return text;
        }
        case SQL_VARYING: {
            // The first two bytes hold the text's actual length; the buffer behind them has the
            // size of the longest value.
            short length;
            std::memcpy(&length, data, sizeof length);
            return attachment->decode(data + sizeof(short), length);
        }
        case SQL_SHORT: {
            short v;
            std::memcpy(&v, data, sizeof v);
            return var.sqlscale < 0 ? QVariant(scaled(v, var.sqlscale)) : QVariant(int(v));
        }
        case SQL_LONG: {
            ISC_LONG v;
            std::memcpy(&v, data, sizeof v);
            return var.sqlscale < 0 ? QVariant(scaled(v, var.sqlscale)) : QVariant(int(v));
        }
        case SQL_INT64: {
            ISC_INT64 v;
            std::memcpy(&v, data, sizeof v);
            return var.sqlscale < 0 ? QVariant(scaled(v, var.sqlscale)) : QVariant(qlonglong(v));
        }
        case SQL_FLOAT: {
            float v;
            std::memcpy(&v, data, sizeof v);
            return double(v);
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double v;
            std::memcpy(&v, data, sizeof v);
            return v;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE v;
            std::memcpy(&v, data, sizeof v);
            std::tm t{};
            isc_decode_sql_date(&v, &t);
            return toDate(t);
        }
        case SQL_TYPE_TIME: {
            ISC_TIME v;
            std::memcpy(&v, data, sizeof v);
            std::tm t{};
            isc_decode_sql_time(&v, &t);
            // The time counts 1/10000 s and std::tm drops what is below the second, so it is taken
            // from the raw value: a remainder of 1235 gives 123 ms.
            return QTime(t.tm_hour, t.tm_min, t.tm_sec, int(v % 10000) / kFractionsPerMs);
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP v;
            std::memcpy(&v, data, sizeof v);
            std::tm t{};
            isc_decode_timestamp(&v, &t);
            return QDateTime(toDate(t), QTime(t.tm_hour, t.tm_min, t.tm_sec,
                                              int(v.timestamp_time % 10000) / kFractionsPerMs));
        }
        case SQL_BOOLEAN:
            return bool(*data);
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, data, sizeof id);
            const QByteArray bytes = readBlob(id);
            // Subtype 1 is text and is decoded with the connection's character set; other blobs
            // are returned as raw bytes.
            return var.sqlsubtype == 1
                       ? QVariant(attachment->decode(bytes.constData(), bytes.size()))
                       : QVariant(bytes);
        }
        default:
            return {};
        }
    }

    // Each value travels in the type it has; the engine converts it to the column's type and
    // refuses what does not fit.
    void bindParameter(int i, const QVariant& value)
    {
        XSQLVAR& var = input.at(i);
        QByteArray& data = inputData[i];
        var.sqlind = &inputNull[i];
        // Marks the parameter as nullable, so that the engine looks at the null indicator even
        // where it described the parameter as NOT NULL.
        var.sqltype |= 1;
        if (!value.isValid() || value.isNull()) {
            inputNull[i] = -1;
            data = QByteArray(8, '\0');
            var.sqldata = data.data();
            return;
        }
        inputNull[i] = 0;
        // Copies the value into inputData, since the callers' locals are gone before the statement
        // runs, and writes its type and length over those the engine described.
        auto setRaw = [&](short type, const void* raw, int size, short scale = 0) {
            data = QByteArray(static_cast<const char*>(raw), size);
            var.sqltype = short(type | 1);
            var.sqllen = short(size);
            var.sqlscale = scale;
            var.sqldata = data.data();
        };
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort: {
            const ISC_INT64 v = value.toLongLong();
            setRaw(SQL_INT64, &v, sizeof v);
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double v = value.toDouble();
            setRaw(SQL_DOUBLE, &v, sizeof v);
            break;
        }
        case QMetaType::Bool: {
            // Only a parameter described as BOOLEAN is sent as one; for others, such as a flag
            // kept in a number column, true travels as 1 and false as 0.
            if ((var.sqltype & ~1) == SQL_BOOLEAN) {
                const char v = value.toBool() ? 1 : 0;
                setRaw(SQL_BOOLEAN, &v, 1);
            } else {
                const ISC_INT64 v = value.toBool() ? 1 : 0;
                setRaw(SQL_INT64, &v, sizeof v);
            }
            break;
        }
        case QMetaType::QDate: {
            std::tm t = toTm(value.toDate());
            ISC_DATE v;
            isc_encode_sql_date(&t, &v);
            setRaw(SQL_TYPE_DATE, &v, sizeof v);
            break;
        }
        case QMetaType::QTime: {
            const QTime time = value.toTime();
            // The date only fills the structure; the encoded time does not depend on it.
            std::tm t = toTm(QDate(2000, 1, 1), time);
            ISC_TIME v;
            isc_encode_sql_time(&t, &v);
            // The encoded value holds whole seconds; 250 ms add 2500 units.
            v += ISC_TIME(time.msec() * kFractionsPerMs);
            setRaw(SQL_TYPE_TIME, &v, sizeof v);
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime stamp = value.toDateTime();
            std::tm t = toTm(stamp.date(), stamp.time());
            ISC_TIMESTAMP v;
            isc_encode_timestamp(&t, &v);
            v.timestamp_time += ISC_TIME(stamp.time().msec() * kFractionsPerMs);
            setRaw(SQL_TIMESTAMP, &v, sizeof v);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            setRaw(SQL_TEXT, bytes.constData(), int(bytes.size()));
            var.sqlsubtype = 1; // OCTETS: bytes as they are
            break;
        }
        default: {
            const QByteArray bytes = attachment->encode(value.toString());
            setRaw(SQL_TEXT, bytes.constData(), int(bytes.size()));
            // Names the character set of the bytes, so the engine can convert them to the
            // column's. StoreConnection::open() looks this id up with a statement that has no
            // parameters.
            var.sqlsubtype = short(attachment->characterSet());
            break;
        }
        }
    }
};

// Sends nothing to the engine yet. Registering lets the connection release the prepared side when
// it closes and clear m_connection when it is destroyed first.
StoreStatement::StoreStatement(StoreConnection& connection, QString sql)
    : m_connection(&connection), m_sql(std::move(sql))
{
    connection.registerStatement(this);
}

// For SQL that already has "?" marks: the text is not rewritten, and exec() takes parameter i from
// m_values[i] instead of the named bindings.
StoreStatement::StoreStatement(StoreConnection& connection, QString sql, Positional)
    : StoreStatement(connection, std::move(sql))
{
    m_positional = true;
}

namespace {

// A declared value's bytes in a message: VARCHAR carries its length, and every value a null flag.
int messageBytes(const XSQLVAR& var)
{
    // A VARCHAR of 20 bytes counts 20 + 2 + 2 = 24, a BIGINT 8 + 2 = 10.
    return var.sqllen + ((var.sqltype & ~1) == SQL_VARYING ? 2 : 0) + 2;
}

} // namespace

int StoreStatement::parameterCount() const
{
    return m_prepared ? m_prepared->input.count() : 0;
}

// Zero until the statement is prepared; after that index must lie below parameterCount(), as it is
// not checked here.
int StoreStatement::parameterBytes(int index) const
{
    return m_prepared ? messageBytes(m_prepared->input.at(index)) : 0;
}

// Longest text in bytes, not characters, that the parameter was described with, or -1 when it is
// not text or nothing is prepared. Ask after prepare() and before exec(): binding a value writes
// that value's own type and length into the same descriptor.
int StoreStatement::textParameterLength(int index) const
{
    if (!m_prepared)
        return -1;
    const XSQLVAR& var = m_prepared->input.at(index);
    const int type = var.sqltype & ~1;
    return type == SQL_VARYING || type == SQL_TEXT ? var.sqllen : -1;
}

int StoreStatement::columnBytes(int column) const
{
    return m_prepared ? messageBytes(m_prepared->output.at(column)) : 0;
}

QByteArray StoreStatement::encoded(const QString& text) const
{
    return m_prepared ? m_prepared->attachment->encode(text) : text.toUtf8();
}

// The connection pointer is null when the connection was destroyed first; there is then no list
// left to leave.
StoreStatement::~StoreStatement()
{
    release();
    if (m_connection)
        m_connection->unregisterStatement(this);
}

StoreConnection& StoreStatement::connection() const
{
    if (!m_connection)
        throw closedConnection();
    return *m_connection;
}

// A second bind of a name replaces its value, so one statement can be run again and again with
// only the changed values bound. A parameter never bound is sent as NULL, and a name the SQL does
// not have is ignored.
StoreStatement& StoreStatement::bind(const QString& name, const QVariant& value)
{
    const QString key = placeholder(name);
    // Empty text is text, not NULL.
    const QVariant bound = value.typeId() == QMetaType::QString && value.toString().isNull()
                               ? QVariant(QStringLiteral(""))
                               : value;
    for (auto& binding : m_bindings) {
        if (binding.first == key) {
            binding.second = bound;
            return *this;
        }
    }
    m_bindings.append({key, bound});
    return *this;
}

// Builds everything in a local object and stores it in m_prepared only at the end: if any step
// raises, the destructor drops the handle and the statement remains unprepared.
void StoreStatement::prepare()
{
    FirebirdAttachment& attachment = connection().attachment();
    auto prepared = std::make_unique<Prepared>();
    prepared->attachment = &attachment;
    ISC_STATUS_ARRAY status;
    if (isc_dsql_allocate_statement(status, attachment.handle(), &prepared->handle))
        throw FirebirdAttachment::error(status);

    m_parameterNames.clear();
    const QByteArray sql = (m_positional ? m_sql : positional(m_sql, m_parameterNames)).toUtf8();
    attachment.countRoundTrip();
    // Prepared in the read transaction even for a change, so that no write transaction has to be
    // opened for it; exec() chooses the one it runs in.
    if (isc_dsql_prepare(status, attachment.readTransaction(), &prepared->handle, 0,
                         sql.constData(), SQL_DIALECT_V6, prepared->output.da()))
        throw FirebirdAttachment::error(status);
    // The first describe had room for one column. With 5 columns the engine reports sqld 5 against
    // sqln 1, so the descriptor grows to 5 and is described once more; the parameters below get
    // the same treatment.
    if (prepared->output.count() > prepared->output.da()->sqln) {
        prepared->output.resize(prepared->output.count());
        if (isc_dsql_describe(status, &prepared->handle, 1, prepared->output.da()))
            throw FirebirdAttachment::error(status);
    }
    if (isc_dsql_describe_bind(status, &prepared->handle, 1, prepared->input.da()))
        throw FirebirdAttachment::error(status);
    if (prepared->input.count() > prepared->input.da()->sqln) {
        prepared->input.resize(prepared->input.count());
        if (isc_dsql_describe_bind(status, &prepared->handle, 1, prepared->input.da()))
            throw FirebirdAttachment::error(status);
    }

    const char item = isc_info_sql_stmt_type;
    char info[16] = {};
    if (isc_dsql_sql_info(status, &prepared->handle, 1, &item, sizeof info, info))
        throw FirebirdAttachment::error(status);
    // The answer is the item's byte, two bytes of length and then the number: with a length of 4,
    // the type is read from bytes 3 to 6.
    const short length = short(isc_vax_integer(info + 1, 2));
    prepared->type = int(isc_vax_integer(info + 3, length));

    prepared->describeOutput();
    prepared->inputData.resize(std::max(prepared->input.count(), 1));
    prepared->inputNull.assign(std::max(prepared->input.count(), 1), 0);
    m_prepared = std::move(prepared);
}

// Frees only the engine's side, open cursor included. The SQL and the bindings stay, and the next
// exec() prepares again.
void StoreStatement::release()
{
    m_prepared.reset();
}

// For a select it only opens the cursor, and rows come with next(). A change has fully run on
// return; it is also committed, unless it joined a group's or a simulation's transaction.
void StoreStatement::exec()
{
    if (!m_prepared)
        prepare();
    Prepared& p = *m_prepared;
    // A statement whose cursor is still open cannot be executed again, and a caller may have
    // stopped before the last row.
    p.closeCursor();
    p.procedureRow = false;

    for (int i = 0; i < p.input.count(); ++i) {
        if (m_positional) {
            p.bindParameter(i, m_values.value(i));
            continue;
        }
        QVariant value;
        const QString& name = m_parameterNames.value(i);
        for (const auto& binding : std::as_const(m_bindings)) {
            if (binding.first == name) {
                value = binding.second;
                break;
            }
        }
        p.bindParameter(i, value);
    }

    ISC_STATUS_ARRAY status;
    XSQLDA* in = p.input.count() ? p.input.da() : nullptr;
    StoreConnection& store = connection();
    if (p.isSelect()) {
        // In a group this may start the group's transaction and wait for the writers' turn, so a
        // plain select can raise the wait error too.
        p.transaction = store.readingTransaction();
        p.attachment->countRoundTrip();
        p.fetched = 0;
        if (isc_dsql_execute(status, p.transaction, &p.handle, 1, in))
            throw FirebirdAttachment::error(status);
        p.cursorOpen = true;
        return;
    }

    // A procedure that returns values delivers them with the execute call itself, into the output
    // buffers; there is no cursor to fetch from.
    const bool procedure = p.type == isc_info_sql_stmt_exec_procedure && p.output.count() > 0;
    // Returns zero on success; otherwise the reason is in status.
    auto run = [&](isc_tr_handle* transaction) {
        return procedure ? isc_dsql_execute2(status, transaction, &p.handle, 1, in, p.output.da())
                         : isc_dsql_execute(status, transaction, &p.handle, 1, in);
    };
    // A row another program holds is waited for slice by slice; the engine undoes a statement
    // that gave up waiting, so it can simply run again.
    QElapsedTimer waiting;
    // Started once, before the loop, so the limit in keepWaiting() covers all the slices together
    // and not each one.
    waiting.start();
    // The loop ends by success, by an error other than a lock timeout, or by keepWaiting() raising
    // at the limit or on a stop request. The transaction is asked for on each turn, and in a group
    // that call also marks the record's savepoint before its first change.
    for (;;) {
        // In a group the engine undoes a failed statement alone and the transaction goes on.
        if (isc_tr_handle* shared = store.changeTransaction()) {
            p.attachment->countRoundTrip();
            if (!run(shared))
                break;
            const StoreError error = FirebirdAttachment::error(status);
            if (!error.lockTimedOut())
                throw error;
            store.keepWaiting(waiting);
            continue;
        }
        isc_tr_handle transaction = p.attachment->startWrite();
        p.attachment->countRoundTrip(2); // the statement and its commit
        // Commits only if the statement succeeded. When either call fails the handle is still set,
        // and the rollback below ends the transaction before another try.
        if (!run(&transaction) && !isc_commit_transaction(status, &transaction))
            break;
        // Taken before the rollback, which gets a status array of its own so that the cause of the
        // failure is not overwritten.
        const StoreError error = FirebirdAttachment::error(status);
        ISC_STATUS_ARRAY ignored;
        if (transaction)
            isc_rollback_transaction(ignored, &transaction);
        if (!error.lockTimedOut())
            throw error;
        store.keepWaiting(waiting);
    }
    p.procedureRow = procedure;
}

// Moves to the next row; false at the end, before any exec(), and after a change that returns
// nothing. A procedure's outputs count as a single row: the first call gives true, the second
// false.
bool StoreStatement::next()
{
    if (!m_prepared)
        return false;
    Prepared& p = *m_prepared;
    if (p.procedureRow) {
        p.procedureRow = false;
        p.rowReady = true;
        return true;
    }
    if (!p.cursorOpen) {
        p.rowReady = false;
        return false;
    }
    ISC_STATUS_ARRAY status;
    // The client fetches rows ahead in batches: one request for the first rows of a cursor and
    // one for each further batch.
    if (p.fetched++ % kRowsPerFetch == 0)
        p.attachment->countRoundTrip();
    const ISC_STATUS result = isc_dsql_fetch(status, &p.handle, 1, p.output.da());
    // 100 is the client's code for no more rows, not an error. Closing the cursor here lets the
    // statement run again at once.
    if (result == 100) {
        p.closeCursor();
        return false;
    }
    if (result)
        throw FirebirdAttachment::error(status);
    p.rowReady = true;
    return true;
}

// Invalid unless next() has just given a row, and also for a NULL or a column that does not exist.
QVariant StoreStatement::value(int column) const
{
    if (!m_prepared || !m_prepared->rowReady)
        return {};
    return m_prepared->value(column);
}

// Compares the alias with exact case, and Firebird reports names not quoted in the SQL in upper
// case. With two equal aliases the first column is taken.
QVariant StoreStatement::value(const QString& column) const
{
    if (!m_prepared)
        return {};
    const Descriptor& output = m_prepared->output;
    for (int i = 0; i < output.count(); ++i) {
        const XSQLVAR& var = output.at(i);
        if (QString::fromUtf8(var.aliasname, var.aliasname_length) == column)
            return value(i);
    }
    return {};
}

int StoreStatement::columnCount() const
{
    return m_prepared ? m_prepared->output.count() : 0;
}

QString StoreStatement::text(int column) const
{
    return value(column).toString();
}

// Gives 0 for no row, for NULL and for a real 0 alike; use exists() or next() where the difference
// matters. After a row is found the cursor stays open until the next exec() or release().
int StoreStatement::lookupInt()
{
    exec();
    return next() ? value(0).toInt() : 0;
}

QString StoreStatement::lookupText()
{
    exec();
    return next() ? text(0) : QString();
}

double StoreStatement::lookupNumber()
{
    exec();
    return next() ? value(0).toDouble() : 0.0;
}

bool StoreStatement::exists()
{
    exec();
    return next();
}

// Without a clash handler a duplicate key or lock conflict is refused at once, like any other
// error.
bool StoreStatement::execCommitted(const std::function<QString(const StoreError&)>& describe,
                                   const QString& module, const QString& procedure)
{
    return execCommitted(describe, module, procedure, {});
}

// True when the statement ran or the clash was settled, false when it was refused, with the text
// logged and kept in m_refusalText. A retry runs exec() with the bindings as they then are, so
// onClash can bind another key before asking for it.
bool StoreStatement::execCommitted(const std::function<QString(const StoreError&)>& describe,
                                   const QString& module, const QString& procedure,
                                   const std::function<Clash()>& onClash)
{
    for (int attempt = 1;; ++attempt) {
        try {
            exec();
            return true;
        } catch (const StoreError& error) {
            // No row is at fault when the connection is gone or another program kept the store
            // past the wait limit: the save ends there.
            if (error.connectionLost() || error.waitEnded())
                throw;
            // The last attempt does not ask onClash: with a limit of 3 it would be asked after the
            // first and second failures, and a third would be refused.
            if (onClash && error.isClash() && attempt < kClashAttempts) {
                const Clash next = onClash();
                if (next == Clash::Settled)
                    return true;
                if (next == Clash::Retry)
                    continue;
            }
            m_refusalText = describe(error);
            Bitacora(m_refusalText, module, procedure);
            connection().rollback();
            return false;
        }
    }
}

// Doubles the quotes inside, as SQL asks, so a name can hold any character: a"b becomes "a""b". A
// quoted name is case-sensitive and must match the one in the store exactly.
QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
