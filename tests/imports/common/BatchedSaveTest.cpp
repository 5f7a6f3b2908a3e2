#include "CostLayout.h"
#include "PartyFixture.h"
#include "ProductFixture.h"
#include "ProductLayout.h"
#include "StoreStatement.h"

#include <QHash>
#include <QTest>
#include <algorithm>
#include <functional>
#include <limits>

using namespace ProductLayout;

// Records sent many to a statement store what the statement-by-statement save stores: the same
// rows in every table, the same log lines in the same order, the same rows left staged with the
// same reasons and the same boxes, with refused records in the middle of the batches. And they
// cost the engine a fraction of a round trip per record.
class BatchedSaveTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsStatementByStatement_data();
    void sameAsStatementByStatement();
    void roundTripsPerRecord_data();
    void roundTripsPerRecord();
};

namespace {

// What a step left behind, to compare between the two ways of saving.
struct Result
{
    QStringList tables;
    QStringList log;
    QStringList staged;
    QStringList messages;
};

// Keys the store's generators give: a record refused inside a batch uses up the keys its
// inserts drew before it is run again alone, so keys are compared by their order.
struct GeneratedKey
{
    const char* table;
    const char* column;
};
struct KeyColumn
{
    const char* column;
    int key; // index in the case's generated keys
};
struct TableColumns
{
    const char* table;
    std::vector<KeyColumn> keys;
};

QStringList rankedRows(StoreConnection& connection, const std::vector<GeneratedKey>& generated,
                       const std::vector<TableColumns>& tables)
{
    std::vector<QHash<QString, int>> ranks;
    for (const GeneratedKey& key : generated) {
        StoreStatement values(connection,
                              QStringLiteral("select distinct %1 from %2 order by 1")
                                  .arg(quoteIdentifier(key.column), quoteIdentifier(key.table)));
        QStringList seen;
        values.exec();
        while (values.next())
            seen << values.text(0);
        // Codes kept as text ("9", "10") count as numbers.
        std::sort(seen.begin(), seen.end(), [](const QString& a, const QString& b) {
            bool aNumber = false, bNumber = false;
            const qlonglong x = a.toLongLong(&aNumber), y = b.toLongLong(&bNumber);
            return aNumber && bNumber ? x < y : a < b;
        });
        QHash<QString, int> rank;
        for (const QString& value : std::as_const(seen))
            rank.insert(value, int(rank.size()));
        ranks.push_back(rank);
    }
    QStringList out;
    for (const TableColumns& table : tables) {
        StoreStatement columns(
            connection, QStringLiteral("select trim(rdb$field_name) from rdb$relation_fields "
                                       "where rdb$relation_name = :pTabla "
                                       "order by rdb$field_position"));
        columns.bind(":pTabla", QString::fromLatin1(table.table));
        QStringList names;
        columns.exec();
        while (columns.next())
            names << columns.text(0);
        StoreStatement rows(connection,
                            "select * from " + quoteIdentifier(QString::fromLatin1(table.table)));
        QStringList lines;
        rows.exec();
        while (rows.next()) {
            QStringList values;
            for (int c = 0; c < rows.columnCount(); ++c) {
                QString value = rows.text(c);
                for (const KeyColumn& key : table.keys) {
                    if (names.value(c) == QLatin1String(key.column))
                        value = QStringLiteral("#%1").arg(ranks[key.key].value(value, -1));
                }
                values << value;
            }
            lines << values.join('|');
        }
        lines.sort();
        out << QString::fromLatin1(table.table) << lines;
    }
    return out;
}

// Products: rows another program's trigger wrote first, then refusals of every kind in the
// middle: the product row, a cost, a price, a missing group, a text too long for its column, a
// key already taken by an earlier row of the same save, a value too large for a flag.
Result saveProducts(bool batched, const GroupLimits& limits)
{
    ProductFixture f;
    f.session.FDCConexion.setRecordBatches(batched);
    f.session.FDCConexion.setGroupLimits(limits);
    f.store.exec(R"(create trigger TEST_ALTA for "Productos" active after insert position 50 as
                    begin
                      if (new."Descripcion" starting 'AAA ') then begin
                        insert into "Existencias" ("Producto", "Almacen")
                          values (new."Producto", 2);
                        insert into "Costos" ("Producto") values (new."Producto");
                        insert into "Costo_Precio" ("Costo", "Precio")
                          select c."Costo", 2 from "Costos" c where c."Producto" = new."Producto";
                      end
                    end)");
    f.store.refuseRows("Productos", "Descripcion", "MALO");
    f.store.refuseRows("Costos", "Costo_Actual", "99.5");
    f.store.refuseRows("Costo_Precio", "Precio_Venta", "77");
    QStringList noCost = f.cells("K3", "SIN COSTO");
    noCost[Costo] = "99.5";
    QStringList badPrice = f.cells("K4", "PRECIO MALO");
    badPrice[FixedCount] = "77";
    QStringList noGroup = f.cells("K5", "SIN GRUPO");
    noGroup[Grupo] = "NO EXISTE";
    QStringList longBrand = f.cells("K6", "MARCA LARGA");
    longBrand[Marca] = QString(25, 'M');
    QStringList badFlag = f.cells("K8", "MOSTRAR MALO");
    badFlag[warehouseField(2, 1)] = "70000";
    QStringList tooLarge = f.cells("K9", "STOCK MALO");
    tooLarge[StockMax] = "1E16";
    // First in the save's order: its keys, which its log lines name, come before any refusal.
    f.stage(f.cells("K0", "AAA YA ESTABA"));
    f.stage(f.cells("K1", "BUENO 1"));
    f.stage(f.cells("K2", "MALO"));
    f.stage(noCost);
    f.stage(badPrice);
    f.stage(noGroup);
    f.stage(longBrand);
    f.stage(f.cells("K1", "CLAVE REPETIDA"));
    f.stage(badFlag);
    f.stage(tooLarge);
    for (int i = 10; i < 14; ++i)
        f.stage(f.cells(QStringLiteral("K%1").arg(i), QStringLiteral("BUENO %1").arg(i)));
    RecordingControls controls;
    ImportWorkflow workflow(f.importer(), controls);
    if (workflow.guardarClick() != HandlerResult::SucceededWithRefusals)
        qWarning("the save did not end with refusals");

    Result result;
    result.tables = rankedRows(f.store.connection(),
                               {{"Productos", "Producto"},
                                {"Presentaciones", "Presentacion"},
                                {"Costos", "Costo"},
                                {"Costo_Precio", "Partida"}},
                               {{"Productos", {{"Producto", 0}}},
                                {"Existencias", {{"Producto", 0}}},
                                {"Presentaciones", {{"Presentacion", 1}, {"Producto", 0}}},
                                {"Costos", {{"Costo", 2}, {"Producto", 0}}},
                                {"Costo_Precio", {{"Partida", 3}, {"Costo", 2}}},
                                {"Grupos", {}}});
    result.log = f.log().replaceInStrings(f.store.folder(), "<store>");
    StagingTable& staged = f.staged();
    for (int row = 0; row < staged.rowCount(); ++row)
        result.staged << staged.textAt(row, Descripcion) + " | " + staged.reasonAt(row);
    for (const RejectedRow& row : f.importer().rejections().rows())
        result.staged << QStringLiteral("%1 | %2").arg(row.sheetRow).arg(row.reason);
    result.messages = f.op.lines();
    return result;
}

// Verificar of products: groups, divisions, brands and locations created where missing (one
// refused), SAT codes checked.
Result verifyProducts(bool batched, const GroupLimits& limits)
{
    ProductFixture f;
    f.session.FDCConexion.setRecordBatches(batched);
    f.session.FDCConexion.setGroupLimits(limits);
    f.store.refuseRows("Grupos", "Nombre", "GRUPO MALO");
    f.store.refuseRows("Marcas", "Marca", "MARCA MALA");
    f.store.refuseRows("Ubicaciones", "Ubicacion", "UBIC MALA");
    f.store.exec(
        R"(insert into "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") values (90000, '50000000', 'X'))");
    const struct
    {
        const char* group;
        const char* division;
        const char* brand;
        const char* location;
        const char* sat;
    } rows[] = {{"ACEITES", "ABARROTES", "PATRONA", "S/U", "01010101"},
                {"GRUPO NUEVO 1", "DIVISION NUEVA", "MARCA NUEVA", "UBIC NUEVA", "99999999"},
                {"GRUPO MALO", "DIVISION NUEVA", "MARCA MALA", "UBIC MALA", "50000000"},
                {"GRUPO NUEVO 2", "ABARROTES", "PATRONA", "UBIC MALA", "01010101"},
                {"GRUPO NUEVO 1", "DIVISION 2", "MARCA 2", "UBIC 2", "99999999"},
                {"GRUPO NUEVO 3", "ABARROTES", "MARCA NUEVA", "S/U", "50000000"}};
    int n = 0;
    for (const auto& row : rows) {
        QStringList cells =
            f.cells(QStringLiteral("V%1").arg(n), QStringLiteral("VERIF %1").arg(n));
        ++n;
        cells[Grupo] = row.group;
        cells[Division] = row.division;
        cells[Marca] = row.brand;
        cells[Ubicacion] = row.location;
        cells[ClaveSAT] = row.sat;
        f.stage(cells);
    }
    RecordingControls controls;
    ImportWorkflow workflow(f.importer(), controls);
    workflow.verificarClick();

    Result result;
    result.tables = rankedRows(
        f.store.connection(), {{"Divisiones", "Division"}},
        {{"Grupos", {}}, {"Divisiones", {{"Division", 0}}}, {"Marcas", {}}, {"Ubicaciones", {}}});
    result.log = f.log().replaceInStrings(f.store.folder(), "<store>");
    StagingTable& staged = f.staged();
    for (int row = 0; row < staged.rowCount(); ++row)
        result.staged << staged.textAt(row, Descripcion) + " | " + staged.reasonAt(row);
    result.messages = f.op.lines();
    return result;
}

// A tab whose rows are staged from (field, value) pairs, refusals set up,
// Guardar, and what it left.
struct TabCase
{
    const char* kind;
    QStringList before;          // statements run on the store first
    QList<QStringList> refusals; // table, column, value
    QList<QList<QPair<QString, QString>>> rows;
    std::vector<GeneratedKey> generated;
    std::vector<TableColumns> tables;
    QString nameField;
};

// Appends rows of (field, value) pairs; a field given by its position stands for a column
// named after a price list.
void stageRows(StagingTable& table, const QList<QList<QPair<QString, QString>>>& rows)
{
    for (const auto& row : rows) {
        table.append();
        for (const auto& [field, value] : row) {
            bool byPosition = false;
            const int position = field.toInt(&byPosition);
            const int index = byPosition ? position : table.field(field);
            switch (table.fields().at(index).type) {
            case FieldType::Text:
                table.setText(index, value);
                break;
            case FieldType::Float:
                table.setNumber(index, value == "NAN" ? std::numeric_limits<double>::quiet_NaN()
                                                      : value.toDouble());
                break;
            case FieldType::Integer:
                table.setInteger(index, value.toInt());
                break;
            }
        }
        table.post();
    }
}

Result saveTab(const TabCase& c, bool batched, const GroupLimits& limits)
{
    PartyFixture f;
    f.session.FDCConexion.setRecordBatches(batched);
    f.session.FDCConexion.setGroupLimits(limits);
    for (const QString& sql : c.before)
        f.store.exec(sql);
    for (const QStringList& refusal : c.refusals)
        f.store.refuseRows(refusal[0], refusal[1], refusal[2]);
    Importer& importer = *f.session.importer(QString::fromLatin1(c.kind));
    StagingTable& table = importer.staging();
    stageRows(table, c.rows);
    RecordingControls controls;
    ImportWorkflow workflow(importer, controls);
    workflow.guardarClick();

    Result result;
    result.tables = rankedRows(f.store.connection(), c.generated, c.tables);
    result.log = ProductFixture::logOf(f.store).replaceInStrings(f.store.folder(), "<store>");
    for (int row = 0; row < table.rowCount(); ++row)
        result.staged << table.textAt(row, table.field(c.nameField)) + " | " + table.reasonAt(row);
    for (const RejectedRow& row : importer.rejections().rows())
        result.staged << QStringLiteral("%1 | %2").arg(row.sheetRow).arg(row.reason);
    result.messages = f.op.lines();
    return result;
}

using Row = QList<QPair<QString, QString>>;

Row client(const QString& name, const QString& zone = "OMX", const QString& limit = "100")
{
    return {{"Nombre", "N"},         {"Razon Social", name},  {"Agente", "OMX"},
            {"Zona", zone},          {"Limite Saldo", limit}, {"Plazo CxC", "15"},
            {"RFC", "XAXX010101000"}};
}

// Clients: one stored already, one saved twice in the file, a missing zone, no zone, a refused
// name, a limit too large for its column.
Result saveClients(bool batched, const GroupLimits& limits)
{
    const TabCase c{"clientes",
                    {R"(insert into "Clientes" ("Cliente", "Razon_Social") values (500, 'YA SA'))"},
                    {{"Clientes", "Razon_Social", "MALA SA"}},
                    {client("A SA"), client("B SA", "NO EXISTE"), client("C SA", ""),
                     client("MALA SA"), client("YA SA"), client("A SA"),
                     client("GRANDE SA", "OMX", "1E20"), client(""), client("D SA"),
                     client("E SA")},
                    {{"Clientes", "Cliente"}, {"Clientes", "ClavClie"}},
                    {{"Clientes", {{"Cliente", 0}, {"ClavClie", 1}}}, {"Zonas", {}}},
                    "Razon Social"};
    return saveTab(c, batched, limits);
}

Row supplier(const QString& name, const QString& rfc)
{
    return {{"Nombre", "N"}, {"RazonSocial", name}, {"RFC", rfc}, {"Plazo", "30"}};
}

// Suppliers: stored already by name and by RFC, repeated in the file, a refused name, an RFC
// too long for its column.
Result saveSuppliers(bool batched, const GroupLimits& limits)
{
    const TabCase c{"proveedores",
                    {R"(insert into "Proveedores" ("Proveedor", "Razon_Social", "RFC")
              values (900, 'YA SA', 'YYY010101000'))"},
                    {{"Proveedores", "Razon_Social", "MALO SA"}},
                    {supplier("A SA", "AAA010101000"), supplier("YA SA", "ZZZ010101000"),
                     supplier("OTRO SA", "YYY010101000"), supplier("MALO SA", "MMM010101000"),
                     supplier("A SA", "BBB010101000"), supplier("LARGO SA", "LLL0101010000000"),
                     supplier("", ""), supplier("B SA", "")},
                    {},
                    {{"Proveedores", {}}},
                    "RazonSocial"};
    return saveTab(c, batched, limits);
}

Row employee(const QString& user, const QString& age = "30")
{
    return {{"Nombre", "N"}, {"Usuario", user}, {"Password", "x"}, {"Edad", age}};
}

// Employees: a refused login, a login already taken (stored and earlier in the file), an age
// too large for its column.
Result saveEmployees(bool batched, const GroupLimits& limits)
{
    const TabCase c{"empleados",
                    {},
                    {{"Empleados", "Usuario", "MALO"}},
                    {employee("ANA"), employee("MALO"), employee("OMX"), employee("LUIS"),
                     employee("ANA"), employee("VIEJO", "99999"), employee("EVA")},
                    {},
                    {{"Empleados", {}}},
                    "Usuario"};
    return saveTab(c, batched, limits);
}

Row cost(const QString& description, const QString& amount = "20", const QString& firstPrice = "30")
{
    return {{"Descripcion", description},
            {"Costo", amount},
            {"Iva", "16"},
            {"Ieps", "0"},
            {QString::number(CostLayout::priceField(0)), firstPrice},
            {QString::number(CostLayout::priceField(1)), "28"}};
}

// The cost update: no product, several, one without a cost row, a refused cost, a refused
// price, a price left empty.
Result updateCosts(bool batched, const GroupLimits& limits)
{
    const TabCase c{"costos",
                    {R"(insert into "Productos" ("Producto", "Clave_Producto", "Descripcion")
              values (9001, 'SC', 'SIN COSTO'))",
                     R"(insert into "Productos" ("Producto", "Clave_Producto", "Descripcion")
              values (9002, 'D1', 'DOBLE'))",
                     R"(insert into "Productos" ("Producto", "Clave_Producto", "Descripcion")
              values (9003, 'D2', 'DOBLE'))"},
                    {{"Costos", "Costo_Actual", "99.5"}, {"Costo_Precio", "Precio_Venta", "77"}},
                    {cost("REFRESCO COLA 600 ML"), cost("NO EXISTE"), cost("SIN COSTO"),
                     cost("DOBLE"), cost("ACEITE DE CANOLA 1 LT", "99.5"),
                     cost("LECHE ENTERA 1 LT", "12", "77"), cost("QUESO FRESCO", "40", "NAN"),
                     cost("AZÚCAR DE CAÑA 1 KG", "18")},
                    {},
                    {{"Costos", {}}, {"Costo_Precio", {}}},
                    "Descripcion"};
    return saveTab(c, batched, limits);
}

Row presentation(const QString& code, const QString& unit, const QString& barCode,
                 const QString& factor = "12")
{
    return {{"Producto", code},        {"Unidad", unit}, {"Factor", factor},
            {"CodigoBarras", barCode}, {"Vender", "S"},  {"Descripcion", "CAJA"}};
}

// Presentations: an unknown product, one stored already, one repeated in the file, a refused
// one, a factor too large for its column.
Result savePresentations(bool batched, const GroupLimits& limits)
{
    const TabCase c{"presentaciones",
                    {},
                    {{"Presentaciones", "Codigo_Barras", "MALO"}},
                    {presentation("REF600", "CAJA", "111"), presentation("NOEXISTE", "CAJA", "1"),
                     presentation("REF600", "PZA", "7501055300120"),
                     presentation("ACE1L", "CAJA", "MALO"), presentation("REF600", "CAJA", "111"),
                     presentation("AZU1K", "BULTO", "222", "1E20"),
                     presentation("LECHE1L", "CAJA", "333")},
                    {{"Presentaciones", "Presentacion"}},
                    {{"Presentaciones", {{"Presentacion", 0}}}},
                    "Producto"};
    return saveTab(c, batched, limits);
}

Row link(const QString& supplier, const QString& product, const QString& discount = "10")
{
    return {
        {"Proveedor", supplier}, {"Producto", product}, {"Clave", "C1"}, {"Descuento", discount}};
}

// Supplier links: an unknown supplier, an unknown product, both, a link repeated in the file,
// a refused one, a discount too large for its column.
Result saveLinks(bool batched, const GroupLimits& limits)
{
    const QString supplier = "DISTRIBUIDORES PEREZ";
    const TabCase c{"proveedores-producto",
                    {},
                    {{"Proveedores_Productos", "Clav_Prod_Prov", "MALA"}},
                    {link(supplier, "REFRESCO COLA 600 ML"),
                     link("NADIE", "QUESO FRESCO"),
                     link(supplier, "NADA"),
                     link("NADIE", "NADA"),
                     link(supplier, "REFRESCO COLA 600 ML"),
                     {{"Proveedor", supplier}, {"Producto", "QUESO FRESCO"}, {"Clave", "MALA"}},
                     link(supplier, "LECHE ENTERA 1 LT", "1E20"),
                     link(supplier, "AZÚCAR DE CAÑA 1 KG")},
                    {},
                    {{"Proveedores_Productos", {}}},
                    "Producto"};
    return saveTab(c, batched, limits);
}

Row kitRow(const QString& kit, const QString& product, const QString& quantity = "2")
{
    return {{"Kit-Receta", kit}, {"Producto", product}, {"Cantidad", quantity}};
}

// Kits: an unknown product and kit, a composition stored already and one repeated in the file,
// a refused one, a quantity too large for its column; priced components and one without price.
Result saveKits(bool batched, const GroupLimits& limits)
{
    const QString kit = "QUESO FRESCO";
    const TabCase c{"kits",
                    {},
                    {{"Kits", "Cantidad", "7"}},
                    {kitRow(kit, "REFRESCO COLA 600 ML", "1.5"), kitRow(kit, "NADA"),
                     kitRow("NINGUNO", "LECHE ENTERA 1 LT"),
                     kitRow("DESPENSA BÁSICA", "ACEITE DE CANOLA 1 LT"),
                     kitRow(kit, "REFRESCO COLA 600 ML"), kitRow(kit, "AZÚCAR DE CAÑA 1 KG", "7"),
                     kitRow(kit, "LECHE ENTERA 1 LT", "1E20"),
                     kitRow(kit, "ACEITE DE CANOLA 1 LT", "3.3"), kitRow(kit, "SIN PRECIO")},
                    {},
                    {{"Kits", {}}},
                    "Producto"};
    return saveTab(c, batched, limits);
}

Row characteristic(const QString& key, const QString& group)
{
    return {{"Clave_Caracteristica", key},
            {"Grupo", group},
            {"Descripcion", key + " DESC"},
            {"Tipo_Caracteristica", "COLOR"}};
}

// Characteristic links: an unknown characteristic, an unknown group, a link stored already and
// one repeated in the file, a refused one.
Result saveCharacteristics(bool batched, const GroupLimits& limits)
{
    const TabCase c{"caracteristicas",
                    {R"(insert into "Caracteristicas_Grupo" ("Caracteristica", "Grupo")
                          values (2, 1))"},
                    {{"Caracteristicas_Grupo", "Grupo", "2"}},
                    {characteristic("ROJ", "ACEITES"), characteristic("NADA", "ACEITES"),
                     characteristic("ROJ", "NINGUNO"), characteristic("BT", "ACEITES"),
                     characteristic("ROJ", "ACEITES"), characteristic("BT", "REFRESCOS")},
                    {},
                    {{"Caracteristicas_Grupo", {}}},
                    "Clave_Caracteristica"};
    return saveTab(c, batched, limits);
}

using Scenario = Result (*)(bool batched, const GroupLimits& limits);

struct Case
{
    const char* name;
    Scenario run;
};

const Case kCases[] = {
    {"products Guardar", saveProducts},
    {"products Verificar", verifyProducts},
    {"clients Guardar", saveClients},
    {"suppliers Guardar", saveSuppliers},
    {"employees Guardar", saveEmployees},
    {"costs Guardar", updateCosts},
    {"presentations Guardar", savePresentations},
    {"supplier links Guardar", saveLinks},
    {"kits Guardar", saveKits},
    {"characteristics Guardar", saveCharacteristics},
};

} // namespace

void BatchedSaveTest::sameAsStatementByStatement_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("groupSize");
    for (int i = 0; i < int(std::size(kCases)); ++i) {
        QTest::addRow("%s", kCases[i].name) << i << GroupLimits{}.records;
        // Groups smaller than a batch end batches early.
        QTest::addRow("%s, groups of 3", kCases[i].name) << i << 3;
    }
}

void BatchedSaveTest::sameAsStatementByStatement()
{
    QFETCH(int, index);
    QFETCH(int, groupSize);
    const GroupLimits limits{groupSize, 3'600'000};
    const Result alone = kCases[index].run(false, limits);
    const Result batched = kCases[index].run(true, limits);
    QCOMPARE(batched.tables, alone.tables);
    QCOMPARE(batched.log, alone.log);
    QCOMPARE(batched.staged, alone.staged);
    QCOMPARE(batched.messages, alone.messages);
    // The fixture exercises what it means to: refusals logged.
    QVERIFY(!alone.log.filter("Error").isEmpty() || !alone.log.filter("error").isEmpty());
}

namespace {

// Round trips a step costs for n records, on a fresh fixture.

qint64 productSaveCost(int records)
{
    ProductFixture f;
    for (int i = 0; i < records; ++i)
        f.stage(f.cells(QStringLiteral("R%1").arg(i), QStringLiteral("PRODUCTO %1").arg(i)));
    RecordingControls controls;
    ImportWorkflow workflow(f.importer(), controls);
    const qint64 before = f.session.FDCConexion.roundTrips();
    workflow.guardarClick();
    return f.session.FDCConexion.roundTrips() - before;
}

qint64 productVerifyCost(int records)
{
    ProductFixture f;
    for (int i = 0; i < records; ++i) {
        QStringList cells =
            f.cells(QStringLiteral("R%1").arg(i), QStringLiteral("PRODUCTO %1").arg(i));
        cells[Grupo] = QStringLiteral("GRUPO %1").arg(i);
        cells[Division] = QStringLiteral("DIVISION %1").arg(i);
        cells[Marca] = QStringLiteral("MARCA %1").arg(i);
        cells[Ubicacion] = QStringLiteral("UBIC %1").arg(i);
        cells[ClaveSAT] = QStringLiteral("%1").arg(10000000 + i);
        f.stage(cells);
    }
    RecordingControls controls;
    ImportWorkflow workflow(f.importer(), controls);
    const qint64 before = f.session.FDCConexion.roundTrips();
    workflow.verificarClick();
    return f.session.FDCConexion.roundTrips() - before;
}

} // namespace

namespace {

// Round trips of Guardar on a tab for n rows made by row(i), after the statements before.
qint64 tabSaveCost(const char* kind, const QStringList& before, const std::function<Row(int)>& row,
                   int records)
{
    PartyFixture f;
    for (const QString& sql : before)
        f.store.exec(sql);
    Importer& importer = *f.session.importer(QString::fromLatin1(kind));
    StagingTable& table = importer.staging();
    QList<Row> rows;
    for (int i = 0; i < records; ++i)
        rows << row(i);
    stageRows(table, rows);
    RecordingControls controls;
    ImportWorkflow workflow(importer, controls);
    const qint64 start = f.session.FDCConexion.roundTrips();
    workflow.guardarClick();
    if (!table.isEmpty())
        qWarning("%s: %d rows not saved", kind, int(table.rowCount()));
    return f.session.FDCConexion.roundTrips() - start;
}

// Products "PROD i" and groups "G i" for the link tabs to name.
const QStringList kManyProducts{
    R"(insert into "Productos" ("Producto", "Clave_Producto", "Descripcion")
         with recursive n (i) as (select 1 from rdb$database union all
                                  select i + 1 from n where i < 300)
         select 10000 + i, 'P' || i, 'PROD ' || i from n)",
    R"(insert into "Grupos" ("Grupo", "Nombre", "Status", "Familia")
         with recursive n (i) as (select 1 from rdb$database union all
                                  select i + 1 from n where i < 300)
         select 1000 + i, 'G ' || i, 1, 1 from n)"};

QString numbered(const char* text, int i)
{
    return QString::fromLatin1(text).arg(i);
}

const std::function<qint64(int)> kCosts[] = {
    productSaveCost,
    productVerifyCost,
    [](int n) {
        return tabSaveCost(
            "clientes", {}, [](int i) { return client(numbered("CLIENTE %1", i)); }, n);
    },
    [](int n) {
        return tabSaveCost(
            "proveedores", {},
            [](int i) {
                return supplier(numbered("PROV %1", i),
                                QStringLiteral("R%1").arg(i, 12, 10, QChar('0')));
            },
            n);
    },
    [](int n) {
        return tabSaveCost(
            "empleados", {}, [](int i) { return employee(numbered("U%1", i)); }, n);
    },
    [](int n) {
        return tabSaveCost(
            "costos", {}, [](int) { return cost("REFRESCO COLA 600 ML"); }, n);
    },
    [](int n) {
        return tabSaveCost(
            "presentaciones", {},
            [](int i) { return presentation("REF600", numbered("U%1", i), numbered("B%1", i)); },
            n);
    },
    [](int n) {
        return tabSaveCost(
            "proveedores-producto", kManyProducts,
            [](int i) { return link("DISTRIBUIDORES PEREZ", numbered("PROD %1", i + 1)); }, n);
    },
    [](int n) {
        return tabSaveCost(
            "kits", kManyProducts,
            [](int i) { return kitRow("QUESO FRESCO", numbered("PROD %1", i + 1)); }, n);
    },
    [](int n) {
        return tabSaveCost(
            "caracteristicas", kManyProducts,
            [](int i) { return characteristic("ROJ", numbered("G %1", i + 1)); }, n);
    },
};
static_assert(std::size(kCosts) == std::size(kCases), "a cost for every case");

} // namespace

// What each further record costs, so the fixed cost of a step (its look-ups per run, its
// prepares) does not count: at most half a round trip.
void BatchedSaveTest::roundTripsPerRecord_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(kCases)); ++i)
        QTest::addRow("%s", kCases[i].name) << i;
}

void BatchedSaveTest::roundTripsPerRecord()
{
    QFETCH(int, index);
    const qint64 small = kCosts[index](40);
    const qint64 large = kCosts[index](240);
    QVERIFY2(
        2 * (large - small) <= 200,
        qPrintable(
            QStringLiteral("%1 round trips for 40 records, %2 for 240").arg(small).arg(large)));
}

QTEST_GUILESS_MAIN(BatchedSaveTest)
#include "BatchedSaveTest.moc"
