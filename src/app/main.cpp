// trevasol: the import window.

#include "AppFolder.h"
#include "GuiOperator.h"
#include "ImportSession.h"
#include "MainWindow.h"
#include "QtTranslations.h"
#include "QuartzStyle.h"
#include "SignalCloser.h"
#include "StoreConnection.h"
#include "WindowOptions.h"

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>

namespace {

// A server database needs a login; ask for what the environment did not give.
Credentials promptCredentials(const QString& databaseName)
{
    Credentials credentials = credentialsFromEnvironment();
    if (credentials.password.isEmpty() && !SignalCloser::isClosing()) {
        bool ok = false;
        const QString text =
            QStringLiteral("Contraseña de %1 para %2:").arg(credentials.userName, databaseName);
        credentials.password = QInputDialog::getText(nullptr, QStringLiteral("Base de datos"), text,
                                                     QLineEdit::Password, QString(), &ok);
    }
    return credentials;
}

// The documents folder as the desktop names it ("Documentos" on a Spanish desktop).
QString documentsFolder()
{
    QProcess userDir;
    userDir.start(QStringLiteral("xdg-user-dir"), {QStringLiteral("DOCUMENTS")});
    if (userDir.waitForFinished(3000) && userDir.exitStatus() == QProcess::NormalExit &&
        userDir.exitCode() == 0) {
        const QString folder = QString::fromLocal8Bit(userDir.readAllStandardOutput()).trimmed();
        if (QDir::isAbsolutePath(folder))
            return folder;
    }
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

int main(int argc, char* argv[])
{
    if (const auto status = WindowOptions::answerInfoOptions(argc, argv))
        return *status;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("trevasol"));
    if (const auto status = WindowOptions::apply(QApplication::arguments()))
        return *status;
    // Installed where it cannot write, the window leaves its templates among the documents
    // (made when missing; the home folder if that fails).
    if (AppFolder::layout().kind == FolderLayout::Kind::User) {
        const QString documents = documentsFolder();
        AppFolder::setUserTemplateFolder(QDir().mkpath(documents) ? documents : QDir::homePath());
    }

    installQtTranslations(app); // without the catalogue, Qt's own buttons stay in English

    applyQuartzStyle(app); // without it the window keeps the default look
    GuiOperator gui;
    setOperator(&gui);
    StoreConnection::setCredentialsSource(promptCredentials);

    ImportSession session;
    MainWindow window(session);
    gui.setParent(&window);
    gui.setProgressDisplay([&window](const QString& step, qint64 done, qint64 total) {
        window.showProgress(step, done, total);
    });
    new SignalCloser(window); // before the connection: it puts the handlers back after attaching
    if (!window.FormCreate())
        return 1;
    if (SignalCloser::isClosing()) // a signal came while a start-up box was open
        return 0;
    window.show();
    return app.exec();
}
