/*
 * Checks the sheet layouts of customers, suppliers and employees through the common Importer
 * interface, so one test body serves all three kinds and the data rows carry the differences. The
 * width test hands its cases to PartyFixture. The template test goes full circle: the importer
 * writes its template, the headers are read back from the file, and then the same file is checked
 * and loaded like an operator's workbook.
 */
#include "AppFolder.h"
#include "ImportSession.h"
#include "Importer.h"
#include "PartyFixture.h"
#include "Sheet.h"
#include "StagingTable.h"

#include <QFileInfo>
#include <QTest>

// The layouts of the three tabs: the width check, and each template loaded back as saved.
class PartyLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void columnCheckLooksAtTheWidthOnly_data()
    {
        // Each number is the exact sheet width of its kind and has to change together with the
        // layout.
        PartyFixture::addWidthCases({{"clientes", 18}, {"proveedores", 14}, {"empleados", 10}});
    }
    void columnCheckLooksAtTheWidthOnly() { PartyFixture::checkWidthCase(); }

    void templateLoadsBackAsSaved_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("someHeaders"); // column (from 1) = header
        QTest::addColumn<QStringList>("keys");        // staged key field of each row, in order
        QTest::addColumn<QString>("numberField");
        QTest::addColumn<QList<double>>("numbers");
        // Stays empty for kinds with only one number to check; the test then skips the second
        // list.
        QTest::addColumn<QString>("secondNumberField");
        QTest::addColumn<QList<double>>("secondNumbers");

        // The two sample rows differ in their numbers: 0 and 0 for the first, 100000 and 15 for
        // the second. A mix-up of rows or columns would therefore show.
        QTest::newRow("clientes") << "clientes"
                                  << "Plantilla_Clientes.xls"
                                  << QStringList{"1=NOMBRE", "2=APELLIDO PATERNO",
                                                 "14=CONDICION PAGO", "16=PLAZO CXC", "18=ZONA"}
                                  << QStringList{"JUAN MARTINEZ MARTINEZ",
                                                 "JUANA MARTINEZ MARTINEZ"}
                                  << "Limite Saldo" << QList<double>{0, 100000} << "Plazo CxC"
                                  << QList<double>{0, 15};
        QTest::newRow("proveedores")
            << "proveedores"
            << "Plantilla_Proveedores.xls"
            << QStringList{"2=APELLIDO_PATERNO", "7=CP", "10=COLONIA", "14=PLAZO"}
            << QStringList{"DISTRIBUIDORES PEREZ"} << "Plazo" << QList<double>{15} << QString()
            << QList<double>{};
        QTest::newRow("empleados")
            << "empleados"
            << "Plantilla_Empleados.xls"
            << QStringList{"2=APELLIDOPATERNO", "3=APELLIDOMATERNO", "8=PASSWORD",
                           "10=AREA TRABAJO"}
            << QStringList{"JUAN"} << "Edad" << QList<double>{20} << QString() << QList<double>{};
    }

    void templateLoadsBackAsSaved()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fileName);
        QFETCH(QStringList, someHeaders);
        QFETCH(QStringList, keys);
        QFETCH(QString, numberField);
        QFETCH(QList<double>, numbers);
        QFETCH(QString, secondNumberField);
        QFETCH(QList<double>, secondNumbers);

        PartyFixture f;
        Importer& importer = *f.session.importer(kind);
        const QString path = importer.writeTemplate();
        QCOMPARE(path, AppFolder::templateFile(fileName));
        QVERIFY(QFileInfo::exists(path));

        const auto sheet = WorkbookReader::readFirstSheet(path);
        for (const QString& pair : someHeaders) {
            // Splits at the first equals sign: "16=PLAZO CXC" gives column 16 and the header
            // "PLAZO CXC".
            const int column = pair.section(QLatin1Char('='), 0, 0).toInt();
            QCOMPARE(sheet->text(1, column), pair.section(QLatin1Char('='), 1));
        }

        QVERIFY(importer.validateColumns(path));
        QVERIFY(importer.load(path));
        StagingTable& table = importer.staging();
        // Also keeps the loop below in bounds, since a different row count ends the test here,
        // before keys[i] is read.
        QCOMPARE(table.rowCount(), keys.size());
        // The key column is the field the staging table is indexed on, so the expected keys are
        // listed in index order, with JUAN before JUANA.
        const int key = table.field(table.indexFieldName());
        int i = 0;
        for (table.first(); !table.eof(); table.next(), ++i) {
            QCOMPARE(table.text(key), keys[i]);
            // The lists of numbers run parallel to keys and need one entry for each staged row.
            QCOMPARE(table.value(table.field(numberField)).toDouble(), numbers[i]);
            // Without this guard the kinds with one number would look up a field with an empty
            // name and read past an empty list.
            if (!secondNumberField.isEmpty())
                QCOMPARE(table.value(table.field(secondNumberField)).toDouble(), secondNumbers[i]);
        }
    }
};

// No widget is used, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(PartyLayoutTest)
#include "PartyLayoutTest.moc"
