/*
 * Starts an import session on a fresh test store and checks what FormCreate leaves behind. One
 * test varies the active price lists and warehouses and follows them into the counts and the
 * product staging fields; the other compares staging widths with the store's column sizes.
 */
#include "ImportSession.h"

#include "RecordingOperator.h"
#include "TestStore.h"

#include <QTest>

class ImportSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startUpListsFollowTheActiveRows_data()
    {
        QTest::addColumn<int>("lists");
        QTest::addColumn<int>("warehouses");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one of each") << 1 << 1;
        QTest::newRow("two of each") << 2 << 2;
        // Uneven counts show that the two parts grow separately: 20 + 2 * 2 + 0 gives 24 fields.
        QTest::newRow("two lists, no warehouse") << 2 << 0;
    }
    void startUpListsFollowTheActiveRows()
    {
        QFETCH(int, lists);
        QFETCH(int, warehouses);
        TestStore store;
        // The active rows are set before FormCreate, which builds the counts and fields checked
        // below.
        store.setActivePriceLists(lists);
        store.setActiveWarehouses(warehouses);
        RecordingOperator op;
        ImportSession session;
        QVERIFY(session.FormCreate());
        QCOMPARE(session.NumPrecios, 2 * lists);
        QCOMPARE(session.NumAlmacenes, warehouses);
        QCOMPARE(session.FDMDatos.fieldCount(), 20 + 2 * lists + warehouses);
        // With no lists there is no first entry to read, and with no warehouses either, index 20
        // lies past the last field.
        if (lists > 0) {
            const QString first = session.FDQPrecios.first().nombre;
            QCOMPARE(session.FDMDatos.fields().at(20).name, first);
            QCOMPARE(session.FDMDatos.fields().at(21).name, QStringLiteral("RANGO ") + first);
            QCOMPARE(session.FDMDatos.fields().at(20).type, FieldType::Float);
        }
        // Warehouse fields follow the price pairs: with two of each, prices take 20 to 23 and
        // warehouses 24 and 25.
        if (warehouses > 0)
            QCOMPARE(session.FDMDatos.fields().last().name,
                     QStringLiteral("MOSTRAR ") + session.FDQAlmacenes.last());
        QVERIFY(session.FDQUsoProducto.contains(QStringLiteral("VENTA")));
        QVERIFY(session.FDQTipoProducto.contains(QStringLiteral("INVENTARIO")));
        QCOMPARE(session.iTipoMargen, 0);
    }

    // Staging widths come from the store's own columns.
    void stagingWidthsComeFromTheSchema()
    {
        TestStore store;
        RecordingOperator op;
        ImportSession session;
        QVERIFY(session.FormCreate());
        const StagingTable& datos = session.FDMDatos;
        QCOMPARE(datos.fields().at(datos.field(QStringLiteral("Descripcion"))).width,
                 session.DaTamañoCampo(QStringLiteral("Productos"), QStringLiteral("Descripcion")));
        // The comparison above would also pass if both widths were 0.
        QVERIFY(session.DaTamañoCampo(QStringLiteral("Productos"), QStringLiteral("Descripcion")) >
                0);
        // Table names match by exact case, and an unknown table or column gives 0.
        QCOMPARE(session.DaTamañoCampo(QStringLiteral("productos"), QStringLiteral("Descripcion")),
                 0);
        QCOMPARE(session.DaTamañoCampo(QStringLiteral("Productos"), QStringLiteral("NoExiste")), 0);
        QCOMPARE(session.FDMGrupo.fields().at(0).width, 60);
        QCOMPARE(session.FDMZona.fields().at(0).width, 20);
    }
};

QTEST_GUILESS_MAIN(ImportSessionTest)
#include "ImportSessionTest.moc"
