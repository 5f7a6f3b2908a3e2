/*
 * Gives a test a store database of its own by copying a template file, which is much less work
 * than creating one each time. The constructor copies the template, writes an ini file that names
 * the copy and points AppFolder at the temporary folder; the destructor undoes this. exec(),
 * scalar() and tableRows() run on the helper connection, apart from the one connection() hands
 * out.
 */
#include "TestStore.h"

#include "AppFolder.h"
#include "Bitacora.h"
#include "DemoStore.h"
#include "StoreError.h"
#include "StoreStatement.h"

#include <QDate>
#include <QFile>
#include <QMap>
#include <QTest>
#include <ibase.h>

namespace {

// Attaching with isc_dpb_force_write 0 turns forced writes off in the file itself: the
// templates and their copies are thrown away, so there is nothing to sync for.
void switchOffForcedWrites(const QString& path)
{
    // After the version byte, each entry is a tag, a length and that many bytes: 6 for "SYSDBA",
    // and 4 zero bytes for the integer 0 that turns forced writes off.
    QByteArray dpb(1, char(isc_dpb_version1));
    dpb.append(char(isc_dpb_user_name)).append(char(6)).append("SYSDBA");
    dpb.append(char(isc_dpb_force_write)).append(char(4)).append(QByteArray(4, '\0'));
    const QByteArray name = QFile::encodeName(path);
    ISC_STATUS_ARRAY status;
    // The handle has to be zero before attaching, and a result other than zero means the attach
    // failed.
    isc_db_handle db = 0;
    if (isc_attach_database(status, short(name.size()), name.constData(), &db, short(dpb.size()),
                            dpb.constData()))
        throw StoreError(QStringLiteral("No se pudo abrir la plantilla ") + path,
                         QString::number(isc_sqlcode(status)));
    isc_detach_database(status, &db);
}

// One template per combination of options, built at first use and kept for the process.
QString templatePath(const TestStore::Options& options)
{
    static QTemporaryDir folder;
    static QMap<int, QString> templates;
    // Each option takes one bit: 0 is neither, 1 demo data, 2 the group trigger, 3 both.
    const int key = (options.demoData ? 1 : 0) + (options.groupTrigger ? 2 : 0);
    auto found = templates.constFind(key);
    if (found != templates.constEnd())
        return *found;
    if (!folder.isValid())
        throw StoreError(QStringLiteral("No se pudo crear la carpeta temporal"));
    const QString path = folder.filePath(QStringLiteral("template-%1.fdb").arg(key));
    DemoStore::create(path, options.demoData, options.groupTrigger);
    switchOffForcedWrites(path);
    // The template is remembered only once it is complete, so one whose creation threw is not
    // handed out later.
    templates.insert(key, path);
    return path;
}

QString quoteLiteral(const QString& text)
{
    // Doubles the quotes as SQL asks: it's becomes 'it''s'.
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

TestStore::TestStore() : TestStore(Options{}) {}

TestStore::TestStore(Options options)
{
    if (!m_dir.isValid())
        throw StoreError(QStringLiteral("No se pudo crear la carpeta temporal"));
    m_databasePath = m_dir.filePath(QStringLiteral("tienda.fdb"));
    // QFile::copy() does not overwrite, which is no obstacle in a folder created for this store.
    if (!QFile::copy(templatePath(options), m_databasePath))
        throw StoreError(QStringLiteral("No se pudo copiar la plantilla a ") + m_databasePath);
    QFile::setPermissions(m_databasePath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                              QFile::WriteGroup);

    QFile ini(m_dir.filePath(QStringLiteral("zentaflo.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        throw StoreError(QStringLiteral("No se pudo escribir zentaflo.ini"));
    ini.write("[Base_Datos]\r\nRuta=" + QFile::encodeName(m_databasePath) + "\r\n");
    ini.close();

    // This comes last, so a constructor that throws earlier leaves AppFolder as it was. Stores
    // alive at the same time must be destroyed in reverse order, or the wrong folder is put back.
    m_previousAppFolder = AppFolder::path();
    AppFolder::setPath(m_dir.path());
}

TestStore::~TestStore()
{
    // Both connections are dropped before the temporary folder is removed, as it holds the
    // database they have open.
    m_connection.reset();
    m_helper.reset();
    AppFolder::setPath(m_previousAppFolder);
}

// Opened at the first call and reused after that; the reference is good until the store is
// destroyed.
StoreConnection& TestStore::connection()
{
    if (!m_connection) {
        m_connection = std::make_unique<StoreConnection>();
        m_connection->open(m_databasePath);
    }
    return *m_connection;
}

StoreConnection& TestStore::helper()
{
    if (!m_helper) {
        m_helper = std::make_unique<StoreConnection>();
        m_helper->open(m_databasePath);
    }
    return *m_helper;
}

void TestStore::exec(const QString& sql)
{
    StoreStatement(helper(), sql).exec();
}

QVariant TestStore::scalar(const QString& sql)
{
    StoreStatement select(helper(), sql);
    select.exec();
    // A query without rows gives an invalid QVariant; otherwise only the first column of the first
    // row counts.
    return select.next() ? select.value(0) : QVariant();
}

QStringList TestStore::tableRows(const QString& table)
{
    StoreStatement select(helper(), QStringLiteral("select * from ") + quoteIdentifier(table));
    select.exec();
    QStringList rows;
    while (select.next()) {
        QStringList values;
        for (int column = 0; column < select.columnCount(); ++column)
            values << select.text(column);
        rows << values.join(QLatin1Char('|'));
    }
    // Sorted because the select sets no order, so two calls can be compared.
    rows.sort();
    return rows;
}

// Lists 1 up to n become active and the rest of the two inactive: 0 turns both off, 1 keeps only
// list 1, 2 turns both on. Other lists are not touched.
void TestStore::setActivePriceLists(int n)
{
    exec(
        QStringLiteral(R"(update "Precios" set "Status" = case when "Precio" <= %1 then 1 else 0 end
                           where "Precio" in (1, 2))")
            .arg(n));
}

// Works on warehouses 1 and 2 just as setActivePriceLists() does on the price lists.
void TestStore::setActiveWarehouses(int n)
{
    exec(QStringLiteral(
             R"(update "almacenes" set "Status" = case when "Almacen" <= %1 then 1 else 0 end
                           where "Almacen" in (1, 2))")
             .arg(n));
}

// Makes the database itself refuse an insert or update that puts value in column, to test how a
// failing row is handled. A null in that column passes, since comparing it with the value is not
// true in SQL.
void TestStore::refuseRows(const QString& table, const QString& column, const QString& value)
{
    // The trigger refers to this exception, so it must exist first; "create or alter" lets later
    // calls repeat the statement.
    exec(QStringLiteral("create or alter exception TEST_RECHAZO 'Rechazado por la prueba'"));
    // The counter gives each call a trigger of its own (TEST_RECHAZO_1, TEST_RECHAZO_2), so
    // several refusals can hold at once. Position 99 makes it fire after triggers with lower
    // positions, so it sees the values they set.
    const QString name = QStringLiteral("TEST_RECHAZO_%1").arg(++m_refusals);
    exec(QStringLiteral("create trigger %1 for %2 active before insert or update position 99 as "
                        "begin if (new.%3 = %4) then exception TEST_RECHAZO; end")
             .arg(name, quoteIdentifier(table), quoteIdentifier(column), quoteLiteral(value)));
}

// Reads the log file of the current day only; one that cannot be opened gives an empty text.
QString TestStore::logText() const
{
    QFile file(ActivityLog::filePath(QDate::currentDate()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll());
}
