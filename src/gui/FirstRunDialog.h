#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class ImportSession;
class QLabel;
class QLineEdit;
class QRadioButton;

// What the operator chose in the first-run dialog.
struct FirstRunChoice
{
    enum class Way
    {
        Cancel,
        ExistingFile, // path: a store database file
        Server,       // path: host:path or host/port:path; userName: the server's user
        Demo,
    };
    Way way = Way::Cancel;
    QString path;
    QString userName;
};

// The way on when no store database is configured yet (no zentaflo.ini, or no Ruta in it):
// open an existing file, name a database on a server, or create the demo store. Tests queue
// the operator's choices with setNextChoice().
class FirstRunDialog : public QDialog
{
    Q_OBJECT

public:
    // Asks until a choice connects: each is written to zentaflo.ini in the folder in use and
    // tried at once; a failure comes back to the dialog with its reason. False when the operator
    // cancels (the start-up's warning shown, as without the dialog).
    static bool connectFirstTime(QWidget* parent, ImportSession& session);

    // The operator's choice; reason says why the last one failed (empty the first time), and
    // the dialog comes back filled with that choice.
    static FirstRunChoice ask(QWidget* parent, const QString& reason,
                              const FirstRunChoice& last = {});

    // The next ask() returns this without showing the dialog; queued in order.
    static void setNextChoice(const FirstRunChoice& choice);
    // The reasons the answered dialogs carried, oldest first (empty text: none).
    static QStringList reasonsShown();
    static void clearReasonsShown();

private:
    FirstRunDialog(QWidget* parent, const QString& reason, const FirstRunChoice& last);
    FirstRunChoice choice() const;
    void browse();

    QRadioButton* m_file = nullptr;
    QRadioButton* m_server = nullptr;
    QRadioButton* m_demo = nullptr;
    QLineEdit* m_filePath = nullptr;
    QLineEdit* m_serverPath = nullptr;
    QLineEdit* m_userName = nullptr;
};
