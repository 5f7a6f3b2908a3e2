#include "Sheet.h"
#include "WorkbookWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class CliTest : public QObject
{
    Q_OBJECT

    struct Run
    {
        int status;
        QString out;
        QString err;
    };

    static Run cli(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral(TREVASOL_CLI), args);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000))
            return {-1, {}, QStringLiteral("timed out")};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    static QString todaysLog(const QString& folder)
    {
        const QDate d = QDate::currentDate();
        QFile f(QStringLiteral("%1/LogTrevasol/%2/%3/%4/Bitacora_%4_%3_%2.txt")
                    .arg(folder)
                    .arg(d.year())
                    .arg(d.month())
                    .arg(d.day()));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

private Q_SLOTS:
    void demoThenEstadoShowsTheActivePriceLists()
    {
        QTemporaryDir dir;
        const Run demo = cli({"--carpeta", dir.path(), "demo"});
        QCOMPARE(demo.status, 0);
        QVERIFY(QFile::exists(dir.filePath("zentaflo.ini")));
        const QString database = demo.out.trimmed();
        QVERIFY2(QFile::exists(database), qPrintable(demo.out + demo.err));

        const Run estado = cli({"--carpeta", dir.path(), "estado"});
        QCOMPARE(estado.status, 0);
        QVERIFY(estado.out.startsWith(QStringLiteral("Ver ")));
        QVERIFY(estado.out.contains(QStringLiteral("Base de datos: ") + database));
        QCOMPARE(estado.out.count(QStringLiteral("Lista de precios: ")), 2);
        const QString log = todaysLog(dir.path());
        QVERIFY(log.contains(QStringLiteral(" ==> Se conecta a la base de datos. ") + database +
                             QStringLiteral(" ==> UDM_Plantilla ==>conectar\r\n")));
        QVERIFY(log.contains(
            QStringLiteral(" ==> Se inicia la aplicacion ==> FUPrincipal ==>FormCreate\r\n")));

        // A second demo keeps what is there.
        QCOMPARE(cli({"--carpeta", dir.path(), "demo"}).out.trimmed(), database);
    }

    void estadoWithoutConfigurationSaysSoTwice()
    {
        QTemporaryDir dir;
        const Run estado = cli({"--carpeta", dir.path(), "estado"});
        QCOMPARE(estado.status, 3);
        const QString ini = QDir(dir.path()).filePath("zentaflo.ini");
        QCOMPARE(estado.err.split('\n', Qt::SkipEmptyParts),
                 (QStringList{"Advertencia: No se encontro el archivo: " + ini +
                                  ", verifique y vuelva a intentarlo",
                              "Advertencia: No fue posible conectarse a la base de datos."}));
        QVERIFY(todaysLog(dir.path())
                    .contains(" ==> No se encontro el archivo de configuracion ==> UDM_Plantilla "
                              "==>conectar\r\n"));
        QVERIFY(estado.out.isEmpty());
    }

    // plantilla costos, then importar costos of that export and of edited copies: success (0),
    // rows skipped with a warning (4), a workbook that does not load (1).
    void costsExportImportAndWarnings()
    {
        QTemporaryDir dir;
        QCOMPARE(cli({"--carpeta", dir.path(), "demo"}).status, 0);
        const Run plantilla = cli({"--carpeta", dir.path(), "plantilla", "costos"});
        QCOMPARE(plantilla.status, 0);
        const QString exported = plantilla.out.trimmed();
        QCOMPARE(exported, QDir(dir.path()).filePath("Plantilla_ActualizaCostos.xlsx"));

        const Run saved =
            cli({"--carpeta", dir.path(), "importar", "costos", exported, "--guardar"});
        QCOMPARE(saved.status, 0);
        QCOMPARE(saved.err.split('\n', Qt::SkipEmptyParts),
                 (QStringList{"Información: Productos cargados exitosamente.",
                              "Información: Costos actualizados."}));

        // The export with one description that no product has.
        const auto sheet = WorkbookReader::readFirstSheet(exported);
        const QString edited = QDir(dir.path()).filePath("editado.xlsx");
        const QString headingOnly = QDir(dir.path()).filePath("encabezado.xlsx");
        {
            WorkbookWriter writer(edited, "Costos");
            WorkbookWriter heading(headingOnly, "Costos");
            for (int r = 1; r <= sheet->lastRow(); ++r) {
                for (int c = 1; c <= sheet->lastColumn(); ++c) {
                    const QString text =
                        r == 2 && c == 3 ? QStringLiteral("NINGUNO") : sheet->text(r, c);
                    writer.setText(r, c, text);
                    if (r == 1)
                        heading.setText(r, c, text);
                }
            }
            writer.save();
            heading.save();
        }
        const Run warned =
            cli({"--carpeta", dir.path(), "importar", "costos", edited, "--guardar"});
        QCOMPARE(warned.status, 4);
        QVERIFY2(warned.err.contains("Advertencia: Se omitieron 1 productos."),
                 qPrintable(warned.err));
        QVERIFY(todaysLog(dir.path())
                    .contains(" ==> No existe el producto con la descripcion: NINGUNO ==> "
                              "FUPrincipal ==>ActualizaCostos\r\n"));

        const Run failed =
            cli({"--carpeta", dir.path(), "importar", "costos", headingOnly, "--guardar"});
        QCOMPARE(failed.status, 1);
        QVERIFY(failed.err.contains("Advertencia: Error al convertir la celda: [2,5]"));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"borrar"};
        QTest::newRow("estado with extra") << QStringList{"estado", "x"};
        QTest::newRow("unknown kind") << QStringList{"importar", "gatos", "a.xlsx"};
        QTest::newRow("no file") << QStringList{"importar", "productos"};
        QTest::newRow("costs have no Verificar")
            << QStringList{"importar", "costos", "a.xlsx", "--verificar"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        QCOMPARE(cli(QStringList{"--carpeta", dir.path()} + args).status, 2);
    }
};

QTEST_GUILESS_MAIN(CliTest)
#include "CliTest.moc"
