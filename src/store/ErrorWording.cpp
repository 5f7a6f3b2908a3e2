/*
 * Tests run from the most specific wording to the most general: the attach reason, then our own
 * text, then a lost connection; the last sentence covers every other engine error.
 */
#include "ErrorWording.h"

#include "StoreError.h"

QString operatorText(const TrevasolError& error)
{
    const auto* store = dynamic_cast<const StoreError*>(&error);
    if (!store)
        return error.message();
    if (!store->attachReason().isEmpty())
        return store->attachReason();
    if (store->nativeCode().isEmpty()) // raised by us, in Spanish
        return store->message();
    if (store->connectionLost())
        return QStringLiteral("Se perdió la conexión con la base de datos.");
    return QStringLiteral("La base de datos no aceptó la operación; el mensaje de Firebird "
                          "quedó en la bitácora.");
}
