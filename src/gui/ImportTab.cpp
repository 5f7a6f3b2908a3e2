/*
 * Builds one import tab around its Importer and connects the operator's clicks to the
 * ImportWorkflow, which gets the tab itself to work with. Plantilla, Buscar, Verificar and Guardar
 * all go through run(), which refuses a second step while one is running, shows Detener where it
 * applies, catches stray exceptions and sets the buttons again. The state wanted for each button
 * is kept in m_enabled, apart from the widget, and applyButtonStates() combines it with the
 * running step and "Simular". A dropped workbook takes the same path as a click on Buscar.
 */
#include "ImportTab.h"

#include "FileDialog.h"
#include "Importer.h"
#include "MessageBox.h"
#include "Messages.h"
#include "StagingTable.h"
#include "StagingTableModel.h"
#include "StopRequest.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Opens a file or folder with the desktop's application for it. xdg-open says whether it
// found one by its status, given once it has handed the file over or found nothing (seconds on
// a busy machine; the window stays alive meanwhile); one still running after a while is taken
// as the application at work in its place.
bool openWithDesktop(const QString& path)
{
    // Where there is no xdg-open, Qt's own way of opening a file is used.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    // On the heap, because the process may outlive this function.
    auto* process = new QProcess;
    // The output is discarded: an application may run on under this process, and nobody would read
    // a pipe.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QEventLoop wait;
    // A program that fails to start emits errorOccurred but not finished, so either signal ends
    // the wait.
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
    // A process that never started still reports a normal exit with code 0, so the start error has
    // to be tested as well.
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
    // The folder goes through the same opener as the file. Its result is ignored, so a second
    // failure asks nothing more.
    if (MSG_Simple(text + path + QStringLiteral("\n¿Desea abrir su carpeta?"), 2))
        templateOpener()(QFileInfo(path).absolutePath());
}

// Shows a cell's whole text in a tooltip when the column cuts it.
class CutTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data().toString();
        // The space the style leaves at both sides of the text. With a frame margin of 2 it is 2 *
        // (2 + 1) = 6, so a text of 118 pixels counts as cut in a cell of 120.
        const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
        if (!text.isEmpty() &&
            option.fontMetrics.horizontalAdvance(text) + margin > option.rect.width())
            QToolTip::showText(event->globalPos(), text, view);
        else
            QToolTip::hideText();
        // Reported as handled even when the text fits; hideText() has by then removed the tooltip
        // of the cell the pointer came from.
        return true;
    }
};

QFrame* panel(const QString& name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFixedHeight(100);
    return frame;
}

} // namespace

// The workflow is handed the tab before the widgets below exist. The clicks that use it are
// connected at the end, when the buttons that applyButtonStates() reads have been made.
ImportTab::ImportTab(Importer& importer, QWidget* parent)
    : QWidget(parent), m_importer(importer), m_workflow(importer, *this)
{
    setObjectName(importer.pageName());
    // Ends the object names of this tab's panels, buttons and labels, which tells them apart from
    // those of other tabs.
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
    m_buscar = makeButton(QStringLiteral("Buscar"), QStringLiteral("&Buscar"),
                          style()->standardIcon(QStyle::SP_DirOpenIcon));
    // Only Buscar fills the path: Tab goes past it.
    m_pathEdit->setFocusPolicy(Qt::NoFocus);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(label);
    pathRow->addWidget(m_pathEdit);
    pathRow->addWidget(m_buscar);
    pathRow->addStretch();
    auto* filterLabel = new QLabel(QStringLiteral("&Filtrar:"), header);
    m_filter = new QLineEdit(header);
    m_filter->setObjectName(QStringLiteral("edtFiltro") + suffix);
    m_filter->setPlaceholderText(QStringLiteral("Texto en cualquier columna"));
    m_filter->setClearButtonEnabled(true);
    m_filter->setFixedWidth(300);
    // Makes Alt+F, from the label's "&F", move the focus to the filter.
    filterLabel->setBuddy(m_filter);
    m_rowCount = new QLabel(header);
    m_rowCount->setObjectName(QStringLiteral("lblRenglones") + suffix);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(m_filter);
    filterRow->addSpacing(12);
    filterRow->addWidget(m_rowCount);
    filterRow->addStretch();
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(9, 6, 9, 6);
    headerLayout->setSpacing(6);
    headerLayout->addLayout(pathRow);
    headerLayout->addLayout(filterRow);

    m_grid = new QTableView(this);
    m_grid->setObjectName(importer.gridName());
    m_model = new StagingTableModel(importer.staging(), m_grid);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setAlternatingRowColors(true);
    m_grid->setItemDelegate(new CutTextDelegate(m_grid));
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setDefaultSectionSize(140);
    // Sizing looks at the first rows only: 100,000 would cost seconds for a few pixels.
    m_grid->horizontalHeader()->setResizeContentsPrecision(200);
    m_grid->verticalHeader()->setResizeContentsPrecision(200);
    // Columns are fitted after a model reset only, while the count also follows the filter through
    // rowsShownChanged.
    connect(m_model, &StagingTableModel::modelReset, this, &ImportTab::fitColumns);
    connect(m_model, &StagingTableModel::rowsShownChanged, this, &ImportTab::showRowCount);
    connect(m_filter, &QLineEdit::textChanged, m_model, &StagingTableModel::setFilterText);
    // No signal has come yet, so the first count is written by hand.
    showRowCount();

    // One line under the grid that says what the last step did; its height is kept empty or
    // not, so nothing below it moves.
    auto* summaryPanel = new QFrame(this);
    summaryPanel->setObjectName(QStringLiteral("pnlResumen") + suffix);
    summaryPanel->setFixedHeight(34);
    m_summary = new QLabel(summaryPanel);
    m_summary->setObjectName(QStringLiteral("lblResumen") + suffix);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long summary is cut rather than widening the window; its tooltip holds it whole.
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* summaryLayout = new QHBoxLayout(summaryPanel);
    summaryLayout->setContentsMargins(8, 2, 8, 2);
    summaryLayout->addWidget(m_summary, 1);
    m_openRejected = new QPushButton(QStringLiteral("Abrir rechazados"), summaryPanel);
    m_openRejected->setObjectName(QStringLiteral("btnAbrirRechazados") + suffix);
    m_openRejected->hide();
    summaryLayout->addWidget(m_openRejected);
    connect(m_openRejected, &QPushButton::clicked, this, &ImportTab::openRejected);

    auto* footer = panel(QStringLiteral("pnlBotones") + suffix, this);
    auto* footerLayout = new QHBoxLayout(footer);
    m_plantilla = makeButton(QStringLiteral("Plantilla"), QStringLiteral("&Plantilla"),
                             style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    footerLayout->addWidget(m_plantilla);
    const TabTexts& texts = importer.texts();
    // A tab without an option name leaves m_option null; setOptionEnabled() then does nothing and
    // isOptionChecked() answers false.
    if (!texts.optionName.isEmpty()) {
        m_option = new QCheckBox(texts.optionCaption, footer);
        m_option->setObjectName(texts.optionName);
        m_option->setChecked(true);
        footerLayout->addWidget(m_option);
    }
    footerLayout->addStretch();
    // Shown only while Verificar or Guardar runs, in the stretch's room: nothing else moves.
    m_detener = new QPushButton(style()->standardIcon(QStyle::SP_BrowserStop),
                                QStringLiteral("&Detener"), footer);
    m_detener->setObjectName(QStringLiteral("btnDetener") + suffix);
    m_detener->setFixedSize(115, 45);
    m_detener->setToolTip(QStringLiteral("Termina el registro en curso y se detiene."));
    m_detener->hide();
    footerLayout->addWidget(m_detener);
    // Without a verify step m_verificar stays null, so code that goes through button() has to
    // expect a null pointer.
    if (importer.hasVerify()) {
        m_verificar = makeButton(QStringLiteral("Verificar"), QStringLiteral("&Verificar"),
                                 style()->standardIcon(QStyle::SP_DialogApplyButton));
        footerLayout->addWidget(m_verificar);
    }
    m_simular = new QCheckBox(QStringLiteral("Simular (no guarda nada)"), footer);
    m_simular->setObjectName(QStringLiteral("chkSimular") + suffix);
    m_simular->setToolTip(QStringLiteral("Verificar y Guardar se ensayan sin cambiar la base de "
                                         "datos ni la tabla."));
    footerLayout->addWidget(m_simular);
    m_guardar = makeButton(QStringLiteral("Guardar"), QStringLiteral("&Guardar"),
                           style()->standardIcon(QStyle::SP_DialogSaveButton));
    footerLayout->addWidget(m_guardar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(m_grid, 1);
    layout->addWidget(summaryPanel);
    layout->addWidget(footer);
    setAcceptDrops(true);

    connect(m_plantilla, &QPushButton::clicked, this,
            [this] { run(TabButton::Plantilla, [this] { m_workflow.plantillaClick(); }); });
    connect(m_buscar, &QPushButton::clicked, this,
            [this] { run(TabButton::Buscar, [this] { m_workflow.buscarClick(); }); });
    // With "Simular" both run as the dry run.
    const auto step = [this](TabButton which, HandlerResult (ImportWorkflow::*click)()) {
        // Copies which and click, since the arguments of step are gone when the click comes.
        // "Simular" is read at that moment, not when the button is connected; simulateClick() gets
        // true for Guardar and false for Verificar.
        return [this, which, click] {
            run(which, [this, which, click] {
                if (m_simular->isChecked())
                    m_workflow.simulateClick(which == TabButton::Guardar);
                else
                    (m_workflow.*click)();
            });
        };
    };
    if (m_verificar)
        connect(m_verificar, &QPushButton::clicked, this,
                step(TabButton::Verificar, &ImportWorkflow::verificarClick));
    connect(m_guardar, &QPushButton::clicked, this,
            step(TabButton::Guardar, &ImportWorkflow::guardarClick));
    connect(m_detener, &QPushButton::clicked, this, [this] {
        // This click can arrive only while the step lets the event loop turn. The flag marks the
        // request as this tab's own, so that run() clears it afterwards.
        m_stopAsked = true;
        m_detener->setEnabled(false);
        StopRequest::request();
    });
    connect(m_simular, &QCheckBox::toggled, this, &ImportTab::applyButtonStates);
    // Resetting the staging table changes whether rows are staged, which decides on Guardar under
    // "Simular".
    connect(&importer.staging(), &StagingTable::reset, this, &ImportTab::applyButtonStates);
}

void ImportTab::fitColumns()
{
    // Wide enough for what the first rows hold, neither a sliver nor a whole screen; "Motivo"
    // may take more, it is the one column read as a sentence.
    m_grid->resizeColumnsToContents();
    QHeaderView* header = m_grid->horizontalHeader();
    const int last = m_model->columnCount() - 1;
    // The last column is the one with the wider limit. A measured width of 20 becomes 60, and one
    // of 500 becomes 320 but stays 500 in the last column. With no columns, last is -1 and the
    // loop does not run.
    for (int column = 0; column <= last; ++column) {
        const int widest = column == last ? 700 : 320;
        header->resizeSection(column, qBound(60, header->sectionSize(column), widest));
    }
}

void ImportTab::showRowCount()
{
    const int staged = m_model->stagedRowCount();
    const int shown = m_model->rowCount();
    // The noun follows the staged count, not the shown one: with a filter, 1 of 120 reads "1 de
    // 120 renglones".
    const QString rows = staged == 1 ? QStringLiteral("renglón") : QStringLiteral("renglones");
    m_rowCount->setText(m_model->filterText().isEmpty()
                            ? QStringLiteral("%1 %2").arg(staged).arg(rows)
                            : QStringLiteral("%1 de %2 %3").arg(shown).arg(staged).arg(rows));
}

QPushButton* ImportTab::makeButton(const QString& action, const QString& caption, const QIcon& icon)
{
    // The action is the key that buttonName() gives for the same button; if the two differed,
    // applyButtonStates() would find no entry and keep the button disabled. Buttons start out as
    // wanted enabled.
    m_enabled[action] = true;
    auto* button = new QPushButton(icon, caption, this);
    button->setObjectName(QStringLiteral("BB") + action + m_importer.texts().suffix);
    button->setFixedSize(115, 45);
    button->setIconSize(QSize(24, 24));
    return button;
}

template <typename Handler> void ImportTab::run(TabButton clicked, Handler handler)
{
    // Needed because the event loop may turn during a step and deliver another click. A refused
    // click does not emit handlerFinished.
    if (m_workflow.isRunning())
        return;
    // Plantilla and Buscar have no Detener: its button stays hidden and disabled for them.
    const bool stoppable = clicked == TabButton::Verificar || clicked == TabButton::Guardar;
    m_detener->setVisible(stoppable);
    m_detener->setEnabled(stoppable);
    // The handlers catch our own errors; anything else must not reach the event loop, which
    // would end the program. It is shown and the tab stays usable.
    try {
        handler();
    } catch (const std::exception& e) {
        showErrorBox(this, e, button(clicked)->objectName() + QStringLiteral("Click"));
        // The handler was cut off and may have left its button and the option disabled, so both
        // are given back.
        setButtonEnabled(clicked, true);
        setOptionEnabled(true);
    }
    m_detener->hide();
    // Detener's request is served; a close's stays for the window to finish.
    if (std::exchange(m_stopAsked, false))
        StopRequest::clear();
    // During the step the buttons were held disabled whatever m_enabled said; now the states
    // recorded meanwhile take effect.
    applyButtonStates();
    // Also emitted after an exception, so a listener learns of the end either way.
    Q_EMIT handlerFinished();
}

QString ImportTab::buttonName(TabButton which)
{
    switch (which) {
    case TabButton::Plantilla:
        return QStringLiteral("Plantilla");
    case TabButton::Buscar:
        return QStringLiteral("Buscar");
    case TabButton::Verificar:
        return QStringLiteral("Verificar");
    case TabButton::Guardar:
        return QStringLiteral("Guardar");
    }
    return {};
}

void ImportTab::applyButtonStates()
{
    // During a step the tab's other buttons would do nothing: they look it. A simulated
    // Guardar verifies first, so with "Simular" it needs only staged rows.
    const bool idle = !m_workflow.isRunning();
    const bool staged = !m_importer.staging().isEmpty();
    for (const TabButton which :
         {TabButton::Plantilla, TabButton::Buscar, TabButton::Verificar, TabButton::Guardar}) {
        QPushButton* b = button(which);
        if (!b)
            continue;
        // The wanted state, which may have been set while a step was running.
        bool enabled = m_enabled.value(buttonName(which));
        // With rows staged and Guardar not yet wanted enabled, checking "Simular" enables it and
        // unchecking it disables it again, without touching m_enabled.
        if (which == TabButton::Guardar && m_simular->isChecked())
            enabled = enabled || staged;
        b->setEnabled(idle && enabled);
    }
    m_simular->setEnabled(idle);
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

// Records the wish and lets applyButtonStates() decide what shows, so a button enabled in mid-step
// stays grey until the step ends. A button the tab does not have is ignored.
void ImportTab::setButtonEnabled(TabButton which, bool enabled)
{
    if (!button(which))
        return;
    m_enabled[buttonName(which)] = enabled;
    applyButtonStates();
}

// Answers with the wanted state, not the widget's: it can be true while a running step keeps the
// button grey, and it leaves "Simular" out. False for a button the tab does not have.
bool ImportTab::isButtonEnabled(TabButton which) const
{
    return button(which) && m_enabled.value(buttonName(which));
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
    // A dropped file takes the dialog's place once; taking it empties m_dropped, so the next
    // Buscar asks again.
    if (!m_dropped.isEmpty())
        return std::exchange(m_dropped, QString());
    return FileDialog::getOpenWorkbook(this, m_importer.kind());
}

bool ImportTab::isWorkbookFile(const QString& path)
{
    // Goes by the last extension alone, in any letter case: "LISTA.XLSX" passes and
    // "lista.xlsx.bak" does not. The file is not opened.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx") ||
           suffix == QLatin1String("ods");
}

namespace {

// The one local workbook a drag carries, or an empty text.
QString droppedWorkbook(const QMimeData* data)
{
    // A drag of several files is refused as a whole instead of one being picked from it.
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile() || !ImportTab::isWorkbookFile(url.toLocalFile()))
        return {};
    return url.toLocalFile();
}

} // namespace

void ImportTab::dragEnterEvent(QDragEnterEvent* event)
{
    // Without this acceptance Qt delivers no drop, so a drag is turned away when Buscar could not
    // run or the file is no workbook.
    if (m_buscar->isEnabled() && !m_workflow.isRunning() &&
        !droppedWorkbook(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void ImportTab::dropEvent(QDropEvent* event)
{
    const QString path = droppedWorkbook(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Buscar runs after the drop has ended: its boxes must not run inside the drag's loop.
    QTimer::singleShot(0, this, [this, path] { searchDropped(path); });
}

bool ImportTab::searchDropped(const QString& path)
{
    // Tested again, because a step may have begun between the drag and this delayed call.
    if (!m_buscar->isEnabled() || m_workflow.isRunning())
        return false;
    m_dropped = path;
    // click() runs the whole of Buscar before it returns, and chooseWorkbook() takes m_dropped on
    // the way. Clearing it afterwards covers a Buscar that ended without asking for a file;
    // otherwise a later click would get this one. The result says that Buscar was clicked, not
    // that the workbook was loaded.
    m_buscar->click();
    m_dropped.clear();
    return true;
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
    // Set before the opener runs, which can take seconds, so the path can be read meanwhile.
    m_summary->setText(QStringLiteral("Plantilla guardada en: ") + path);
    m_summary->setToolTip(path);
    if (!templateOpener()(path))
        offerFolder(QStringLiteral("No se encontró un programa para abrir la plantilla. "
                                   "Se guardó en: "),
                    path);
}

void ImportTab::showSummary(const StepSummary& summary)
{
    m_summary->setText(summary.step + QStringLiteral(": ") + summary.countsText() +
                       QLatin1Char('.'));
    // Replaced by every summary, so a step without rejected rows also hides the button an earlier
    // one had shown.
    m_rejectedPath = summary.rejectedPath;
    QString tip = m_summary->text();
    if (!m_rejectedPath.isEmpty())
        tip += QLatin1Char('\n') + ImportWorkflow::rejectedRowsText(m_rejectedPath);
    m_summary->setToolTip(tip);
    m_openRejected->setVisible(!m_rejectedPath.isEmpty());
}

void ImportTab::openRejected()
{
    if (m_rejectedPath.isEmpty())
        return;
    // Goes through the same opener as templates do, so setTemplateOpener() changes both.
    if (!templateOpener()(m_rejectedPath))
        offerFolder(
            QStringLiteral("No se encontró un programa para abrir el libro. Se guardó en: "),
            m_rejectedPath);
}

// One opener serves all tabs. It must hold a function: it is called without a test, and an empty
// one would throw.
void ImportTab::setTemplateOpener(std::function<bool(const QString&)> opener)
{
    templateOpener() = std::move(opener);
}
