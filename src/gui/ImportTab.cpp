#include "ImportTab.h"

#include "FileDialog.h"
#include "Importer.h"
#include "MessageBox.h"
#include "Messages.h"
#include "StagingTableModel.h"
#include "StopRequest.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Opens a file or folder with the desktop's application for it. xdg-open says whether it
// found one by its status, given once it has handed the file over or found nothing (seconds on
// a busy machine; the window stays alive meanwhile); one still running after a while is taken
// as the application at work in its place.
bool openWithDesktop(const QString& path)
{
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    auto* process = new QProcess;
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QEventLoop wait;
    QObject::connect(process, &QProcess::finished, &wait, &QEventLoop::quit);
    QObject::connect(process, &QProcess::errorOccurred, &wait, &QEventLoop::quit);
    QTimer::singleShot(30000, &wait, &QEventLoop::quit);
    process->start(xdgOpen, {path});
    wait.exec();
    if (process->state() != QProcess::NotRunning) {
        // Left to end on its own, never killed with the window.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    const bool opened = process->exitStatus() == QProcess::NormalExit &&
                        process->error() != QProcess::FailedToStart && process->exitCode() == 0;
    process->deleteLater();
    return opened;
}

std::function<bool(const QString&)>& templateOpener()
{
    static std::function<bool(const QString&)> opener = openWithDesktop;
    return opener;
}

// The file could not be opened: where it is, and its folder opened on request.
void offerFolder(const QString& text, const QString& path)
{
    if (MSG_Simple(text + path + QStringLiteral("\n¿Desea abrir su carpeta?"), 2))
        templateOpener()(QFileInfo(path).absolutePath());
}

QFrame* panel(const QString& name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFixedHeight(100);
    return frame;
}

} // namespace

ImportTab::ImportTab(Importer& importer, QWidget* parent)
    : QWidget(parent), m_importer(importer), m_workflow(importer, *this)
{
    setObjectName(importer.pageName());
    const QString suffix = importer.texts().suffix;

    auto* header = panel(QStringLiteral("pnlRuta") + suffix, this);
    auto* label = new QLabel(QStringLiteral("Ruta Archivo:"), header);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    m_pathEdit = new QLineEdit(header);
    m_pathEdit->setObjectName(importer.pathEditName());
    m_pathEdit->setReadOnly(true);
    m_pathEdit->setFixedWidth(504);
    m_buscar = makeButton(QStringLiteral("Buscar"), QStringLiteral("Buscar"),
                          style()->standardIcon(QStyle::SP_DirOpenIcon));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->addWidget(label);
    headerLayout->addWidget(m_pathEdit);
    headerLayout->addWidget(m_buscar);
    headerLayout->addStretch();

    m_grid = new QTableView(this);
    m_grid->setObjectName(importer.gridName());
    m_grid->setModel(new StagingTableModel(importer.staging(), m_grid));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setDefaultSectionSize(140);

    auto* footer = panel(QStringLiteral("pnlBotones") + suffix, this);
    auto* footerLayout = new QHBoxLayout(footer);
    m_plantilla = makeButton(QStringLiteral("Plantilla"), QStringLiteral("Plantilla"),
                             style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    footerLayout->addWidget(m_plantilla);
    const TabTexts& texts = importer.texts();
    if (!texts.optionName.isEmpty()) {
        m_option = new QCheckBox(texts.optionCaption, footer);
        m_option->setObjectName(texts.optionName);
        m_option->setChecked(true);
        footerLayout->addWidget(m_option);
    }
    footerLayout->addStretch();
    if (importer.hasVerify()) {
        m_verificar = makeButton(QStringLiteral("Verificar"), QStringLiteral("Verificar"),
                                 style()->standardIcon(QStyle::SP_DialogApplyButton));
        footerLayout->addWidget(m_verificar);
    }
    m_guardar = makeButton(QStringLiteral("Guardar"), QStringLiteral("Guardar"),
                           style()->standardIcon(QStyle::SP_DialogSaveButton));
    footerLayout->addWidget(m_guardar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(m_grid, 1);
    layout->addWidget(footer);

    connect(m_plantilla, &QPushButton::clicked, this,
            [this] { run(TabButton::Plantilla, [this] { m_workflow.plantillaClick(); }); });
    connect(m_buscar, &QPushButton::clicked, this,
            [this] { run(TabButton::Buscar, [this] { m_workflow.buscarClick(); }); });
    if (m_verificar)
        connect(m_verificar, &QPushButton::clicked, this,
                [this] { run(TabButton::Verificar, [this] { m_workflow.verificarClick(); }); });
    connect(m_guardar, &QPushButton::clicked, this,
            [this] { run(TabButton::Guardar, [this] { m_workflow.guardarClick(); }); });
}

QPushButton* ImportTab::makeButton(const QString& action, const QString& caption, const QIcon& icon)
{
    auto* button = new QPushButton(icon, caption, this);
    button->setObjectName(QStringLiteral("BB") + action + m_importer.texts().suffix);
    button->setFixedSize(115, 45);
    button->setIconSize(QSize(24, 24));
    return button;
}

template <typename Handler> void ImportTab::run(TabButton clicked, Handler handler)
{
    // The handlers catch our own errors; anything else must not reach the event loop, which
    // would end the program. It is shown and the tab stays usable.
    try {
        handler();
    } catch (const std::exception& e) {
        showErrorBox(this, e, button(clicked)->objectName() + QStringLiteral("Click"));
        setButtonEnabled(clicked, true);
        setOptionEnabled(true);
    }
    Q_EMIT handlerFinished();
}

QPushButton* ImportTab::button(TabButton button) const
{
    switch (button) {
    case TabButton::Plantilla:
        return m_plantilla;
    case TabButton::Buscar:
        return m_buscar;
    case TabButton::Verificar:
        return m_verificar;
    case TabButton::Guardar:
        return m_guardar;
    }
    return nullptr;
}

void ImportTab::setButtonEnabled(TabButton which, bool enabled)
{
    if (QPushButton* b = button(which))
        b->setEnabled(enabled);
}

bool ImportTab::isButtonEnabled(TabButton which) const
{
    const QPushButton* b = button(which);
    return b && b->isEnabled();
}

void ImportTab::setPath(const QString& path)
{
    m_pathEdit->setText(path);
}

QString ImportTab::path() const
{
    return m_pathEdit->text();
}

QString ImportTab::chooseWorkbook()
{
    return FileDialog::getOpenWorkbook(this);
}

void ImportTab::setOptionEnabled(bool enabled)
{
    if (m_option)
        m_option->setEnabled(enabled);
}

bool ImportTab::isOptionChecked() const
{
    return m_option && m_option->isChecked();
}

void ImportTab::templateWritten(const QString& path)
{
    if (!templateOpener()(path))
        offerFolder(QStringLiteral("No se encontro un programa para abrir la plantilla. "
                                   "Se guardo en: "),
                    path);
}

void ImportTab::rejectedRowsWritten(const QString& path)
{
    // A step stopped by the window's close: no box, the file waits beside the input.
    if (StopRequest::isRequested())
        return;
    if (!MSG_Simple(
            ImportWorkflow::rejectedRowsText(path) + QStringLiteral("\n¿Desea abrirlo ahora?"), 2))
        return;
    if (!templateOpener()(path))
        offerFolder(
            QStringLiteral("No se encontro un programa para abrir el libro. Se guardo en: "), path);
}

void ImportTab::setTemplateOpener(std::function<bool(const QString&)> opener)
{
    templateOpener() = std::move(opener);
}
