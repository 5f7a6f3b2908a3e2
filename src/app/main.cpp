// trevasol: the import window.

#include "AppFolder.h"
#include "GuiOperator.h"
#include "ImportSession.h"
#include "MainWindow.h"
#include "QuartzStyle.h"
#include "StoreConnection.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QInputDialog>
#include <QLineEdit>

namespace {

// A server database needs a login; ask for what the environment did not give.
Credentials promptCredentials(const QString& databaseName)
{
    Credentials credentials = credentialsFromEnvironment();
    if (credentials.password.isEmpty()) {
        bool ok = false;
        const QString text =
            QStringLiteral("Contraseña de %1 para %2:").arg(credentials.userName, databaseName);
        credentials.password = QInputDialog::getText(nullptr, QStringLiteral("Base de datos"), text,
                                                     QLineEdit::Password, QString(), &ok);
    }
    return credentials;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("trevasol"));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("carpeta"),
                      QStringLiteral("Carpeta de zentaflo.ini, las plantillas y LogTrevasol."),
                      QStringLiteral("DIR")});
    parser.process(app);
    if (parser.isSet(QStringLiteral("carpeta")))
        AppFolder::setPath(parser.value(QStringLiteral("carpeta")));

    applyQuartzStyle(app); // without it the window keeps the default look
    GuiOperator gui;
    setOperator(&gui);
    StoreConnection::setCredentialsSource(promptCredentials);

    ImportSession session;
    MainWindow window(session);
    gui.setParent(&window);
    if (!window.FormCreate())
        return 1;
    window.show();
    return app.exec();
}
