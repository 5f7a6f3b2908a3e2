#pragma once

#include "CatalogueLookups.h"
#include "DaIdCaracteristica.h"
#include "DaIdTipoCaracteristica.h"
#include "GroupKeys.h"
#include "StoreStatement.h"

#include <QHash>
#include <QString>
#include <functional>

// The staged fields of a characteristics row, as its layout names them.
namespace CharacteristicFields {
inline const QString kGrupo = QStringLiteral("Grupo");
inline const QString kClave = QStringLiteral("Clave_Caracteristica");
inline const QString kDescripcion = QStringLiteral("Descripcion");
inline const QString kTipo = QStringLiteral("Tipo_Caracteristica");
} // namespace CharacteristicFields

class RecordBatch;
class RecordGroups;
class Rejections;
class StagingTable;
class StoreConnection;

// One Verificar of the characteristics tab: creates every group, type and characteristic that
// the staged rows name and the store lacks, each creation a record of its own; a group takes the
// largest key plus one. Names left empty create nothing (logged); a characteristic whose type
// does not exist is not created (logged). A row whose group or characteristic could not be made
// keeps the reason in causes (by sheet row) and is rejected at Verificar. The staged rows are
// not changed.
//
// Across a network each statement costs a round trip: with record batches on, the store finds
// and creates what a row needs inside one statement for many rows, in order, and a row it
// refuses goes again alone, statement by statement, for the engine's message.
class CharacteristicVerifier
{
public:
    CharacteristicVerifier(StoreConnection& connection, StagingTable& staged,
                           Rejections& rejections, QHash<int, QString>& causes);

    void ValidarCaracteristicas();

private:
    // The current row's names.
    struct Names
    {
        QString grupo;
        QString tipo;
        QString clave;
        QString descripcion;
    };
    // Keys of the row's group, type and characteristic; 0 for one the store lacks.
    struct Keys
    {
        int grupo = 0;
        int tipo = 0;
        int caracteristica = 0;
    };
    // How the row's missing group, type and characteristic come to be: each keeps a refusal's
    // log text in cause; the type's gives its key (0 when refused).
    struct Creation
    {
        std::function<void(QString& cause)> group;
        std::function<int(QString& cause)> type;
        std::function<void(int tipo, QString& cause)> characteristic;
    };

    Names current() const;
    // The row's checks, logs and causes in order, once its keys are known.
    void verifyRow(const Names& row, Keys keys, const Creation& create);
    void verifyAlone();
    void verifyBatched(const RecordBatch& batch, int record);
    // The keys the run holds for the row without asking the store; 0 for one it does not.
    Keys knownKeys(const Names& row);
    QList<QVariant> batchValues(const Names& row, const Keys& known) const;
    void runBatched();
    // Keeps what the row could not create as its reason, or clears an earlier one.
    void settle(const QString& groupCause, const QString& characteristicCause);

    StoreConnection& m_connection;
    StagingTable& m_staged;
    Rejections& m_rejections;
    QHash<int, QString>& m_causes;
    QHash<int, QString> m_earlier; // the causes of the Verificar before
    CatalogueLookups m_lookups;
    GroupKeys m_groups;
    DaIdTipoCaracteristica m_types;
    DaIdCaracteristica m_characteristics;
    StoreStatement m_insertType;
    StoreStatement m_insertCharacteristic;
    StoreStatement m_selectType;
    StoreStatement m_selectCharacteristic;
    RecordGroups* m_records = nullptr;
    // The largest group key, read once (-1 until then): groups created here are counted in
    // memory, so a key never depends on reading back a group whose record has not been
    // committed yet.
    int m_highestGroup = -1;
};
