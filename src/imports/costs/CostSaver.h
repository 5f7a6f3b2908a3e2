#pragma once

#include "Importer.h"

class ImportJournal;
class ImportSession;
class RecordBatch;
class Rejections;
class StagingTable;
class StoreStatement;
class ProductLookups;

// Guardar of the costs tab: for each staged row, the product found by its description gets the
// new cost and taxes in its cost row and, per start-up price list with a price in the row, the
// new sale price and the profit factor. Each product's updates are one record, all or nothing;
// an updated row leaves FDMActuCosto, a skipped or refused one stays with its reason.
class CostSaver
{
public:
    CostSaver(ImportSession& session, Rejections& rejections)
        : m_session(session), m_rejections(rejections)
    {
    }

    // refused: rows skipped (no product, several products, no cost row) or whose updates the
    // store refused. nothingStaged after "No hay informacion para actualizar.".
    SaveOutcome ActualizaCostos();

    // The profit factor of a sale price over the cost with its taxes: margin type 1 is the
    // margin on the price, every other type the markup on the taxed cost (type 0, the store's
    // default). A zero divisor gives 0.
    static double CalculaUtilidad(double Costo, double precio, double ieps, int iva,
                                  int tipoMargen);

private:
    struct Statements;

    bool updateCurrent(Statements& statements, SaveOutcome& outcome);
    // The rows many to a statement (RecordBatch), as updateCurrent would update them.
    void saveBatched(Statements& statements, SaveOutcome& outcome);
    // Journals the updates a batch made for its record k, as updateCurrent journals its own.
    void journalBatched(const RecordBatch& batch, int k, ImportJournal& journal);
    void skipCurrent(const QString& text, SaveOutcome& outcome);

    ImportSession& m_session;
    Rejections& m_rejections;
};
