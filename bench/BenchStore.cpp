/*
 * Builds the throwaway store that benchmarks run on, with helpers to stage product rows, multiply
 * rows in SQL, run single statements and print message boxes. The constructor points AppFolder at
 * its temporary folder, creates the database there and writes the settings file that names it, so
 * a BenchStore has to exist before a session is opened on it. The folder is removed with the
 * object, which must therefore outlive any session or child process using it.
 */
#include "BenchStore.h"

#include "AppFolder.h"
#include "DemoStore.h"
#include "ProductLayout.h"
#include "StagingTable.h"
#include "StoreConnection.h"
#include "StoreStatement.h"

#include <QFile>
#include <cstdio>

BenchStore::BenchStore()
{
    AppFolder::setPath(m_folder.path());
    m_database = m_folder.filePath(QStringLiteral("tienda.fdb"));
    DemoStore::create(m_database, true, true);
    QFile ini(m_folder.filePath(QStringLiteral("zentaflo.ini")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[Base_Datos]\r\nRuta=" + QFile::encodeName(m_database) + "\r\n");
}

void stageProduct(StagingTable& table, const QString& key, const QString& description,
                  const QString& group, const QString& division, const QString& brand,
                  const QString& location, const QString& satCode)
{
    using namespace ProductLayout;
    table.append();
    table.setText(ClaveProducto, key);
    table.setText(Descripcion, description);
    table.setText(DescripcionLarga, description);
    table.setText(Grupo, group);
    table.setText(Medida, QStringLiteral("PZA"));
    table.setText(CodigoBarras, QString());
    table.setText(Ubicacion, location);
    table.setText(TipoProducto, QStringLiteral("INVENTARIO"));
    table.setText(Division, division);
    table.setText(Marca, brand);
    table.setText(MedidaCompra, QStringLiteral("PZA"));
    table.setNumber(Costo, 10.5);
    table.setNumber(IVA, 16);
    table.setNumber(StockMax, 10);
    table.setText(PermitirNegativos, QStringLiteral("S"));
    table.setText(UsoProducto, QStringLiteral("VENTA"));
    table.setText(ClaveSAT, satCode);
    // Fields past the fixed ones depend on the table, so their type picks the value: 1 for
    // integers, 15.5 for the rest.
    for (int field = FixedCount; field < table.fieldCount(); ++field) {
        if (table.fields().at(field).type == FieldType::Integer)
            table.setInteger(field, 1);
        else
            table.setNumber(field, 15.5);
    }
    table.post();
}

QString numbers(int count)
{
    QString digits = QStringLiteral("(select 0 as d from rdb$database");
    for (int d = 1; d <= 9; ++d)
        digits += QStringLiteral(" union all select %1 from rdb$database").arg(d);
    digits += QLatin1Char(')');
    // The six digits make every i from 0 to 999,999 once: 205 comes from a = 5, b = 0, c = 2 and
    // zeros elsewhere. The text ends inside its own where clause, so a further condition has to be
    // joined with "and". A count of 0 gives no rows.
    return QStringLiteral("(select a.d + 10 * b.d + 100 * c.d + 1000 * e.d + 10000 * f.d + "
                          "100000 * g.d as i from %1 a, %1 b, %1 c, %1 e, %1 f, %1 g) n "
                          "where n.i between 1 and %2")
        .arg(digits)
        .arg(count);
}

void execAndCommit(StoreConnection& connection, const QString& sql)
{
    StoreStatement statement(connection, sql);
    statement.exec();
    connection.commit();
}

int scalar(StoreConnection& connection, const char* sql)
{
    StoreStatement statement(connection, QString::fromLatin1(sql));
    return statement.lookupInt();
}

bool PrintingOperator::showMessage(const QString&, const QString& text, MessageIcon, bool)
{
    std::printf("  box: %s\n", qPrintable(text));
    // False whatever the question, so a run goes on without waiting for an answer.
    return false;
}
