/*
 * Answers which values a template column may offer. The yes/no pair is fixed; other sources are
 * looked up in a table of store columns, queried once and then served from memory. The result is
 * kept for the life of the object, so later changes in the store are not seen.
 */
#include "TemplateChoices.h"

#include "ImportSession.h"
#include "StoreStatement.h"

namespace {

struct StoreList
{
    ChoiceSource source;
    const char* table;
    const char* column;
};

constexpr StoreList storeLists[] = {
    {ChoiceSource::ProductTypes, "Productos_Tipos", "Nombre"},
    {ChoiceSource::ProductUses, "Productos_Usos", "Nombre"},
    {ChoiceSource::Units, "Unidades", "Unidad"},
    {ChoiceSource::Groups, "Grupos", "Nombre"},
    {ChoiceSource::Divisions, "Divisiones", "Nombre"},
    {ChoiceSource::Brands, "Marcas", "Marca"},
    {ChoiceSource::Locations, "Ubicaciones", "Ubicacion"},
    {ChoiceSource::Zones, "Zonas", "Nombre"},
    {ChoiceSource::Users, "Empleados", "Usuario"},
    {ChoiceSource::CharacteristicTypes, "Tipo_Caracteristicas", "Descripcion"},
};

} // namespace

QStringList TemplateChoices::values(ChoiceSource source)
{
    if (source == ChoiceSource::YesNo)
        return {QStringLiteral("S"), QStringLiteral("N")};
    const auto found = m_read.constFind(int(source));
    // Testing for the entry rather than for a non-empty list means a source that offered nothing
    // is not asked again either.
    if (found != m_read.cend())
        return *found;

    QStringList values;
    for (const StoreList& list : storeLists) {
        if (list.source != source)
            continue;
        const QString table = QString::fromLatin1(list.table);
        const QString column = QString::fromLatin1(list.column);
        // Asked of the schema first, so a missing table is no error.
        if (m_session.DaTamañoCampo(table, column) == 0)
            break;
        // Table and column names cannot be bound as parameters, so they are quoted into the text.
        // If the query throws, nothing is remembered and the next call tries again.
        StoreStatement select(m_session.FDCConexion,
                              QStringLiteral("select distinct a.%1 from %2 a order by 1")
                                  .arg(quoteIdentifier(column), quoteIdentifier(table)));
        select.exec();
        while (select.next())
            values.append(select.text(0));
        break;
    }
    m_read.insert(int(source), values);
    return values;
}
