#pragma once

class QCoreApplication;

// Qt's own texts (the open dialog's "Buscar en", "Abrir", "Cancelar", the boxes' "Aceptar") in
// Spanish, from the translations installed with Qt, whatever the machine's locale. Numbers keep
// the format the loaders use: the default locale is left alone. False when the Spanish
// catalogue is not installed (the texts stay in English).
bool installQtTranslations(QCoreApplication& app);
