/*
 * Builds a Firebird database by playing SQL scripts from the program's Qt resources through the
 * client API, and sets up the demo database with the settings file that names it. The script text
 * is cut into statements, and the first word of each decides how it is committed. One Attachment
 * holds the connection and the open transaction for a whole build, and its destructor closes both,
 * also when an error is thrown midway. Failed engine calls surface as StoreError, failed folder
 * creation or renaming as InputOutputError.
 */
#include "DemoStore.h"

#include "AttachFailure.h"
#include "EmbeddedEngine.h"
#include "IniFile.h"
#include "ParameterBlock.h"
#include "SqlScript.h"
#include "StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <ibase.h>

namespace {

// fb_interpret moves the cursor on by one message per call and returns 0 at the end of the vector,
// so a status with three messages gives three parts joined by " - ".
QString statusText(const ISC_STATUS* status)
{
    QStringList parts;
    char buffer[1024];
    const ISC_STATUS* cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0)
        parts.append(QString::fromUtf8(buffer));
    return parts.join(QStringLiteral(" - "));
}

[[noreturn]] void raise(const ISC_STATUS* status)
{
    StoreError error(statusText(status), QString::number(isc_sqlcode(status)));
    error.setAttachReason(attachFailureReason(status)); // a folder or lock the user may not use
    throw error;
}

// Database parameter block items, each a tag, a length byte and the value.
class Attachment
{
public:
    // When a script fails, unwinding ends here: uncommitted rows are rolled back and the file is
    // released.
    ~Attachment() { detach(); }

    void create(const QString& path)
    {
        QByteArray dpb(1, char(isc_dpb_version1));
        ParameterBlock::addText(dpb, isc_dpb_user_name, "SYSDBA");
        ParameterBlock::addNumber(dpb, isc_dpb_page_size, 8192);
        ParameterBlock::addText(dpb, isc_dpb_set_db_charset, "ISO8859_1");
        ParameterBlock::addNumber(dpb, isc_dpb_sql_dialect, 3);
        ParameterBlock::addText(dpb, isc_dpb_lc_ctype, "UTF8"); // the scripts are UTF-8 text
        // A fresh file needs no syncing while it fills.
        ParameterBlock::addNumber(dpb, isc_dpb_force_write, 0);
        const QByteArray name = QFile::encodeName(path);
        ISC_STATUS_ARRAY status;
        if (isc_create_database(status, short(name.size()), name.constData(), &m_handle,
                                short(dpb.size()), dpb.constData(), 0))
            raise(status);
    }

    // Attaching with isc_dpb_force_write changes the database's own setting.
    void attachSettingForcedWrites(const QString& path, bool on)
    {
        QByteArray dpb(1, char(isc_dpb_version1));
        ParameterBlock::addText(dpb, isc_dpb_user_name, "SYSDBA");
        ParameterBlock::addNumber(dpb, isc_dpb_force_write, on ? 1 : 0);
        const QByteArray name = QFile::encodeName(path);
        ISC_STATUS_ARRAY status;
        if (isc_attach_database(status, short(name.size()), name.constData(), &m_handle,
                                short(dpb.size()), dpb.constData()))
            raise(status);
    }

    // Definitions are committed one by one, as isql does, so that the next one sees them;
    // rows share a transaction until the next definition, which commits them.
    void run(const QString& statement, bool isRow)
    {
        ISC_STATUS_ARRAY status;
        // With INSERT, INSERT, CREATE, the first INSERT opens a transaction, the second shares it,
        // and CREATE commits both rows here, then runs in a transaction of its own that is
        // committed below.
        if (!isRow)
            commit();
        if (!m_transaction &&
            isc_start_transaction(status, &m_transaction, 1, &m_handle, 0, nullptr))
            raise(status);
        const QByteArray sql = statement.toUtf8();
        if (isc_dsql_execute_immediate(status, &m_handle, &m_transaction, 0, sql.constData(),
                                       SQL_DIALECT_V6, nullptr)) {
            // The message is taken before the rollback, which writes to a separate vector, so the
            // error reported is that of the statement and not of the cleanup.
            const StoreError error(statusText(status) + QStringLiteral(" -- ") + statement,
                                   QString::number(isc_sqlcode(status)));
            ISC_STATUS_ARRAY ignored;
            isc_rollback_transaction(ignored, &m_transaction);
            m_transaction = 0;
            throw error;
        }
        if (!isRow)
            commit();
    }

    // Does nothing when no transaction is open, so run and applyScript can call it freely. If the
    // commit fails, the handle stays set and detach rolls the transaction back.
    void commit()
    {
        if (!m_transaction)
            return;
        ISC_STATUS_ARRAY status;
        if (isc_commit_transaction(status, &m_transaction))
            raise(status);
        m_transaction = 0;
    }

    // The transaction goes first, because Firebird refuses to detach while one is active. Failures
    // are dropped: this runs from the destructor, where throwing during unwinding would end the
    // program.
    void detach()
    {
        if (m_transaction) {
            ISC_STATUS_ARRAY status;
            isc_rollback_transaction(status, &m_transaction);
            m_transaction = 0;
        }
        if (m_handle) {
            ISC_STATUS_ARRAY status;
            isc_detach_database(status, &m_handle);
            m_handle = 0;
        }
    }

private:
    // Zero means none: the API wants a zero handle before it attaches or starts a transaction.
    isc_db_handle m_handle = 0;
    isc_tr_handle m_transaction = 0;
};

QString resourceText(const QString& name)
{
    QFile file(QStringLiteral(":/store/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("No se encontro el script ") + name);
    return QString::fromUtf8(file.readAll());
}

// Skips leading blanks and both kinds of SQL comment, so "-- rows", a new line and "insert into T"
// give INSERT. The dot option lets a block comment span lines. Without a word the result is empty,
// and applyScript then treats the statement as a definition.
QString firstWord(const QString& statement)
{
    static const QRegularExpression word(QStringLiteral(R"(^(?:\s|--[^\n]*\n|/\*.*?\*/)*(\w+))"),
                                         QRegularExpression::DotMatchesEverythingOption);
    return word.match(statement).captured(1).toUpper();
}

void applyScript(Attachment& attachment, const QString& name)
{
    for (const QString& statement : SqlScript::statements(resourceText(name))) {
        const QString verb = firstWord(statement);
        if (verb == QLatin1String("COMMIT"))
            attachment.commit();
        else
            attachment.run(statement, verb == QLatin1String("INSERT") ||
                                          verb == QLatin1String("UPDATE") ||
                                          verb == QLatin1String("DELETE"));
    }
    // Rows after the last definition are still uncommitted here; without this, detach would roll
    // them back.
    attachment.commit();
}

} // namespace

namespace DemoStore {

void create(const QString& path, bool withDemoData, bool withGroupTrigger)
{
    // Must precede the first attach: it sets the environment variables from which the engine takes
    // its settings and lock folder when it starts.
    EmbeddedEngine::prepare();
    {
        Attachment attachment;
        attachment.create(path);
        applyScript(attachment, QStringLiteral("schema.sql"));
        if (withGroupTrigger)
            applyScript(attachment, QStringLiteral("trigger_insertgrupexis.sql"));
        if (withDemoData)
            applyScript(attachment, QStringLiteral("demo.sql"));
    }
    // A store keeps forced writes on, as Firebird creates it by default.
    Attachment settings;
    // The block above has already closed the building connection, so this is a fresh attach made
    // only to switch the setting back on.
    settings.attachSettingForcedWrites(path, true);
}

QString ensureDemo(const QString& folder)
{
    return ensureDemo(folder, folder);
}

QString ensureDemo(const QString& iniFolder, const QString& databaseFolder)
{
    const QDir dir(databaseFolder);
    const QString databasePath = dir.absoluteFilePath(QStringLiteral("demo/trevasol-demo.fdb"));
    if (!QFileInfo::exists(databasePath)) {
        if (!dir.mkpath(QStringLiteral("demo")))
            throw InputOutputError(QStringLiteral("No se pudo crear la carpeta ") +
                                   dir.absoluteFilePath(QStringLiteral("demo")));
        // Built aside and renamed, so an interrupted run leaves no half-made store behind.
        const QString partial = databasePath + QStringLiteral(".part");
        // A leftover from an interrupted run is cleared first; when there is none, the failed
        // removal does no harm.
        QFile::remove(partial);
        create(partial, true, true);
        // create has closed its connections by now, so a finished file is renamed. QFile::rename
        // does not overwrite, so a database that appeared meanwhile is kept and the call fails.
        if (!QFile::rename(partial, databasePath))
            throw InputOutputError(QStringLiteral("No se pudo crear el archivo ") + databasePath);
    }
    const QDir iniDir(iniFolder);
    const QString iniPath = iniDir.absoluteFilePath(QStringLiteral("zentaflo.ini"));
    // Checked apart from the database: an existing settings file is left alone even if it names
    // another store, and the path returned is still the demo's.
    if (!QFileInfo::exists(iniPath)) {
        if (!iniDir.mkpath(QStringLiteral(".")))
            throw InputOutputError(QStringLiteral("No se pudo crear la carpeta ") +
                                   iniDir.absolutePath());
        IniFile::writeStoreLocation(iniPath, QDir::toNativeSeparators(databasePath));
    }
    return databasePath;
}

} // namespace DemoStore
