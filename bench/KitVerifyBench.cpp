// Times Verificar of the kits and supplier-product tabs for 50,000 staged rows on a demo store
// grown to 200,000 more products, 100,000 compositions (1,000 kits of 100 components) and
// 100,000 links (1,000 suppliers of 100 products). Half the staged rows repeat a stored pair
// and go, 1% name a product the store lacks, the rest are new.
// Usage: bench_kit_verify [staged] [stored]   (defaults 50000 200000)

#include "BenchStore.h"
#include "BenchTiming.h"
#include "ImportSession.h"
#include "Importer.h"
#include "Messages.h"
#include "StagingTable.h"
#include "StoreStatement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Product key 1000 + n is "PRODUCTO EN TIENDA n".
QString product(int n)
{
    return QStringLiteral("PRODUCTO EN TIENDA %1").arg(n);
}

void stage(StagingTable& table, const QStringList& texts)
{
    table.append();
    for (int field = 0; field < texts.size(); ++field)
        table.setText(field, texts[field]);
    table.post();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int staged = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50'000;
    const int stored = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 200'000;
    const int pairs = stored / 2;
    StderrOperator quiet;
    setOperator(&quiet);

    BenchStore store;

    ImportSession session;
    if (!session.FormCreate())
        return 1;
    StoreConnection& connection = session.FDCConexion;
    QElapsedTimer timer;
    timer.start();
    execAndCommit(connection,
                  QStringLiteral("insert into \"Productos\" (\"Producto\", \"Clave_Producto\", "
                                 "\"Descripcion\", \"Medida\") select 1000 + n.i, 'S' || n.i, "
                                 "'PRODUCTO EN TIENDA ' || n.i, 'PZA' from ") +
                      numbers(stored));
    // Composition and link j (from 0): owner 1 + j / 100, member pairs + 1 + j.
    execAndCommit(connection,
                  QStringLiteral("insert into \"Kits\" (\"Kit\", \"Producto\", \"Cantidad\", "
                                 "\"Unidad\") select 1001 + (n.i - 1) / 100, %1 + n.i, 1, "
                                 "'PZA' from ")
                          .arg(1000 + pairs) +
                      numbers(pairs));
    execAndCommit(connection, QStringLiteral("insert into \"Proveedores\" (\"Proveedor\", "
                                             "\"Razon_Social\", \"Status\") select 1000 + n.i, "
                                             "'PROVEEDOR ' || n.i, 1 from ") +
                                  numbers(pairs / 100));
    execAndCommit(connection,
                  QStringLiteral("insert into \"Proveedores_Productos\" (\"Proveedor\", "
                                 "\"Producto\") select 1001 + (n.i - 1) / 100, %1 + n.i from ")
                          .arg(1000 + pairs) +
                      numbers(pairs));
    std::printf("store grown to %d more products, %d compositions and %d links in %.1f s\n", stored,
                pairs, pairs, timer.elapsed() / 1000.0);

    // Staged row i: even rows repeat stored pair i / 2, one in a hundred names a missing
    // product, the rest pair a new owner with a stored product.
    const auto row = [&](int i, const QString& owner, const QString& newOwner) {
        const int j = i / 2 % pairs;
        if (i % 100 == 1)
            return QStringList{newOwner, QStringLiteral("NO EXISTE %1").arg(i)};
        if (i % 2 == 0)
            return QStringList{owner.arg(1 + j / 100), product(pairs + 1 + j)};
        return QStringList{newOwner, product(1 + i % stored)};
    };

    struct Kind
    {
        const char* name;
        QString owner;    // %1: the owner's number
        QString newOwner; // an owner with no stored pair among the new rows' products
    };
    const Kind kinds[] = {
        {"kits", QStringLiteral("PRODUCTO EN TIENDA %1"), product(stored)},
        {"proveedores-producto", QStringLiteral("PROVEEDOR %1"),
         QStringLiteral("PROVEEDOR %1").arg(pairs / 100)},
    };
    for (const Kind& kind : kinds) {
        Importer& importer = *session.importer(QString::fromLatin1(kind.name));
        StagingTable& table = importer.staging();
        table.emptyDataSet();
        for (int i = 0; i < staged; ++i)
            stage(table, row(i, kind.owner, kind.newOwner));
        const int before = table.rowCount();
        timer.restart();
        const double cpu = cpuMs(RUSAGE_SELF);
        importer.verify();
        std::printf("%s: Verificar of %d staged rows: %.2f s wall, %.2f s cpu, %d removed, %d "
                    "left\n",
                    kind.name, before, timer.elapsed() / 1000.0,
                    (cpuMs(RUSAGE_SELF) - cpu) / 1000.0, before - table.rowCount(),
                    table.rowCount());
    }
    return 0;
}
