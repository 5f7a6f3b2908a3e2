#include "CostSaver.h"

#include "ControlsDisabled.h"
#include "CostLayout.h"
#include "ImportJournal.h"
#include "ImportSession.h"
#include "ImportStore.h"
#include "Messages.h"
#include "ProductLookups.h"
#include "RecordBatch.h"
#include "RecordGroups.h"
#include "Rejections.h"
#include "StoreStatement.h"

#include <cmath>

using namespace CostLayout;

namespace {

const QString module = QStringLiteral("FUPrincipal");
const QString procedure = QStringLiteral("ActualizaCostos");

// "prefix + description + ERROR: class--message", as each refused update is logged.
auto refusal(const char* prefix, const QString& description)
{
    return [=](const StoreError& e) -> QString {
        return QString::fromLatin1(prefix) + description + QStringLiteral(" ERROR: ") +
               e.className() + QStringLiteral("--") + e.message();
    };
}

} // namespace

// Prepared once per save.
struct CostSaver::Statements
{
    explicit Statements(StoreConnection& connection)
        : lookups(connection),
          // At most two: one is the product, two say the description is not enough to tell.
          products(connection, QStringLiteral(R"(select first 2 a."Producto" from "Productos" a )"
                                              R"(where a."Descripcion" = :pDescripcion)")),
          cost(connection, QStringLiteral(R"(update "Costos" c set c."Costo_Actual" = :pCosto, )"
                                          R"(c."Iva" = :pIva, c."Ieps" = :pIeps )"
                                          R"(where c."Producto" = :pProducto)")),
          price(connection,
                QStringLiteral(R"(update "Costo_Precio" cp set cp."Precio_Venta" = :pPrecioV, )"
                               R"(cp."Factor_utilidad" = :pUtilidad )"
                               R"(where cp."Precio" = :pPrecio and cp."Costo" = :pCosto)")),
          // The values the updates replace, for the import's journal.
          costsBefore(connection, QStringLiteral(R"(select c."Costo", c."Costo_Actual", c."Iva", )"
                                                 R"(c."Ieps" from "Costos" c )"
                                                 R"(where c."Producto" = :pProducto)")),
          pricesBefore(connection,
                       QStringLiteral(R"(select cp."Partida", cp."Precio", cp."Precio_Venta", )"
                                      R"(cp."Factor_utilidad" from "Costo_Precio" cp )"
                                      R"(where cp."Costo" = :pCosto)")),
          journal(connection.journal())
    {
    }

    ProductLookups lookups;
    StoreStatement products;
    StoreStatement cost;
    StoreStatement price;
    StoreStatement costsBefore;
    StoreStatement pricesBefore;
    ImportJournal& journal;
};

namespace {

// The rows a select of key and values read: each its values.
QList<std::pair<int, QVariantList>> readBefore(StoreStatement& select, bool wanted)
{
    QList<std::pair<int, QVariantList>> rows;
    if (!wanted)
        return rows;
    select.exec();
    while (select.next()) {
        QVariantList values;
        for (int column = 1; column < select.columnCount(); ++column)
            values << select.value(column);
        rows.append({select.value(0).toInt(), values});
    }
    return rows;
}

} // namespace

double CostSaver::CalculaUtilidad(double Costo, double precio, double ieps, int iva, int tipoMargen)
{
    const double t1 = Costo + Costo * (iva / 100.0);
    const double taxedCost = t1 + t1 * (ieps / 100.0);
    const double difference = precio - taxedCost;
    // Floating-point division does not fail by itself: a zero divisor is answered here.
    double factor = 0;
    if (tipoMargen == 1) {
        if (precio != 0)
            factor = difference / precio * 100.0;
    } else if (taxedCost != 0) {
        factor = difference * 100.0 / taxedCost;
    }
    return std::isfinite(factor) ? factor : 0.0;
}

SaveOutcome CostSaver::ActualizaCostos()
{
    StagingTable& staged = m_session.FDMActuCosto;
    SaveOutcome outcome;
    staged.first();
    if (staged.isEmpty()) {
        MSG_Simple(QStringLiteral("No hay informacion para actualizar."), 1);
        outcome.nothingStaged = true;
        return outcome;
    }

    ControlsDisabled controlsOff(staged);
    Statements statements(m_session.FDCConexion);
    if (m_session.FDCConexion.recordBatches()) {
        saveBatched(statements, outcome);
        return outcome;
    }
    RecordGroups groups(m_session.FDCConexion);
    const int total = staged.rowCount();
    int done = 0;
    while (!staged.eof()) {
        if (groups.stopRequested())
            break;
        processPendingEvents();
        if (staged.eof())
            break;
        reportProgress(done++, total);
        const StagingTable::RowId id = staged.rowId();
        if (updateCurrent(statements, outcome))
            groups.endRecord([&staged, id] { staged.deleteRowById(id); });
        else
            groups.undoRecord();
        // The row is still current unless its group committed at once and removed it.
        if (!staged.eof() && staged.rowId() == id)
            staged.next();
    }
    groups.finish();
    reportProgress(0, 0);
    staged.first();
    return outcome;
}

namespace {

// A row's updates as a record of a RecordBatch: the product found by the store as
// updateCurrent finds it, STATUS 1 (no product), 2 (several) or 3 (no cost row) when it changes
// nothing, else its cost row and, per list with a price (HAYk), its price row updated.
RecordBatch::Shape costShape(int lists)
{
    const QString number = QStringLiteral("DOUBLE PRECISION");
    RecordBatch::Shape shape;
    for (int k = 0; k < lists; ++k)
        shape.shared.append({QStringLiteral("LISTA%1").arg(k), QStringLiteral("INTEGER")});
    shape.inputs = {{QStringLiteral("DESCR"), RecordBatch::columnType("Productos", "Descripcion")},
                    {QStringLiteral("COSTO"), number},
                    {QStringLiteral("IVA"), number},
                    {QStringLiteral("IEPS"), number}};
    for (int k = 0; k < lists; ++k) {
        shape.inputs.append({QStringLiteral("HAY%1").arg(k), QStringLiteral("SMALLINT")});
        shape.inputs.append({QStringLiteral("PRECIO%1").arg(k), number});
        shape.inputs.append({QStringLiteral("UTIL%1").arg(k), number});
    }
    // The product and cost row updated, for what the caller keeps of each record, and the
    // values the updates replace, for the import's journal: the cost row's (CA, CI, CE) and,
    // per list, its price row's key and values (PARTk, PVk, FUk).
    const auto columnOf = [](const char* table, const char* name) {
        return QStringLiteral("TYPE OF COLUMN \"%1\".\"%2\"")
            .arg(QLatin1String(table), QLatin1String(name));
    };
    shape.outputs = {{QStringLiteral("STATUS"), QStringLiteral("SMALLINT")},
                     {QStringLiteral("PRODUCTO"), QStringLiteral("INTEGER")},
                     {QStringLiteral("CLAVECOSTO"), QStringLiteral("INTEGER")},
                     {QStringLiteral("CA"), columnOf("Costos", "Costo_Actual")},
                     {QStringLiteral("CI"), columnOf("Costos", "Iva")},
                     {QStringLiteral("CE"), columnOf("Costos", "Ieps")}};
    for (int k = 0; k < lists; ++k) {
        shape.outputs.append({QStringLiteral("PART%1").arg(k), QStringLiteral("INTEGER")});
        shape.outputs.append(
            {QStringLiteral("PV%1").arg(k), columnOf("Costo_Precio", "Precio_Venta")});
        shape.outputs.append(
            {QStringLiteral("FU%1").arg(k), columnOf("Costo_Precio", "Factor_utilidad")});
    }
    shape.locals = QStringLiteral("DECLARE N INTEGER;\nDECLARE P INTEGER;\nDECLARE C INTEGER;");
    // A product with several cost rows, or a list with several price rows, is refused here and
    // saved alone, which journals every row it updates.
    QString body = QStringLiteral(R"({STATUS} = 0; {CA} = NULL; {CI} = NULL; {CE} = NULL;
SELECT COUNT(*), MAX(x."Producto") FROM (SELECT FIRST 2 a."Producto" FROM "Productos" a
  WHERE a."Descripcion" = :{DESCR}) x INTO N, P;
IF (N = 0) THEN {STATUS} = 1;
ELSE IF (N > 1) THEN {STATUS} = 2;
ELSE BEGIN
  C = COALESCE((SELECT FIRST 1 c."Costo" FROM "Costos" c WHERE c."Producto" = :P), 0);
  {PRODUCTO} = P;
  {CLAVECOSTO} = C;
  IF (C <= 0) THEN {STATUS} = 3;
  ELSE BEGIN
    IF ((SELECT COUNT(*) FROM "Costos" c WHERE c."Producto" = :P) > 1) THEN {refuse}
    SELECT c."Costo_Actual", c."Iva", c."Ieps" FROM "Costos" c WHERE c."Producto" = :P
      INTO {CA}, {CI}, {CE};
    UPDATE "Costos" c SET c."Costo_Actual" = :{COSTO}, c."Iva" = :{IVA}, c."Ieps" = :{IEPS}
      WHERE c."Producto" = :P;
)");
    for (int k = 0; k < lists; ++k)
        body += QStringLiteral(R"(    {PART%1} = NULL; {PV%1} = NULL; {FU%1} = NULL;
    IF ({HAY%1} = 1) THEN BEGIN
      IF ((SELECT COUNT(*) FROM "Costo_Precio" cp WHERE cp."Precio" = :{LISTA%1}
          AND cp."Costo" = :C) > 1) THEN {refuse}
      SELECT cp."Partida", cp."Precio_Venta", cp."Factor_utilidad" FROM "Costo_Precio" cp
        WHERE cp."Precio" = :{LISTA%1} AND cp."Costo" = :C INTO {PART%1}, {PV%1}, {FU%1};
      UPDATE "Costo_Precio" cp SET cp."Precio_Venta" = :{PRECIO%1},
        cp."Factor_utilidad" = :{UTIL%1} WHERE cp."Precio" = :{LISTA%1} AND cp."Costo" = :C;
    END
)")
                    .arg(k);
    shape.body = body + QStringLiteral("  END\nEND\n");
    return shape;
}

} // namespace

void CostSaver::saveBatched(Statements& statements, SaveOutcome& outcome)
{
    // Across a network each statement costs a round trip: the rows go many to a statement,
    // and one the batch did not take goes alone the usual way for the engine's own message.
    StagingTable& staged = m_session.FDMActuCosto;
    const QList<PriceList>& lists = m_session.FDQPrecios;
    RecordBatch batch(m_session.FDCConexion, costShape(int(lists.size())));
    QList<QVariant> shared;
    for (const PriceList& list : lists)
        shared << list.precio;
    batch.setShared(shared);
    const auto values = [&] {
        const double costo = staged.number(Costo);
        const int iva = staged.integer(Iva);
        const double ieps = staged.number(Ieps);
        QList<QVariant> values{staged.text(Descripcion), costo, double(iva), ieps};
        for (int k = 0; k < lists.size(); ++k) {
            const double price = staged.number(priceField(k));
            const bool given = !std::isnan(price);
            values << int(given) << (given ? price : 0.0)
                   << (given ? CalculaUtilidad(costo, price, ieps, iva, m_session.iTipoMargen)
                             : 0.0);
        }
        return values;
    };
    const auto taken = [&](int k) {
        static const char* const skipped[] = {
            nullptr, "No existe el producto con la descripcion: ",
            "Hay varios productos con la descripcion: ", "El producto no tiene costo: "};
        const int status = batch.output(k, 0).toInt();
        if (status <= 0 || status > 3) {
            journalBatched(batch, k, statements.journal);
            return ImportStore::RowOutcome::Saved;
        }
        m_rejections.logCurrent(staged, ImportStep::Guardar,
                                QString::fromLatin1(skipped[status]) + staged.text(Descripcion),
                                module, procedure);
        return ImportStore::RowOutcome::Refused;
    };
    const ImportStore::BatchedRows batched{batch, values, taken, {}};
    SaveOutcome alone;
    outcome.refused = ImportStore::saveStagedRows(
        m_session.FDCConexion, staged,
        [&] {
            return updateCurrent(statements, alone) ? ImportStore::RowOutcome::Saved
                                                    : ImportStore::RowOutcome::Refused;
        },
        &batched);
}

void CostSaver::journalBatched(const RecordBatch& batch, int k, ImportJournal& journal)
{
    if (!journal.isRecording())
        return;
    StagingTable& staged = m_session.FDMActuCosto;
    const double costo = staged.number(Costo);
    const int iva = staged.integer(Iva);
    const double ieps = staged.number(Ieps);
    journal.updated("Costos", {{"Costo", batch.output(k, 2).toInt()}},
                    {{"Costo_Actual", batch.output(k, 3), costo},
                     {"Iva", batch.output(k, 4), double(iva)},
                     {"Ieps", batch.output(k, 5), ieps}});
    const QList<PriceList>& lists = m_session.FDQPrecios;
    for (int l = 0; l < lists.size(); ++l) {
        const double price = staged.number(priceField(l));
        const QVariant partida = batch.output(k, 6 + 3 * l);
        if (std::isnan(price) || partida.isNull())
            continue;
        journal.updated("Costo_Precio", {{"Partida", partida.toInt()}},
                        {{"Precio_Venta", batch.output(k, 7 + 3 * l), price},
                         {"Factor_utilidad", batch.output(k, 8 + 3 * l),
                          CalculaUtilidad(costo, price, ieps, iva, m_session.iTipoMargen)}});
    }
}

void CostSaver::skipCurrent(const QString& text, SaveOutcome& outcome)
{
    m_rejections.logCurrent(m_session.FDMActuCosto, ImportStep::Guardar, text, module, procedure);
    ++outcome.refused;
}

bool CostSaver::updateCurrent(Statements& statements, SaveOutcome& outcome)
{
    StagingTable& staged = m_session.FDMActuCosto;
    const QString description = staged.text(Descripcion);

    // Products are matched by description; a row that names no product or several changes
    // nothing, so no other product takes its numbers.
    StoreStatement& products = statements.products;
    products.bind(QStringLiteral(":pDescripcion"), description).exec();
    int product = 0;
    int matches = 0;
    while (products.next()) {
        product = products.value(0).toInt();
        ++matches;
    }
    if (matches == 0) {
        skipCurrent(QStringLiteral("No existe el producto con la descripcion: ") + description,
                    outcome);
        return false;
    }
    if (matches > 1) {
        skipCurrent(QStringLiteral("Hay varios productos con la descripcion: ") + description,
                    outcome);
        return false;
    }
    // Without a cost row there is nothing to update, and a cost key 0 would reach other rows.
    const int costKey = statements.lookups.DaIdCosto(product);
    if (costKey <= 0) {
        skipCurrent(QStringLiteral("El producto no tiene costo: ") + description, outcome);
        return false;
    }

    const double costo = staged.number(Costo);
    const int iva = staged.integer(Iva);
    const double ieps = staged.number(Ieps);
    // The cost and the prices are one record: the first update the store refuses undoes the
    // others, so no price keeps a profit factor computed from a cost that was not stored.
    const auto refused = [&](const StoreStatement& statement) {
        m_rejections.addCurrent(staged, ImportStep::Guardar, statement.refusalText());
        ++outcome.refused;
        return false;
    };
    ImportJournal& journal = statements.journal;
    const auto costsBefore = readBefore(
        statements.costsBefore.bind(QStringLiteral(":pProducto"), product), journal.isRecording());
    const auto pricesBefore = readBefore(
        statements.pricesBefore.bind(QStringLiteral(":pCosto"), costKey), journal.isRecording());
    statements.cost.bind(QStringLiteral(":pCosto"), costo)
        .bind(QStringLiteral(":pIva"), double(iva))
        .bind(QStringLiteral(":pIeps"), ieps)
        .bind(QStringLiteral(":pProducto"), product);
    if (!statements.cost.execCommitted(
            refusal("Error al actualizar el costo del producto: ", description), module, procedure))
        return refused(statements.cost);
    for (const auto& [key, before] : costsBefore)
        journal.updated("Costos", {{"Costo", key}},
                        {{"Costo_Actual", before[0], costo},
                         {"Iva", before[1], double(iva)},
                         {"Ieps", before[2], ieps}});

    const QList<PriceList>& lists = m_session.FDQPrecios;
    for (int k = 0; k < lists.size(); ++k) {
        const double price = staged.number(priceField(k));
        if (std::isnan(price))
            continue; // an empty cell: this list's price stays as it is
        const double factor = CalculaUtilidad(costo, price, ieps, iva, m_session.iTipoMargen);
        statements.price.bind(QStringLiteral(":pPrecioV"), price)
            .bind(QStringLiteral(":pUtilidad"), factor)
            .bind(QStringLiteral(":pPrecio"), lists.at(k).precio)
            .bind(QStringLiteral(":pCosto"), costKey);
        if (!statements.price.execCommitted(
                refusal("Error al actualizar el precio y la utilidad del producto: ", description),
                module, procedure))
            return refused(statements.price);
        for (const auto& [key, before] : pricesBefore) {
            if (before[0].toInt() == lists.at(k).precio)
                journal.updated(
                    "Costo_Precio", {{"Partida", key}},
                    {{"Precio_Venta", before[1], price}, {"Factor_utilidad", before[2], factor}});
        }
    }
    return true;
}
