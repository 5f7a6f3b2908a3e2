/*
 * Takes the operator from no database to an open connection. connectFirstTime() loops: ask() gets
 * a choice, writeChoice() stores it and the session tries to connect. A failure turns into the
 * reason shown by the next dialog, which comes back filled with the same choice. A connection or a
 * cancel ends the loop. Queued choices stand in for the dialog, and the reason each one would have
 * shown is recorded.
 */
#include "FirstRunDialog.h"

#include "AppFolder.h"
#include "Bitacora.h"
#include "DemoStore.h"
#include "ErrorWording.h"
#include "ImportSession.h"
#include "IniFile.h"
#include "Messages.h"
#include "SignalCloser.h"
#include "StoreConnection.h"
#include "TrevasolError.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QQueue>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Static like ask() itself, so they outlive each dialog. Every choice taken from the queue adds
// one reason, an empty one included, which keeps the two in the same order.
QQueue<FirstRunChoice> s_nextChoices;
QStringList s_reasonsShown;

const QString kModule = QStringLiteral("FUPrincipal");
const QString kProcedure = QStringLiteral("FormCreate");

// Writes the choice's zentaflo.ini (the demo store makes its own); raises TrevasolError with
// the operator's reason when the choice cannot be used as given.
void writeChoice(const FirstRunChoice& choice, const QString& iniPath)
{
    const FolderLayout& layout = AppFolder::layout();
    // Each way writes into this folder, so it has to exist first; mkpath() also succeeds when it
    // is already there.
    if (!QDir().mkpath(layout.configFolder))
        throw InputOutputError(QStringLiteral("No se pudo crear la carpeta ") +
                               layout.configFolder);
    switch (choice.way) {
    case FirstRunChoice::Way::Demo: {
        // Held until the return, so it covers the whole creation of the store.
        BusyCursor busy;
        DemoStore::ensureDemo(layout.configFolder, layout.dataFolder);
        return;
    }
    case FirstRunChoice::Way::ExistingFile:
        // Only an empty path is refused here; a wrong file shows itself when the connection is
        // tried.
        if (choice.path.trimmed().isEmpty())
            throw TrevasolError(QStringLiteral("Elija el archivo de la base de datos."));
        IniFile::writeStoreLocation(iniPath, QDir::toNativeSeparators(choice.path.trimmed()));
        return;
    case FirstRunChoice::Way::Server: {
        // Unlike a local file's path, this one keeps its separators as typed: it follows the
        // server's system, not this machine's.
        const QString path = choice.path.trimmed();
        if (!StoreConnection::isServerName(path))
            throw TrevasolError(QStringLiteral(
                "Escriba el servidor y la ruta de la base de datos como servidor:ruta, por "
                "ejemplo 192.168.0.10:C:\\POS\\TIENDA.FDB."));
        const QString user = choice.userName.trimmed();
        // "sysdba" in any letter case is stored as an empty user; another name is stored trimmed,
        // in the case it was typed.
        IniFile::writeStoreLocation(
            iniPath, path,
            user.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0 ? QString() : user);
        return;
    }
    // connectFirstTime() returns on Cancel before it calls this function, so nothing is written
    // for it.
    case FirstRunChoice::Way::Cancel:
        break;
    }
}

} // namespace

bool FirstRunDialog::connectFirstTime(QWidget* parent, ImportSession& session)
{
    const QString iniPath = AppFolder::configFile(QStringLiteral("zentaflo.ini"));
    QString reason;
    // Kept outside the loop so that a failed choice fills the next dialog. It starts as Cancel
    // with empty texts, which opens the first dialog on the file way.
    FirstRunChoice choice;
    for (;;) {
        choice = ask(parent, reason, choice);
        if (choice.way == FirstRunChoice::Way::Cancel) {
            MSG_Simple(QStringLiteral("No fue posible conectarse a la base de datos."), 1);
            return false;
        }
        // The choice reaches tryConnect() through the file, so it must be written first. Errors
        // derived from TrevasolError, such as a folder that cannot be created, bring the dialog
        // back; other exceptions leave the function.
        try {
            writeChoice(choice, iniPath);
        } catch (const TrevasolError& e) {
            reason = operatorText(e);
            // The log gets the raw message too, which the dialog does not show.
            Bitacora(reason + QLatin1Char(' ') + e.message(), kModule, kProcedure);
            continue;
        }
        if (session.tryConnect())
            return true;
        // A choice that does not connect is not kept: the next start offers the dialog again.
        reason = session.FDCConexion.failureReason();
        QFile::remove(iniPath);
    }
}

FirstRunChoice FirstRunDialog::ask(QWidget* parent, const QString& reason,
                                   const FirstRunChoice& last)
{
    // Looked at before the closing test, so a queued choice is returned even while the program
    // closes.
    if (!s_nextChoices.isEmpty()) {
        s_reasonsShown.append(reason);
        return s_nextChoices.dequeue();
    }
    // A default choice is Cancel, so the loop in connectFirstTime() ends instead of opening
    // another dialog. A rejected dialog gives the same.
    if (SignalCloser::isClosing())
        return {};
    FirstRunDialog dialog(parent, reason, last);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.choice();
}

void FirstRunDialog::setNextChoice(const FirstRunChoice& choice)
{
    s_nextChoices.enqueue(choice);
}

QStringList FirstRunDialog::reasonsShown()
{
    return s_reasonsShown;
}

void FirstRunDialog::clearReasonsShown()
{
    s_reasonsShown.clear();
}

FirstRunDialog::FirstRunDialog(QWidget* parent, const QString& reason, const FirstRunChoice& last)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgPrimerUso"));
    setWindowTitle(QStringLiteral("Base de datos de la tienda"));
    auto* layout = new QVBoxLayout(this);

    auto* intro = new QLabel(QStringLiteral("Todavía no hay ninguna base de datos elegida. "
                                            "Elija cómo seguir:"),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    if (!reason.isEmpty()) {
        auto* why = new QLabel(reason, this);
        why->setObjectName(QStringLiteral("lblMotivo"));
        why->setWordWrap(true);
        why->setStyleSheet(QStringLiteral("color: #a00000;"));
        layout->addWidget(why);
    }

    auto* grid = new QGridLayout;
    // The three radio buttons share the dialog as parent, so Qt keeps just one of them checked.
    // choice() relies on this when it takes "neither file nor server" as the demo.
    m_file = new QRadioButton(QStringLiteral("Abrir un archivo de base de datos"), this);
    m_file->setObjectName(QStringLiteral("rbArchivo"));
    m_filePath = new QLineEdit(this);
    m_filePath->setObjectName(QStringLiteral("ERutaArchivo"));
    auto* browseButton = new QPushButton(QStringLiteral("Examinar..."), this);
    browseButton->setObjectName(QStringLiteral("BBExaminar"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_filePath, 1);
    fileRow->addWidget(browseButton);
    // The radio buttons span both columns while the path fields sit in column 1, which sets them
    // in under their button.
    grid->addWidget(m_file, 0, 0, 1, 2);
    grid->addLayout(fileRow, 1, 1);

    m_server = new QRadioButton(QStringLiteral("Usar una base de datos en un servidor"), this);
    m_server->setObjectName(QStringLiteral("rbServidor"));
    m_serverPath = new QLineEdit(this);
    m_serverPath->setObjectName(QStringLiteral("ERutaServidor"));
    m_serverPath->setPlaceholderText(
        QStringLiteral("servidor:ruta, p. ej. 192.168.0.10:C:\\POS\\TIENDA.FDB"));
    // The environment's user is only a first proposal: after a failed server choice the name typed
    // then replaces it below.
    m_userName = new QLineEdit(credentialsFromEnvironment().userName, this);
    m_userName->setObjectName(QStringLiteral("EUsuario"));
    grid->addWidget(m_server, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Servidor y ruta:"), this), 3, 0);
    grid->addWidget(m_serverPath, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Usuario:"), this), 4, 0);
    grid->addWidget(m_userName, 4, 1);
    auto* passwordNote =
        new QLabel(QStringLiteral("La contraseña se pide al conectar y no se guarda."), this);
    grid->addWidget(passwordNote, 5, 1);

    m_demo = new QRadioButton(QStringLiteral("Crear la base de datos de demostración"), this);
    m_demo->setObjectName(QStringLiteral("rbDemo"));
    grid->addWidget(m_demo, 6, 0, 1, 2);
    grid->setColumnMinimumWidth(0, 24);
    layout->addLayout(grid);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browseButton, &QPushButton::clicked, this, &FirstRunDialog::browse);
    // Typing in a way's fields chooses that way.
    connect(m_filePath, &QLineEdit::textEdited, m_file, [this] { m_file->setChecked(true); });
    // textEdited comes from typing, not from setText(), so filling in the last choice below does
    // not switch the way.
    connect(m_serverPath, &QLineEdit::textEdited, m_server, [this] { m_server->setChecked(true); });
    switch (last.way) {
    case FirstRunChoice::Way::Server:
        m_server->setChecked(true);
        m_serverPath->setText(last.path);
        m_userName->setText(last.userName);
        m_serverPath->setFocus();
        break;
    case FirstRunChoice::Way::Demo:
        m_demo->setChecked(true);
        m_demo->setFocus();
        break;
    // Covers both a failed file choice and the first showing, where last is still Cancel.
    default:
        m_file->setChecked(true);
        m_filePath->setText(last.path);
        m_filePath->setFocus();
        break;
    }
    // The height is asked for last, when the reason label, if there is one, is already in the
    // layout.
    resize(560, sizeHint().height());
}

// Returns the fields as typed; trimming and checking are left to writeChoice(). Cancel never comes
// from here, since ask() handles a rejected dialog itself.
FirstRunChoice FirstRunDialog::choice() const
{
    FirstRunChoice choice;
    if (m_file->isChecked()) {
        choice.way = FirstRunChoice::Way::ExistingFile;
        choice.path = m_filePath->text();
    } else if (m_server->isChecked()) {
        choice.way = FirstRunChoice::Way::Server;
        choice.path = m_serverPath->text();
        choice.userName = m_userName->text();
    } else {
        choice.way = FirstRunChoice::Way::Demo;
    }
    return choice;
}

void FirstRunDialog::browse()
{
    QFileDialog dialog(this, QStringLiteral("Base de datos de la tienda"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({QStringLiteral("Firebird (*.fdb *.FDB *.gdb *.GDB)"),
                           QStringLiteral("Todos los archivos (*)")});
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        m_filePath->setText(dialog.selectedFiles().constFirst());
        // setText() does not emit textEdited, so the way has to be chosen by hand here.
        m_file->setChecked(true);
    }
}
