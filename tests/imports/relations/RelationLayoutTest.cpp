#include "AppFolder.h"
#include "ImportSession.h"
#include "Importer.h"
#include "PartyFixture.h"
#include "Sheet.h"
#include "StagingTable.h"

#include <QFileInfo>
#include <QTest>

// The layouts of the kits and supplier-product tabs: the width check, and each template loaded
// back as written.
class RelationLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void columnCheckLooksAtTheWidthOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("accepted");
        const QList<QPair<const char*, int>> kinds{{"kits", 3}, {"proveedores-producto", 8}};
        for (const auto& [kind, width] : kinds) {
            QTest::addRow("%s exact width, made-up headers", kind) << kind << width << true;
            QTest::addRow("%s stray value one column right", kind) << kind << width + 1 << false;
            QTest::addRow("%s one fewer", kind) << kind << width - 1 << false;
        }
    }

    void columnCheckLooksAtTheWidthOnly()
    {
        QFETCH(QString, kind);
        QFETCH(int, width);
        QFETCH(bool, accepted);
        PartyFixture f;
        // The header is one column short: a value in a data row widens the sheet as well.
        const QString path = f.workbook(QStringLiteral("ancho"),
                                        {PartyFixture::header(width - 1),
                                         PartyFixture::row(width, {{width, QStringLiteral("x")}})});
        QCOMPARE(f.session.importer(kind)->validateColumns(path), accepted);
    }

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
        QCOMPARE(sheet->lastColumn(), headers.size());
        for (int column = 1; column <= headers.size(); ++column)
            QCOMPARE(sheet->text(1, column), headers[column - 1]);

        QVERIFY(importer.validateColumns(path));
        QVERIFY(importer.load(path));
        StagingTable& table = importer.staging();
        QList<QStringList> rows;
        for (table.first(); !table.eof(); table.next()) {
            QStringList row;
            for (int field = 0; field < table.fieldCount(); ++field)
                row << table.value(field).toString();
            rows << row;
        }
        QCOMPARE(rows, staged);
    }
};

QTEST_GUILESS_MAIN(RelationLayoutTest)
#include "RelationLayoutTest.moc"
