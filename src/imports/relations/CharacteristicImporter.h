#pragma once

#include "LayoutImporter.h"

#include <QHash>

// The "Caracteristicas" tab: characteristics of products (a key text, a description and a type)
// attached to product groups. Verificar creates the groups, types and characteristics the store
// lacks; Guardar links each characteristic to its group in Caracteristicas_Grupo.
class CharacteristicImporter : public LayoutImporter
{
public:
    explicit CharacteristicImporter(ImportSession& session);

    QString writeTemplate() override { return CreaPlantillaCaracteristicas(); }
    bool validateColumns(const QString& path) override
    {
        return ValidarColumnasCaracteristicas(path);
    }
    bool load(const QString& path) override { return CargarCaracteristicas(path); }
    void verify() override { ValidarCaracteristicas(); }
    SaveOutcome save() override { return BuscarCaracteristicas(); }

    QString CreaPlantillaCaracteristicas() { return writeLayoutTemplate(); }
    bool ValidarColumnasCaracteristicas(const QString& ruta) { return layoutMatches(ruta); }
    // Drops and logs rows whose four values repeat a staged row exactly.
    bool CargarCaracteristicas(const QString& ruta);
    // Creates every group, type and characteristic that the staged rows name and the store
    // lacks; a group takes the largest key plus one. Names left empty create nothing (logged);
    // a characteristic whose type does not exist is not created (logged). The staged rows are
    // not changed.
    void ValidarCaracteristicas();
    // Links each staged characteristic to its group. Rows whose group or characteristic does not
    // exist, or whose link the store (or an earlier row of the save) already holds, are skipped
    // and logged; they stay staged with refused ones.
    // A row whose group or characteristic Verificar could not create (refused, or an empty
    // name) is kept as rejected at Verificar with that reason, and Guardar's skip names it.
    SaveOutcome BuscarCaracteristicas();

private:
    // By sheet row: why the last Verificar could not create the row's characteristic or group.
    QHash<int, QString> m_verifyCauses;
};
