/*
 * Writes a one-row staging table to a CSV file and compares the file's bytes with the expected
 * text, once for each data row. The table has a text field and a float field, so each run checks
 * both that formula-like text is defused and that the number beside it is left alone.
 */
#include "StagingCsv.h"

#include "StagingTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class StagingCsvTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A cell may hold a formula's text; the export must not let a spreadsheet run it.
    void textsThatStartLikeFormulasAreDefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        // The apostrophe stands inside the outer quotes, and the cell's own quotes are doubled. In
        // the next row neither the apostrophe nor the space makes the cell need quotes.
        QTest::newRow("equals") << "=HYPERLINK(\"x\")" << QByteArray("\"'=HYPERLINK(\"\"x\"\")\"");
        QTest::newRow("plus") << "+52 81" << QByteArray("'+52 81");
        QTest::newRow("minus") << "-1+1" << QByteArray("'-1+1");
        QTest::newRow("at") << "@SUM(A1)" << QByteArray("'@SUM(A1)");
        QTest::newRow("plain") << "ACEITE" << QByteArray("ACEITE");
        QTest::newRow("inner sign") << "A=B" << QByteArray("A=B");
    }
    void textsThatStartLikeFormulasAreDefused()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        StagingTable table(QStringLiteral("FDMPrueba"));
        table.addField(QStringLiteral("Texto"), FieldType::Text, 100);
        table.addField(QStringLiteral("Numero"), FieldType::Float);
        table.append();
        table.setText(0, text);
        table.setNumber(1, -2.5);
        table.post();

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("salida.csv"));
        writeStagingCsv(table, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Numbers stay numbers: a negative one is not a formula.
        QCOMPARE(file.readAll(), QByteArray("Texto,Numero\n") + written + ",-2.5\n");
    }
};

QTEST_GUILESS_MAIN(StagingCsvTest)
#include "StagingCsvTest.moc"
