#pragma once

#include <QHash>
#include <QString>

class ImportSession;
class Rejections;
class StagingTable;

// Verificar of the products tab: creates the groups, divisions, brands and locations that the
// staged products name and the store lacks, and removes products with an unknown SAT code.
class CatalogueVerifier
{
public:
    // The products ValidaClaveSAT removes are kept in rejections with their log text.
    CatalogueVerifier(ImportSession& session, Rejections& rejections)
        : m_session(session), m_rejections(rejections)
    {
    }

    void BuscaGrupo();
    void BuscaDivision();
    void BuscaMarca();
    void BuscaUbicacion();
    void ValidaClaveSAT();

private:
    // Fills the catalogue table with the distinct non-empty names of a staging field.
    void collectNames(StagingTable& names, int field);
    // Deletes from the catalogue table the names the select returns in its column.
    void dropExisting(StagingTable& names, const QString& sql, int column, int* highestKey);
    // The store's answer for every SAT code of the staged rows, asked many to a statement.
    void answerSatCodes(QHash<QString, bool>& answers);

    ImportSession& m_session;
    Rejections& m_rejections;
};
