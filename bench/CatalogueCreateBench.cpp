// Times Verificar of the products tab when it creates many catalogue entries: 5,000 staged
// products naming 2,000 new groups, divisions and brands (and one location), on an embedded
// store with forced writes on, three ways in the same run: with the default record groups,
// with groups of one created name (on a share of the names), and against a bare loop of the
// same inserts in a single transaction through the same client library.
// Usage: bench_catalogue_create [products] [names] [names with groups of one]
//        (defaults 5000 2000 300)

#include "BenchStore.h"
#include "ImportSession.h"
#include "Importer.h"
#include "Messages.h"
#include "RecordGroups.h"
#include "StoreStatement.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Stages products naming `names` new groups, divisions and brands tagged with `tag`.
void stage(StagingTable& table, const QString& tag, int products, int names)
{
    table.emptyDataSet();
    for (int i = 0; i < products; ++i) {
        const QString n = QString::number(i % names);
        stageProduct(
            table, tag + QStringLiteral("K%1").arg(i), tag + QStringLiteral(" PRODUCTO %1").arg(i),
            tag + QStringLiteral(" GRUPO ") + n, tag + QStringLiteral(" DIV ") + n,
            tag + QStringLiteral(" M") + n, QStringLiteral("S/U"), QStringLiteral("01010101"));
    }
}

double timeVerify(ImportSession& session, Importer& products, const QString& tag, int count,
                  int names)
{
    stage(session.FDMDatos, tag, count, names);
    products.setOption(false);
    QElapsedTimer timer;
    timer.start();
    products.verify();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5'000;
    const int names = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2'000;
    const int lone = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 300;
    StderrOperator quiet;
    setOperator(&quiet);

    BenchStore store;
    ImportSession session;
    if (!session.FormCreate())
        return 1;
    StoreConnection& connection = session.FDCConexion;
    Importer& products = *session.importer(QStringLiteral("productos"));

    connection.setGroupLimits(GroupLimits{});
    const double groupedMs = timeVerify(session, products, QStringLiteral("A"), count, names);
    connection.setGroupLimits(GroupLimits{1, 3'600'000});
    const double loneMs = timeVerify(session, products, QStringLiteral("B"), lone, lone);

    StoreStatement group(connection,
                         QStringLiteral(R"(insert into "Grupos" ("Grupo", "Nombre", "Status",
                             "Comision", "FechaUltimaModificacion", "FechaAlta", "Familia")
                             values (:pGrupo, :pNombre, 1, 0, :pFecha, :pFecha, 1))"));
    StoreStatement division(
        connection,
        QStringLiteral(R"(insert into "Divisiones" ("Nombre", "Status") values (:pNombre, 1))"));
    StoreStatement brand(
        connection,
        QStringLiteral(R"(insert into "Marcas" ("Posicion", "Marca") values (1, :pMarca))"));
    const QDate today = QDate::currentDate();
    QElapsedTimer timer;
    timer.start();
    {
        RecordGroups one(connection, GroupLimits{1 << 30, 1 << 30});
        for (int i = 0; i < names; ++i) {
            group.bind(QStringLiteral(":pGrupo"), 1'000'000 + i)
                .bind(QStringLiteral(":pNombre"), QStringLiteral("C GRUPO %1").arg(i))
                .bind(QStringLiteral(":pFecha"), today)
                .exec();
            division.bind(QStringLiteral(":pNombre"), QStringLiteral("C DIV %1").arg(i)).exec();
            brand.bind(QStringLiteral(":pMarca"), QStringLiteral("C M%1").arg(i)).exec();
        }
        one.finish();
    }
    const double bareMs = double(timer.nsecsElapsed()) / 1e6;

    const double groupedPer = groupedMs / names, lonePer = loneMs / lone;
    std::printf("Verificar, %d products naming %d new groups, divisions and brands, default "
                "groups: %.2f s\n",
                count, names, groupedMs / 1000.0);
    std::printf("Verificar, %d products naming %d new of each, groups of one name: %.2f s\n", lone,
                lone, loneMs / 1000.0);
    std::printf("bare, the same %d inserts in one transaction: %.2f s\n", 3 * names,
                bareMs / 1000.0);
    std::printf("default groups vs groups of one: %.1fx faster per name (target >= 20)\n",
                lonePer / groupedPer);
    std::printf("default groups / bare single transaction = %.2f (target <= 3)\n",
                groupedMs / bareMs);
    return 0;
}
