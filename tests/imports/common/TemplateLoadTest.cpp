#include "Importer.h"
#include "PartyFixture.h"
#include "RegionalFormat.h"
#include "Sheet.h"
#include "StagingTable.h"

#include <QLocale>
#include <QTest>

// Every template loads as it was written, whatever decimal separator the machine's regional
// settings give: its number samples are number cells, and number-like texts (a postal code,
// a SAT code) stay texts.
class TemplateLoadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { RegionalFormat::setCurrent(RegionalFormat()); }

    void anUntouchedTemplateLoadsUnderAnyLocale_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("numberColumn"); // of a number sample in row 2
        QTest::addColumn<int>("textColumn");   // of a text sample that reads as a number
        const QList<std::tuple<const char*, int, int>> kinds = {
            {"productos", 12, 20},         {"clientes", 15, 8}, {"proveedores", 14, 7},
            {"empleados", 6, 5},           {"kits", 3, 0},      {"presentaciones", 3, 1},
            {"proveedores-producto", 4, 3}};
        for (const char* locale : {"es_ES", "de_DE", "en_US"}) {
            for (const auto& [kind, number, text] : kinds)
                QTest::addRow("%s %s", kind, locale) << kind << number << text;
        }
    }
    void anUntouchedTemplateLoadsUnderAnyLocale()
    {
        QFETCH(QString, kind);
        QFETCH(int, numberColumn);
        QFETCH(int, textColumn);
        const QString locale = QString::fromLatin1(QTest::currentDataTag()).section(u' ', 1);
        PartyFixture f;
        RegionalFormat::setCurrent(RegionalFormat::fromLocale(QLocale(locale)));
        Importer& importer = *f.session.importer(kind);

        const QString path = importer.writeTemplate();
        const auto sheet = WorkbookReader::readFirstSheet(path);
        QCOMPARE(sheet->kind(2, numberColumn), CellKind::Number);
        if (textColumn > 0)
            QCOMPARE(sheet->kind(2, textColumn), CellKind::Text);

        QVERIFY(importer.validateColumns(path));
        QVERIFY(importer.load(path));
        QVERIFY(importer.staging().rowCount() > 0);
        QCOMPARE(f.op.lines(), QStringList());
        if (kind == QStringLiteral("productos")) {
            StagingTable& products = importer.staging();
            products.first();
            QCOMPARE(products.number(QStringLiteral("Costo")), 2.4583);
        }
    }
};

QTEST_GUILESS_MAIN(TemplateLoadTest)
#include "TemplateLoadTest.moc"
