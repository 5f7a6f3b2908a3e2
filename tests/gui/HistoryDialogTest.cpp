/*
 * Journals a two-row import into a test store, opens the history dialog on it and clicks undo,
 * once with the question accepted and once with it declined. The import has to be begun, told of
 * each inserted row and finished before the dialog is built, so that it is there to be listed.
 * Afterwards the rows in the store, the table in the dialog and the recorded text of the question
 * are compared.
 */
#include "HistoryDialog.h"

#include "ImportJournal.h"
#include "ImportSession.h"
#include "MessageBox.h"
#include "RecordGroups.h"
#include "RecordingOperator.h"
#include "StoreStatement.h"
#include "TestStore.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

class HistoryDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The dialog lists a journaled import; after the confirmation, which counts the rows per
    // table, it undoes it and shows it undone. Without a confirmation nothing changes.
    void listsAnImportAndUndoesItAfterTheConfirmation_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void listsAnImportAndUndoesItAfterTheConfirmation()
    {
        QFETCH(bool, confirmed);
        TestStore store;
        RecordingOperator op;
        ImportSession session;
        QVERIFY(session.FormCreate());
        StoreConnection& connection = session.FDCConexion;
        ImportJournal& journal = connection.journal();
        journal.begin(QStringLiteral("productos"), QStringLiteral("Verificar"),
                      QStringLiteral("libro.xlsx"));
        {
            // The inner scope ends the statement and the record groups before the journal entry is
            // finished.
            RecordGroups groups(connection);
            StoreStatement insert(connection, QStringLiteral("insert into \"Marcas\" (\"Marca\") "
                                                             "values (:pMarca)"));
            for (const char* brand : {"HISTORIA A", "HISTORIA B"}) {
                insert.bind(QStringLiteral(":pMarca"), QString::fromLatin1(brand)).exec();
                // Each insert and its journal note come before the endRecord that closes their
                // group, so the two belong to the same record.
                journal.inserted("Marcas", {{"Marca", QString::fromLatin1(brand)}});
                groups.endRecord();
            }
            groups.finish();
        }
        journal.finish(2, 0, 0, QStringLiteral("terminada"), QString(), false);
        const QString count =
            QStringLiteral("select count(*) from \"Marcas\" where \"Marca\" starting 'HISTORIA'");
        QCOMPARE(store.scalar(count).toInt(), 2);

        HistoryDialog dialog(session);
        auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("historyTable"));
        auto* undo = dialog.findChild<QPushButton*>(QStringLiteral("undoButton"));
        QVERIFY(table && undo);
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("productos Verificar"));
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("libro.xlsx"));
        QVERIFY(!undo->isEnabled()); // nothing chosen yet
        table->selectRow(0);
        QVERIFY(undo->isEnabled());

        MessageBox::clearAnswered();
        // The answer is set before the click because the question is asked and answered while
        // click() runs. NoButton afterwards takes it back.
        MessageBox::setNextAnswer(confirmed ? QMessageBox::Yes : QMessageBox::No);
        undo->click();
        MessageBox::setNextAnswer(QMessageBox::NoButton);
        const QStringList answered = MessageBox::answered();
        QVERIFY(!answered.isEmpty());
        // Asked in both cases, so the count of two rows is checked before anything depends on the
        // answer.
        QVERIFY2(answered.first().contains(QStringLiteral("Marcas: 2 se borran")),
                 qPrintable(answered.first()));
        QCOMPARE(store.scalar(count).toInt(), confirmed ? 0 : 2);
        // A confirmed undo adds its own entry at row 0 and pushes the import down to row 1, where
        // column 8 then reads "deshecha". When declined, the import stays alone at row 0.
        QCOMPARE(table->rowCount(), confirmed ? 2 : 1); // the undo is journaled too
        QCOMPARE(table->item(confirmed ? 1 : 0, 8)->text(),
                 confirmed ? QStringLiteral("deshecha") : QStringLiteral("terminada"));
    }
};

QTEST_MAIN(HistoryDialogTest)
#include "HistoryDialogTest.moc"
