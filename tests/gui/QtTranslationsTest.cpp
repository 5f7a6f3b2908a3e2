/*
 * Opens real modal dialogs through FileDialog and MessageBox and compares their label and button
 * texts with the expected Spanish. Translations are installed once, before the test functions run.
 * Each test arms a timer, then makes a blocking call; the timer callback copies the texts out and
 * rejects the dialog, so the call returns and the comparisons follow.
 */
#include "QtTranslations.h"

#include "FileDialog.h"
#include "MessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Qt's own dialogs speak Spanish whatever the machine's locale (the test runs under C).
class QtTranslationsTest : public QObject
{
    Q_OBJECT

    // Runs inspect on the modal dialog once it shows, then closes it.
    template <typename Dialog, typename Inspect> static void whenShown(Inspect inspect)
    {
        // Must be armed before the blocking call: the zero timeout waits until an event loop runs,
        // which is then the dialog's own.
        QTimer::singleShot(0, [inspect] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            inspect(dialog);
            dialog->reject();
        });
    }

    static QStringList buttonTexts(QDialogButtonBox* box)
    {
        QStringList texts;
        for (QAbstractButton* button : box->buttons())
            texts.append(button->text());
        // Sorting makes the comparison independent of button order; '&' sorts before letters, so
        // "&Abrir" precedes "Cancelar".
        texts.sort();
        return texts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions.
        QVERIFY2(installQtTranslations(*qApp), "qt6-translations-l10n is not installed");
    }

    void theOpenDialogIsInSpanish()
    {
        QString lookIn, fileName;
        QStringList buttons;
        // Capturing locals by reference works because the call below blocks until the dialog
        // closes.
        whenShown<QFileDialog>([&](QFileDialog* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("opdgExcel"));
            lookIn = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text();
            fileName = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text();
            buttons = buttonTexts(dialog->findChild<QDialogButtonBox*>());
        });
        QCOMPARE(FileDialog::getOpenWorkbook(nullptr, QStringLiteral("productos")),
                 QString()); // closed: cancelled
        QCOMPARE(lookIn, QStringLiteral("Ver en:"));
        QCOMPARE(fileName, QStringLiteral("&Nombre de fichero:"));
        QCOMPARE(buttons, (QStringList{"&Abrir", "Cancelar"}));
    }

    void messageBoxButtonsAreInSpanish()
    {
        QStringList buttons;
        whenShown<QMessageBox>(
            [&](QMessageBox* box) { buttons = buttonTexts(box->findChild<QDialogButtonBox*>()); });
        MessageBox::show(nullptr, QStringLiteral("Confirmación"), QStringLiteral("¿Seguro?"),
                         QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(buttons, (QStringList{"&No", "&Sí"}));

        // The timer is single-shot, so the second box needs its own.
        whenShown<QMessageBox>(
            [&](QMessageBox* box) { buttons = buttonTexts(box->findChild<QDialogButtonBox*>()); });
        MessageBox::show(nullptr, QStringLiteral("Advertencia"), QStringLiteral("x"),
                         QMessageBox::Warning, QMessageBox::Ok);
        QCOMPARE(buttons, QStringList{"Aceptar"});
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "QtTranslationsTest.moc"
