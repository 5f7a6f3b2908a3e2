/*
 * Checks the column layouts that the relation importers share through the Importer interface. One
 * test runs the width check over four kinds; the other writes a template, reads the raw sheet to
 * compare its headers, then loads it and compares each staged field. Both are driven by data rows
 * and pick the importer by its kind, so one body serves several layouts.
 */
#include "AppFolder.h"
#include "ImportSession.h"
#include "Importer.h"
#include "PartyFixture.h"
#include "Sheet.h"
#include "StagingTable.h"

#include <QFileInfo>
#include <QTest>

// The layouts of the relations tabs: the width check of each, and the kits and supplier-product
// templates loaded back as written.
class RelationLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void columnCheckLooksAtTheWidthOnly_data()
    {
        // Each pair is a kind and the number of columns its workbook must have.
        PartyFixture::addWidthCases({{"kits", 3},
                                     {"proveedores-producto", 8},
                                     {"presentaciones", 6},
                                     {"caracteristicas", 4}});
    }
    void columnCheckLooksAtTheWidthOnly() { PartyFixture::checkWidthCase(); }

    void templateLoadsBackAsWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QList<QStringList>>("staged"); // every field as text, rows in order

        QTest::newRow("kits") << "kits"
                              << "Plantilla_Kits.xls"
                              << QStringList{"KIT/RECETA", "PRODUCTO", "CANTIDAD"}
                              << QList<QStringList>{{"CAFÉ EXPRESSO", "VASO N. 4", "1"},
                                                    {"CAFÉ EXPRESSO", "TAPA N.4", "1"},
                                                    {"CAFÉ EXPRESSO", "PODS (CAPSULA)", "0.014"}};
        QTest::newRow("proveedores-producto")
            << "proveedores-producto"
            << "Plantilla_ProveedoresProductos.xls"
            << QStringList{"PROVEEDOR",  "PRODUCTO",   "CLAVE",      "DESCUENTO",
                           "DESCUENTO1", "DESCUENTO2", "DESCUENTO3", "DESCUENTO4"}
            << QList<QStringList>{{"DISTRIBUIDORES PEREZ", "ACEITE SAN SEBASTIAN 20/12/40ML", "123",
                                   "10", "0", "0", "0", "0"}};
    }

    void templateLoadsBackAsWritten()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fileName);
        QFETCH(QStringList, headers);
        QFETCH(QList<QStringList>, staged);

        PartyFixture f;
        Importer& importer = *f.session.importer(kind);
        const QString path = importer.writeTemplate();
        QCOMPARE(path, AppFolder::filePath(fileName));
        const auto sheet = WorkbookReader::readFirstSheet(path);
        // The width is compared before the headers, so an extra or absent column fails here. Sheet
        // columns count from 1 and the list from 0, hence the shift in the loop.
        QCOMPARE(sheet->lastColumn(), headers.size());
        for (int column = 1; column <= headers.size(); ++column)
            QCOMPARE(sheet->text(1, column), headers[column - 1]);

        // The importer must accept its own template, first by its width and then by its contents.
        QVERIFY(importer.validateColumns(path));
        QVERIFY(importer.load(path));
        StagingTable& table = importer.staging();
        QList<QStringList> rows;
        for (table.first(); !table.eof(); table.next()) {
            QStringList row;
            // Fields are taken by position, so a change in the order of the staging fields fails
            // the comparison as well as a change of value.
            for (int field = 0; field < table.fieldCount(); ++field)
                row << table.value(field).toString();
            rows << row;
        }
        QCOMPARE(rows, staged);
    }
};

// No widget is created here, so the variant without a GUI application is enough.
QTEST_GUILESS_MAIN(RelationLayoutTest)
#include "RelationLayoutTest.moc"
