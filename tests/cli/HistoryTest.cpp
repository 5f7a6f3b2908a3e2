// The import history and its undo, through trevasol-cli on demo stores.

#include "ImportJournal.h"
#include "Sheet.h"
#include "StoreConnection.h"
#include "StoreSnapshot.h"
#include "StoreStatement.h"
#include "WorkbookWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <pwd.h>
#include <unistd.h>

class HistoryTest : public QObject
{
    Q_OBJECT

    struct Run
    {
        int status;
        QString out;
        QString err;
    };

    static Run
    cli(const QTemporaryDir& dir, const QStringList& args,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess p;
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral(TREVASOL_CLI), QStringList{"--carpeta", dir.path()} + args);
        p.closeWriteChannel();
        if (!p.waitForFinished(300000))
            return {-1, {}, QStringLiteral("timed out")};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    static QStringList snapshot(const QString& database) { return storeSnapshot(database); }

    // The journal's rows, each "import|table|key|action|changes", sorted.
    static QStringList journalRows(const QString& database)
    {
        StoreConnection connection;
        connection.open(database);
        ImportJournal& journal = connection.journal();
        QStringList rows;
        for (const JournalImport& entry : journal.list()) {
            for (const JournalRecord& record : journal.records(entry.id, false)) {
                for (const JournalEntry& row : record.entries)
                    rows << QStringList{QString::number(entry.id), row.table,
                                        JournalListing::keyText(row.key),
                                        QString(QLatin1Char(row.action)),
                                        JournalListing::changesText(row.changes)}
                                .join(QLatin1Char('|'));
            }
        }
        rows.sort();
        return rows;
    }

    // The workbook a row of anImportAndItsUndoLeaveEveryTableAsBefore imports.
    static QString workbookOf(const QTemporaryDir& dir, const QString& kind, int editedColumn,
                              const QString& value)
    {
        return kind == QLatin1String("costos") ? raisedCosts(dir)
               : editedColumn > 0              ? editedTemplate(dir, kind, editedColumn, value)
                                               : templateOf(dir, kind);
    }

    static int scalar(const QString& database, const QString& sql)
    {
        StoreConnection connection;
        connection.open(database);
        StoreStatement statement(connection, sql);
        return statement.lookupInt();
    }

    static void exec(const QString& database, const QString& sql)
    {
        StoreConnection connection;
        connection.open(database);
        StoreStatement statement(connection, sql);
        statement.exec();
    }

    // historial's lines, each split at its tabs.
    static QList<QStringList> history(const QTemporaryDir& dir)
    {
        const Run listed = cli(dir, {"historial"});
        QList<QStringList> lines;
        for (const QString& line : listed.out.split('\n', Qt::SkipEmptyParts))
            lines << line.split('\t');
        return lines;
    }

    // The demo store in dir; its database path.
    static QString demo(const QTemporaryDir& dir)
    {
        const Run made = cli(dir, {"demo"});
        return made.status == 0 ? made.out.trimmed() : QString();
    }

    static QString templateOf(const QTemporaryDir& dir, const QString& kind)
    {
        return cli(dir, {"plantilla", kind}).out.trimmed();
    }

    // The kind's template with the sample rows' cells of `column` (from 1) set to `value`:
    // the demo holds the sample already, or lacks what it names.
    static QString editedTemplate(const QTemporaryDir& dir, const QString& kind, int column,
                                  const QString& value)
    {
        const auto sheet = WorkbookReader::readFirstSheet(templateOf(dir, kind));
        const QString renamed = dir.filePath(kind + "_nuevos.xlsx");
        WorkbookWriter writer(renamed, "Hoja1");
        for (int r = 1; r <= sheet->lastRow(); ++r) {
            for (int c = 1; c <= sheet->lastColumn(); ++c) {
                const QString text = sheet->text(r, c);
                writer.setText(r, c, r > 1 && c == column ? value : text);
            }
        }
        writer.save();
        return renamed;
    }

    // The cost export with every cost and price raised, so every row of it changes.
    static QString raisedCosts(const QTemporaryDir& dir)
    {
        const QString exported = templateOf(dir, "costos");
        const auto sheet = WorkbookReader::readFirstSheet(exported);
        const QString raised = dir.filePath("costos_nuevos.xlsx");
        WorkbookWriter writer(raised, "Costos");
        for (int r = 1; r <= sheet->lastRow(); ++r) {
            for (int c = 1; c <= sheet->lastColumn(); ++c) {
                const QString text = sheet->text(r, c);
                if (r > 1 && (c == 5 || c >= 8))
                    writer.setText(r, c, QString::number(text.toDouble() + 1.37, 'f', 4));
                else
                    writer.setText(r, c, text);
            }
        }
        writer.save();
        return raised;
    }

    // A products workbook of `rows` new products for the demo's layout, in group `group`.
    static QString productsWorkbook(const QTemporaryDir& dir, int rows,
                                    const QString& group = "ACEITES")
    {
        const QString path = dir.filePath("productos.xlsx");
        WorkbookWriter writer(path, "Productos");
        for (int column = 1; column <= 26; ++column)
            writer.setText(1, column, QStringLiteral("C%1").arg(column));
        for (int i = 0; i < rows; ++i) {
            const QString key = QStringLiteral("HIST%1").arg(i);
            const QStringList cells = {
                key,          "HIST " + key, "LARGA",   group,  "PZA",   key,        "S/U",
                "INVENTARIO", "ABARROTES",   "PATRONA", "CAJA", "10.5",  "16",       "8",
                "1",          "10",          "3",       "N",    "VENTA", "01010101", "15.5",
                "1",          "14",          "6",       "1",    "0"};
            for (int column = 0; column < cells.size(); ++column)
                writer.setText(i + 2, column + 1, cells.at(column));
        }
        writer.save();
        return path;
    }

    // Undoes every journaled import, newest first; each must end as asked.
    static void undoAll(const QTemporaryDir& dir)
    {
        for (const QStringList& line : history(dir)) {
            if (line.value(2).startsWith("deshacer"))
                continue;
            const Run undone = cli(dir, {"deshacer", line.first()});
            QVERIFY2(undone.status == 0, qPrintable(line.join(' ') + '\n' + undone.err));
        }
    }

private Q_SLOTS:
    // Each kind's template (the costs' export with new costs and prices) imported into the demo
    // and undone: every table is as before, row by row. What a Verificar created (groups,
    // divisions, brands, locations, zones, types, characteristics) is an import of its own,
    // undone after the Guardar that used it.
    void anImportAndItsUndoLeaveEveryTableAsBefore_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("editedColumn"); // 0: the template as written
        QTest::addColumn<QString>("value");
        const QStringList both{"--verificar", "--guardar"};
        for (const char* kind : {"productos", "clientes", "empleados", "kits",
                                 "proveedores-producto", "caracteristicas"})
            QTest::newRow(kind) << kind << both << 0 << QString();
        QTest::newRow("proveedores") << "proveedores" << both << 4 << "NUEVO PROVEEDOR SA";
        QTest::newRow("presentaciones") << "presentaciones" << both << 1 << "ACE1L";
        QTest::newRow("costos") << "costos" << QStringList{"--guardar"} << 0 << QString();
    }
    void anImportAndItsUndoLeaveEveryTableAsBefore()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, steps);
        QFETCH(int, editedColumn);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString database = demo(dir);
        QVERIFY(!database.isEmpty());
        const QString workbook = workbookOf(dir, kind, editedColumn, value);
        const QStringList before = snapshot(database);

        const Run imported = cli(dir, QStringList{"importar", kind, workbook} + steps);
        QVERIFY2(imported.status == 0, qPrintable(imported.err));
        QVERIFY(snapshot(database) != before);
        const QList<QStringList> listed = history(dir);
        QVERIFY(!listed.isEmpty());
        QCOMPARE(listed.first().value(2), kind);
        QCOMPARE(listed.first().value(3), workbook);
        QCOMPARE(listed.first().value(8), QString("terminada"));

        undoAll(dir);
        QCOMPARE(snapshot(database), before);
        // Undone once and for all.
        const Run again = cli(dir, {"deshacer", listed.first().first()});
        QCOMPARE(again.status, 2);
        QCOMPARE(history(dir).value(listed.size()).value(8), QString("deshecha"));
    }

    // Records saved many to a statement are journaled as those saved one statement at a time:
    // the same rows, keys and values before and after.
    void batchedAndSingleSavesJournalAlike_data()
    {
        anImportAndItsUndoLeaveEveryTableAsBefore_data();
    }
    void batchedAndSingleSavesJournalAlike()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, steps);
        QFETCH(int, editedColumn);
        QFETCH(QString, value);
        QProcessEnvironment single = QProcessEnvironment::systemEnvironment();
        single.insert(QStringLiteral("TREVASOL_LOTES"), QStringLiteral("0"));
        QProcessEnvironment batched = QProcessEnvironment::systemEnvironment();
        batched.remove(QStringLiteral("TREVASOL_LOTES"));
        QStringList journals[2];
        int index = 0;
        for (const QProcessEnvironment& environment : {single, batched}) {
            QTemporaryDir dir;
            const QString database = demo(dir);
            QVERIFY(!database.isEmpty());
            const QString workbook = workbookOf(dir, kind, editedColumn, value);
            const Run imported =
                cli(dir, QStringList{"importar", kind, workbook} + steps, environment);
            QVERIFY2(imported.status == 0, qPrintable(imported.err));
            journals[index++] = journalRows(database);
        }
        QVERIFY(!journals[0].isEmpty());
        QCOMPARE(journals[1], journals[0]);
    }

    // historial lists newest first, one tab-separated line each; an unknown id is refused.
    void theHistoryListsNewestFirst()
    {
        QTemporaryDir dir;
        QVERIFY(!demo(dir).isEmpty());
        QCOMPARE(cli(dir, {"historial"}).out, QString()); // no journal yet: nothing to list
        const QString products = productsWorkbook(dir, 2, "HISTORIAL");
        // The operator is the account, even for a job started without a login in its variables.
        QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"USER", "USERNAME", "LOGNAME"})
            bare.remove(QString::fromLatin1(name));
        QCOMPARE(
            cli(dir, {"importar", "productos", products, "--verificar", "--guardar"}, bare).status,
            0);
        QCOMPARE(cli(dir, {"importar", "costos", raisedCosts(dir), "--guardar"}).status, 0);

        const QList<QStringList> listed = history(dir);
        QCOMPARE(listed.size(), 3); // the new group, the products, the costs
        QStringList kinds;
        for (const QStringList& line : listed) {
            QCOMPARE(line.size(), 9);
            QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                        .match(line.at(1))
                        .hasMatch());
            kinds << line.at(2);
        }
        QCOMPARE(kinds, (QStringList{"costos", "productos", "productos Verificar"}));
        QCOMPARE(listed.at(1).value(5), QString("2"));
        const passwd* account = ::getpwuid(::geteuid());
        QVERIFY(account);
        QCOMPARE(listed.at(1).value(4), QString::fromLocal8Bit(account->pw_name));
        QVERIFY(listed.at(0).first().toInt() > listed.at(1).first().toInt());
        QCOMPARE(cli(dir, {"deshacer", "999"}).status, 2);
        QCOMPARE(cli(dir, {"deshacer", "x"}).status, 2);

        // Forgotten entries can no longer be undone.
        const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
        QCOMPARE(cli(dir, {"historial", "--olvidar-antes", tomorrow}).status, 0);
        QCOMPARE(cli(dir, {"historial"}).out, QString());
        QCOMPARE(cli(dir, {"deshacer", listed.first().first()}).status, 2);
    }

    // A dry run journals nothing; a dry undo changes nothing, and the real one still can.
    void aDryRunJournalsNothing()
    {
        QTemporaryDir dir;
        const QString database = demo(dir);
        const QString clients = templateOf(dir, "clientes");
        const QStringList import{"importar", "clientes", clients, "--verificar", "--guardar"};
        QCOMPARE(cli(dir, import + QStringList{"--simular"}).status, 0);
        QCOMPARE(history(dir).size(), 0);

        QCOMPARE(cli(dir, import).status, 0);
        const QStringList imported = snapshot(database);
        const QString id = history(dir).first().first();
        const Run dry = cli(dir, {"deshacer", id, "--simular"});
        QVERIFY2(dry.status == 0, qPrintable(dry.err));
        QCOMPARE(snapshot(database), imported);
        QCOMPARE(history(dir).size(), 1);
        QCOMPARE(cli(dir, {"deshacer", id}).status, 0);
        QVERIFY(snapshot(database) != imported);
    }

    // What changed since the import, or what rows the import did not write refer to, is kept
    // whole and named (exit 4, standard error, the log and a workbook beside it); the rest of
    // the import is undone. A row written since stays kept even when its values go back; once
    // nothing refers to a product any more, a second undo finishes.
    void rowsThatMustStayAreKeptAndNamed_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("clearance"); // empty: the row stays kept
        QTest::newRow("changed since")
            << R"(update "Productos" set "Descripcion1" = 'OTRA' where "Clave_Producto" = 'HIST1')"
            << "la fila cambió después de la importación" << QString();
        QTest::newRow("referenced")
            << R"(insert into "Kits" ("Kit", "Producto", "Cantidad") select 1, p."Producto", 1 from "Productos" p where p."Clave_Producto" = 'HIST1')"
            << "otras filas que la importación no escribió se refieren a ella"
            << R"(delete from "Kits" k where k."Producto" = (select p."Producto" from "Productos" p where p."Clave_Producto" = 'HIST1'))";
    }
    void rowsThatMustStayAreKeptAndNamed()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        QFETCH(QString, clearance);
        QTemporaryDir dir;
        const QString database = demo(dir);
        const QString workbook = productsWorkbook(dir, 3);
        QCOMPARE(cli(dir, {"importar", "productos", workbook, "--verificar"}).status, 0);
        const QStringList before = snapshot(database);
        QCOMPARE(cli(dir, {"importar", "productos", workbook, "--verificar", "--guardar"}).status,
                 0);
        const QString id = history(dir).first().first();
        exec(database, change);

        const Run undone = cli(dir, {"deshacer", id});
        QCOMPARE(undone.status, 4);
        const QRegularExpression keptLine("Se conserva: Productos \\{[^\n]*\\}: " + reason);
        QVERIFY2(undone.err.contains(keptLine), qPrintable(undone.err));
        const QString kept =
            undone.err.section("Las filas conservadas se escribieron en: ", 1).section('\n', 0, 0);
        QVERIFY2(QFile::exists(kept), qPrintable(undone.err));
        QCOMPARE(WorkbookReader::readFirstSheet(kept)->text(2, 3), reason);
        // The product kept is whole, with its stock, cost and prices; the others are gone.
        const QString hist1 =
            R"( join "Productos" p on p."Producto" = x."Producto" where p."Clave_Producto" = 'HIST1')";
        QCOMPARE(
            scalar(database,
                   R"(select count(*) from "Productos" where "Clave_Producto" starting 'HIST')"),
            1);
        QCOMPARE(scalar(database, R"(select count(*) from "Existencias" x)" + hist1), 2);
        QCOMPARE(
            scalar(
                database,
                R"(select count(*) from "Costo_Precio" cp join "Costos" x on x."Costo" = cp."Costo")" +
                    hist1),
            2);
        QCOMPARE(history(dir).value(1).value(8), QString("deshecha en parte"));

        if (clearance.isEmpty()) {
            QCOMPARE(cli(dir, {"deshacer", id}).status, 4);
            return;
        }
        exec(database, clearance);
        const Run second = cli(dir, {"deshacer", id});
        QVERIFY2(second.status == 0, qPrintable(second.err));
        QCOMPARE(snapshot(database), before);
    }

    // A save stopped by a signal is journaled for what it saved, and its undo takes back
    // exactly that; an undo killed outright leaves whole records, and a second one completes.
    void aStoppedSaveAndAKilledUndo()
    {
        QTemporaryDir dir;
        const QString database = demo(dir);
        // Enough products that the batched save is still running when the signal comes.
        const QString workbook = productsWorkbook(dir, 20000);
        QCOMPARE(cli(dir, {"importar", "productos", workbook, "--verificar"}).status, 0);
        const QStringList before = snapshot(database);

        auto start = [&](const QStringList& args, QString* err) {
            auto* p = new QProcess;
            p->start(QStringLiteral(TREVASOL_CLI), QStringList{"--carpeta", dir.path()} + args);
            p->closeWriteChannel();
            QObject::connect(p, &QProcess::readyReadStandardError, [p, err] {
                *err += QString::fromLocal8Bit(p->readAllStandardError());
            });
            return std::unique_ptr<QProcess>(p);
        };
        QString err;
        auto save = start({"importar", "productos", workbook, "--verificar", "--guardar"}, &err);
        QTRY_VERIFY_WITH_TIMEOUT(err.contains("Verificacion terminada"), 120000);
        // Stopped once a group has committed, however slow the machine: a fixed wait let a
        // loaded sanitizer run stop it before its first group.
        const QString savedSql =
            R"(select count(*) from "Productos" where "Clave_Producto" starting 'HIST')";
        QTRY_VERIFY_WITH_TIMEOUT(
            scalar(database, savedSql) > 0 || save->state() != QProcess::Running, 120000);
        // A finished process has no id: kill(0) would signal this test's own group.
        QVERIFY(save->state() == QProcess::Running);
        ::kill(pid_t(save->processId()), SIGINT);
        QVERIFY(save->waitForFinished(120000));
        QCOMPARE(save->exitCode(), 128 + SIGINT);
        const int saved = scalar(database, savedSql);
        QVERIFY(saved > 0 && saved < 20000);
        const QStringList entry = history(dir).first();
        QCOMPARE(entry.value(8), QString("detenida"));
        QCOMPARE(entry.value(5).toInt(), saved);

        QString undoErr;
        auto undo = start({"deshacer", entry.first()}, &undoErr);
        QTRY_VERIFY_WITH_TIMEOUT(undoErr.contains("Deshacer la importación"), 60000);
        QTest::qWait(50);
        if (undo->state() == QProcess::Running)
            ::kill(pid_t(undo->processId()), SIGKILL);
        if (undo->state() != QProcess::NotRunning)
            QVERIFY(undo->waitForFinished(60000));
        // The undo may end on its own between the look and the signal: its exit says which.
        const bool killed = undo->exitStatus() == QProcess::CrashExit;
        // Whole products only, whatever the kill left.
        QCOMPARE(
            scalar(
                database,
                R"(select count(*) from "Productos" p where p."Clave_Producto" starting 'HIST' and ((select count(*) from "Existencias" e where e."Producto" = p."Producto") <> 2 or (select count(*) from "Costos" c where c."Producto" = p."Producto") <> 1))"),
            0);

        // Had the undo ended before the kill, there is nothing left for the second one.
        const Run second = cli(dir, {"deshacer", entry.first()});
        QVERIFY2(second.status == (killed ? 0 : 2), qPrintable(second.err));
        QCOMPARE(snapshot(database), before);
    }
};

QTEST_GUILESS_MAIN(HistoryTest)
#include "HistoryTest.moc"
