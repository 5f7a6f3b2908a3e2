#pragma once

#include "ImportSession.h"
#include "ImportWorkflow.h"
#include "ProductImporter.h"
#include "RecordingOperator.h"
#include "TestStore.h"

#include <QList>
#include <QString>
#include <QStringList>

// A started session on a fresh test store: the products importer as the window would hold it,
// and a recording operator for its boxes.
class ProductFixture
{
public:
    // before: statements run on the store ahead of the start-up.
    explicit ProductFixture(TestStore::Options options = {}, int priceLists = 2, int warehouses = 2,
                            const QStringList& before = {});

    ProductImporter& importer();
    StagingTable& staged() { return session.FDMDatos; }

    // A valid workbook row of the start-up layout (20 fixed cells, then prices, ranges and
    // "MOSTRAR" cells): group ACEITES, division ABARROTES, brand PATRONA, location S/U, cost
    // 10.5, IVA 16, SAT code 01010101, prices 15.5 / 14 with ranges 1 / 6, MOSTRAR 1 then 0.
    QStringList cells(const QString& key, const QString& description) const;
    // Row 1 as the template writes it for the start-up layout.
    QStringList header() const;
    // Writes header + rows as a workbook in the fixture's folder (.xlsx unless told).
    QString workbook(const QList<QStringList>& rows, const QString& name = "productos.xlsx");
    // Appends a staged row from workbook cells, as a load would.
    void stage(const QStringList& cells);
    QStringList stagedDescriptions();

    // Log entries as "text | module | procedure", optionally only those of one procedure.
    QStringList log(const QString& procedure = QString()) const;
    static QStringList logOf(const TestStore& store, const QString& procedure = QString());

    TestStore store;
    RecordingOperator op;
    ImportSession session;
};

// The tab's widgets kept in memory, for driving the shared handlers without a window.
class RecordingControls : public TabControls
{
public:
    void setButtonEnabled(TabButton button, bool enabled) override
    {
        m_enabled[int(button)] = enabled;
    }
    bool isButtonEnabled(TabButton button) const override { return m_enabled[int(button)]; }
    void setPath(const QString& path) override { m_path = path; }
    QString path() const override { return m_path; }
    QString chooseWorkbook() override { return nextWorkbook; }
    void setOptionEnabled(bool enabled) override { optionEnabled = enabled; }
    bool isOptionChecked() const override { return optionChecked; }

    QString nextWorkbook;
    bool optionEnabled = true;
    bool optionChecked = true;

private:
    bool m_enabled[4] = {true, true, false, false};
    QString m_path;
};

// Writes a one-sheet workbook of text cells; empty texts leave the cell empty.
void writeWorkbook(const QString& path, const QList<QStringList>& rows);
