/*
 * Checks, on a test store, how wide a text column is and whether a trigger exists. Each width row
 * is put to two readers, columnWidth for a single column and readColumnWidths for a map of them,
 * so that both must give the same answer. Trigger rows choose through the second TestStore flag
 * whether INSERTGRUPEXIS_AU is present before EncuentraTrigger is asked for a name. Every test
 * builds its own TestStore, and the class keeps no state between them.
 */
#include "SchemaLookups.h"

#include "StoreConnection.h"
#include "TestStore.h"

#include <QTest>

// Column widths and the trigger lookup, read from the system tables of the store.
class SchemaLookupsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A width of 0 is the common answer for a column that is not text, a missing column and a
    // missing table, so a caller cannot tell these cases apart by the number.
    void widthsComeFromTheStore_data()
    {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<int>("width");
        QTest::newRow("varchar") << QStringLiteral("Grupos") << QStringLiteral("Nombre") << 60;
        // The lower-case name is the table's real spelling here, so it has a width. The last row
        // asks for a table in the wrong case and gets 0.
        QTest::newRow("lower-case table")
            << QStringLiteral("almacenes") << QStringLiteral("Nombre") << 30;
        QTest::newRow("char") << QStringLiteral("Productos") << QStringLiteral("Permitir_Negativos")
                              << 1;
        QTest::newRow("integer column")
            << QStringLiteral("Productos") << QStringLiteral("Producto") << 0;
        QTest::newRow("date column")
            << QStringLiteral("Grupos") << QStringLiteral("FechaAlta") << 0;
        QTest::newRow("missing column")
            << QStringLiteral("Productos") << QStringLiteral("NoExiste") << 0;
        QTest::newRow("missing table")
            << QStringLiteral("NoExiste") << QStringLiteral("Nombre") << 0;
        // Productos.Descripcion does have a width, as the list in the next test requires. Asking
        // for "productos" still gives 0, because names are compared letter by letter.
        QTest::newRow("other case")
            << QStringLiteral("productos") << QStringLiteral("Descripcion") << 0;
    }
    void widthsComeFromTheStore()
    {
        QFETCH(QString, tabla);
        QFETCH(QString, campo);
        QFETCH(int, width);
        // The second flag decides whether INSERTGRUPEXIS_AU is in the store; widths do not need
        // it.
        TestStore store({false, false});
        QCOMPARE(columnWidth(store.connection(), tabla, campo), width);
        // Map keys are the table, the character 0x1f and the column. The fallback of 0 makes a key
        // that is absent from the map equal to the 0 that columnWidth gives for the same column.
        QCOMPARE(readColumnWidths(store.connection()).value(tabla + QLatin1Char('\x1f') + campo, 0),
                 width);
    }

    // Every text column a staging table takes its width from must exist, or the import would
    // keep whole texts the store then refuses.
    void everyStagedTextColumnHasAWidth()
    {
        // Written as table, dot and column so that a failure message reads well; the loop below
        // turns each one into a map key.
        const QStringList columns = {"Productos.Clave_Producto",
                                     "Productos.Descripcion",
                                     "Productos.Descripcion1",
                                     "Productos.Medida",
                                     "Productos.Codigo_Barra",
                                     "Productos.Tipo_de_Producto",
                                     "Productos.MedidaCompra",
                                     "Productos.Permitir_Negativos",
                                     "Productos.Clasif1",
                                     "Productos.ClaveSAT",
                                     "Grupos.Nombre",
                                     "Ubicaciones.Ubicacion",
                                     "Divisiones.Nombre",
                                     "Marcas.Marca",
                                     "Zonas.Nombre",
                                     "Clientes.Nombre",
                                     "Clientes.Apellido_Paterno",
                                     "Clientes.Apellido_Materno",
                                     "Clientes.Razon_Social",
                                     "Clientes.RFC",
                                     "Clientes.Direccion",
                                     "Clientes.Colonia",
                                     "Clientes.Cp",
                                     "Clientes.Ciudad",
                                     "Clientes.Estado",
                                     "Clientes.Telefono_1",
                                     "Clientes.Celular",
                                     "Clientes.Email",
                                     "Clientes.Condicion_de_Pago",
                                     "Proveedores.Nombre",
                                     "Proveedores.Apellido_Paterno",
                                     "Proveedores.Apellido_Materno",
                                     "Proveedores.Razon_Social",
                                     "Proveedores.RFC",
                                     "Proveedores.Direccion",
                                     "Proveedores.Cp",
                                     "Proveedores.Ciudad",
                                     "Proveedores.Estado",
                                     "Proveedores.Colonia",
                                     "Proveedores.Telefono_1",
                                     "Proveedores.Email",
                                     "Proveedores.Condicion_Pago",
                                     "Empleados.Nombre",
                                     "Empleados.Apellido_Paterno",
                                     "Empleados.Apellido_Materno",
                                     "Empleados.Direccion",
                                     "Empleados.Telefono",
                                     "Empleados.Usuario",
                                     "Empleados.Password",
                                     "Empleados.Puesto",
                                     "Empleados.Area_Trabajo",
                                     "Proveedores_Productos.Clav_Prod_Prov",
                                     "Presentaciones.Unidad",
                                     "Presentaciones.Codigo_Barras",
                                     "Presentaciones.Vender",
                                     "Presentaciones.Descripcion",
                                     "Caracteristicas.Clave",
                                     "Caracteristicas.Descripcion",
                                     "Tipo_Caracteristicas.Descripcion"};
        TestStore store({false, false});
        // One read serves the whole list, instead of a query for each column.
        const QHash<QString, int> widths = readColumnWidths(store.connection());
        for (const QString& column : columns) {
            // replace changes the string it is called on, so it works on a copy and leaves the
            // dotted name for the message. "Grupos.Nombre" becomes "Grupos\x1fNombre".
            const QString key = QString(column).replace(QLatin1Char('.'), QLatin1Char('\x1f'));
            // value gives 0 for an absent key, so a misspelt column and one without a text width
            // both fail here, with the column named.
            QVERIFY2(widths.value(key) > 0, qPrintable(column));
        }
        // The catalogue tables of the verification cut names to these widths.
        QCOMPARE(widths.value(QStringLiteral("Grupos\x1fNombre")), 60);
        // The letter after \x1f matters in such literals: a hex escape takes in all the hex digits
        // that follow. N and M end it, but "\x1fClave" would be read as the single character 0x1fC
        // followed by "lave".
        QCOMPARE(widths.value(QStringLiteral("Divisiones\x1fNombre")), 30);
        QCOMPARE(widths.value(QStringLiteral("Marcas\x1fMarca")), 20);
        QCOMPARE(widths.value(QStringLiteral("Zonas\x1fNombre")), 20);
    }

    void triggersAreFoundByExactName_data()
    {
        // Whether the trigger is created and whether it should be found are separate columns, as a
        // trigger that exists may be asked for under a name that must not match.
        QTest::addColumn<bool>("withTrigger");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("found");
        QTest::newRow("present") << true << QStringLiteral("INSERTGRUPEXIS_AU") << true;
        QTest::newRow("absent") << false << QStringLiteral("INSERTGRUPEXIS_AU") << false;
        // The store keeps an unquoted name in upper case, and the lookup does not fold the name it
        // is given.
        QTest::newRow("other case") << true << QStringLiteral("insertgrupexis_au") << false;
        QTest::newRow("prefix only") << true << QStringLiteral("INSERTGRUPEXIS") << false;
        // SQL's = ignores trailing blanks, so a plain comparison would find this name; the lookup
        // has to refuse it.
        QTest::newRow("asked with a blank")
            << true << QStringLiteral("INSERTGRUPEXIS_AU ") << false;
        // PRODUCTOS_BI is there without the flag, which shows that the flag governs only the other
        // trigger.
        QTest::newRow("key trigger") << false << QStringLiteral("PRODUCTOS_BI") << true;
    }
    void triggersAreFoundByExactName()
    {
        QFETCH(bool, withTrigger);
        QFETCH(QString, asked);
        QFETCH(bool, found);
        TestStore store({false, withTrigger});
        QCOMPARE(EncuentraTrigger(asked, store.connection()), found);
    }

    // The lookup answers whether the trigger exists, not whether it fires: an inactive trigger
    // keeps its entry in the system tables.
    void anInactiveTriggerIsStillFound()
    {
        TestStore store({false, true});
        // Without quotes the engine folds the name to upper case, so this changes the same trigger
        // that the next line asks for.
        store.exec(QStringLiteral("alter trigger INSERTGRUPEXIS_AU inactive"));
        QVERIFY(EncuentraTrigger(QStringLiteral("INSERTGRUPEXIS_AU"), store.connection()));
    }
};

// Supplies a main without a GUI, so the test needs no display. The .moc include after it is
// required because a class with Q_OBJECT is defined in this .cpp.
QTEST_GUILESS_MAIN(SchemaLookupsTest)
#include "SchemaLookupsTest.moc"
