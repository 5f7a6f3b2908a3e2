#pragma once

#include <QString>

// What one tab shows and logs around its routines. The handler shape is shared (ImportWorkflow);
// the tabs differ only in these texts and in a few switches.
//
// Error templates use "%class" for the error's class name and "%message" for its text.
struct TabTexts
{
    // Button suffix of the tab: "" for products, "Clien", "Prov", "K", "Emple", "ProvProd",
    // "Caract", "Presen", "Costo". Handler names are "BB" + action + suffix + "Click".
    QString suffix;

    // The tab's check box, where it has one: object name ("chkValSAT") and caption. Buscar
    // disables it; only a failed check, a failed load or an error enables it again.
    QString optionName;
    QString optionCaption;

    // Buscar.
    QString loadSuccess;            // kind 3 after a load that returned true
    QString loadFailure;            // kind 1 after a load that returned false
    QString loadErrorText;          // shown (kind 1) and logged when the check or the load raises
    QString loadErrorLog;           // logged in place of loadErrorText, when set
    bool loadErrorLogFirst = false; // log before showing (most tabs show first)
    bool loadErrorSilent = false;   // the error is absorbed: no box, no log line
    bool loadEnablesVerify = true;  // a successful load enables the tab's Verificar

    // Verificar.
    QString verifySuccess;
    QString verifyErrorLog;  // logged
    QString verifyErrorText; // shown (kind 1)

    // Guardar.
    QString saveSuccess;
    QString saveErrorLog;
    QString saveErrorText;
    QString saveErrorProcedure; // the procedure written to the log, when not the handler's name
    bool saveEnablesVerify = true;
    // The warning after a save that the store partly refused, with "%count" for the rows not
    // saved, e.g. "No se guardaron %count clientes. Revise la bitacora para mas información."
    QString saveRefusedText;
};

QString fillErrorTemplate(const QString& text, const QString& className, const QString& message);
