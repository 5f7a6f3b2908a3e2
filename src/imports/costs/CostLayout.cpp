#include "CostLayout.h"

#include "ImportSession.h"

namespace CostLayout {

QString sheetName()
{
    return QStringLiteral("Costos");
}

QString templateFile()
{
    return QStringLiteral("Plantilla_ActualizaCostos.xlsx");
}

QString priceHeader(const QString& priceList)
{
    return QStringLiteral("PRECIO ") + priceList;
}

QStringList headers(const ImportSession& session)
{
    QStringList out = {QStringLiteral("Producto"),     QStringLiteral("Clave_Producto"),
                       QStringLiteral("Descripcion"),  QStringLiteral("Grupo"),
                       QStringLiteral("Costo_Actual"), QStringLiteral("Iva"),
                       QStringLiteral("Ieps")};
    for (const PriceList& list : session.FDQPrecios)
        out.append(priceHeader(list.nombre));
    return out;
}

int columnCount(const ImportSession& session)
{
    return FixedCount + int(session.FDQPrecios.size());
}

void buildStaging(ImportSession& session)
{
    StagingTable& table = session.FDMActuCosto;
    const QString productos = QStringLiteral("Productos");
    table.clearFields();
    table.addField(QStringLiteral("Producto"), FieldType::Integer);
    table.addField(QStringLiteral("Clave_Producto"), FieldType::Text,
                   session.DaTamañoCampo(productos, QStringLiteral("Clave_Producto")));
    table.addField(QStringLiteral("Descripcion"), FieldType::Text,
                   session.DaTamañoCampo(productos, QStringLiteral("Descripcion")));
    table.addField(QStringLiteral("Grupo"), FieldType::Text,
                   session.DaTamañoCampo(QStringLiteral("Grupos"), QStringLiteral("Nombre")));
    table.addField(QStringLiteral("Costo"), FieldType::Float);
    table.addField(QStringLiteral("Iva"), FieldType::Integer);
    table.addField(QStringLiteral("Ieps"), FieldType::Float);
    for (const PriceList& list : session.FDQPrecios)
        table.addField(priceHeader(list.nombre), FieldType::Float);
    table.setIndexFieldName(QStringLiteral("Producto"));
}

} // namespace CostLayout
