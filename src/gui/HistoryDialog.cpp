/*
 * Lists the journal's imports in a table and undoes the selected one. Row n of the table shows
 * entry n of m_imports, which is how a selection leads to its import, so the two are refilled
 * together in refresh() and the table must not be sorted on its own. An undo loads its plan, asks,
 * runs and reports. Except when the operator declines, the journal is then read again, because
 * states may have changed.
 */
#include "HistoryDialog.h"

#include "Bitacora.h"
#include "ImportSession.h"
#include "MessageBox.h"
#include "NativePath.h"
#include "TrevasolError.h"
#include "UndoRun.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

// Keeps a reference to the session, which must outlive the dialog. The closing refresh() fills the
// table and sets both buttons before anything is shown.
HistoryDialog::HistoryDialog(ImportSession& session, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("HistoryDialog"));
    setWindowTitle(QStringLiteral("Historial"));
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("historyTable"));
    m_table->setColumnCount(9);
    // refresh() places an entry's fields by position, so these labels must keep the order of
    // JournalImport::fields().
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Id"), QStringLiteral("Fecha"), QStringLiteral("Tipo"),
         QStringLiteral("Archivo"), QStringLiteral("Operador"), QStringLiteral("Guardados"),
         QStringLiteral("Rechazados"), QStringLiteral("Descartados"), QStringLiteral("Estado")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);

    m_openRejected = new QPushButton(QStringLiteral("Abrir rechazados"), this);
    m_openRejected->setObjectName(QStringLiteral("openRejectedButton"));
    m_undo = new QPushButton(QStringLiteral("Deshacer"), this);
    m_undo->setObjectName(QStringLiteral("undoButton"));
    auto* close = new QPushButton(QStringLiteral("Cerrar"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    connect(m_openRejected, &QPushButton::clicked, this, &HistoryDialog::openRejected);
    connect(m_undo, &QPushButton::clicked, this, &HistoryDialog::undoSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &HistoryDialog::selectionChanged);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_openRejected);
    buttons->addWidget(m_undo);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);
    resize(900, 420);
    refresh();
}

void HistoryDialog::refresh()
{
    try {
        m_imports = m_session.FDCConexion.journal().list();
    } catch (const TrevasolError& e) {
        // After a failed read the table is emptied, so no outdated row can be chosen for an undo.
        m_imports.clear();
        showErrorBox(this, e, QStringLiteral("Historial"));
    }
    // Shrinking the count drops surplus rows, and the table owns the items set below and deletes
    // those they replace.
    m_table->setRowCount(int(m_imports.size()));
    for (int row = 0; row < m_imports.size(); ++row) {
        const JournalImport& entry = m_imports.at(row);
        const QStringList cells = entry.fields();
        for (int column = 0; column < cells.size(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    m_table->resizeColumnsToContents();
    // Called directly because the same row may stay selected while the entry behind it has
    // changed, and then no selection signal comes.
    selectionChanged();
}

const JournalImport* HistoryDialog::selected() const
{
    const int row = m_table->currentRow();
    // A table can have a current row with nothing selected, so both are tested. The pointer
    // returned leads into m_imports and holds only until the next refresh().
    if (row < 0 || row >= m_imports.size() || m_table->selectedItems().isEmpty())
        return nullptr;
    return &m_imports.at(row);
}

void HistoryDialog::selectionChanged()
{
    const JournalImport* entry = selected();
    m_openRejected->setEnabled(entry && !entry->rejectedWorkbook.isEmpty() &&
                               NativePath::isFile(entry->rejectedWorkbook));
    // An entry whose undoes is not 0, or whose state is "deshecha", cannot be undone from here;
    // any other state leaves the button enabled.
    m_undo->setEnabled(entry && entry->undoes == 0 && entry->state != QLatin1String("deshecha"));
}

void HistoryDialog::openRejected()
{
    if (const JournalImport* entry = selected())
        QDesktopServices::openUrl(QUrl::fromLocalFile(entry->rejectedWorkbook));
}

void HistoryDialog::undoSelected()
{
    const JournalImport* entry = selected();
    if (!entry)
        return;
    const int id = entry->id;
    UndoRun undo(m_session.FDCConexion, id);
    try {
        // load() must come before the question, which quotes its counts per table. Any other
        // status is reported as already undone, and the list is read again because the row shown
        // was out of date.
        if (undo.undo().load() != ImportUndo::Status::Ready) {
            MessageBox::show(
                this, QStringLiteral("Historial"),
                QStringLiteral("La importación %1 ya se deshizo por completo.").arg(id),
                QMessageBox::Information, QMessageBox::Ok);
            refresh();
            return;
        }
        // The texts go in with a single arg() call, so a file named "a%4.xls" keeps its "%4"
        // instead of having the table counts put there.
        const QString question =
            QStringLiteral("Se deshará la importación %1 (%2, %3): %4. ¿Desea continuar?")
                .arg(id)
                .arg(entry->shownKind(), entry->file,
                     ImportUndo::describe(undo.undo().countsPerTable()));
        if (MessageBox::show(this, QStringLiteral("Confirmacion"), question, QMessageBox::Question,
                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        undo.run();
    } catch (const TrevasolError& e) {
        // The list is read again after a failure too, so it shows whatever state the journal now
        // holds.
        showErrorBox(this, e, QStringLiteral("Deshacer"));
        refresh();
        return;
    }
    QString text = undo.summary();
    if (!undo.keptWorkbook().isEmpty())
        text += QStringLiteral(" Las filas conservadas se escribieron en: ") + undo.keptWorkbook();
    // Rows that were kept instead of undone turn the report into a warning.
    MessageBox::show(this, QStringLiteral("Historial"), text,
                     undo.undo().kept().isEmpty() ? QMessageBox::Information : QMessageBox::Warning,
                     QMessageBox::Ok);
    refresh();
}
