#include "ImportSession.h"
#include "Importer.h"
#include "OfficeFlatCopy.h"
#include "PartyFixture.h"
#include "RecordingOperator.h"
#include "Sheet.h"
#include "TemplateChoices.h"
#include "TestStore.h"
#include "XlrdScript.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kSheet = QStringLiteral("Productos");

} // namespace

// The templates help the operator fill them: each header cell carries a note saying what its
// column takes, and the columns with fixed choices a drop-down list read from the store, seen
// so by the programs the operator opens them with.
class TemplateHelpTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void xlrdReadsANoteOnEveryHeader()
    {
        if (XlrdScript::python().isEmpty())
            QSKIP("python3 with xlrd is not installed");
        PartyFixture f;
        for (const auto& importer : f.session.importers()) {
            const QString path = importer->writeTemplate();
            if (!path.endsWith(QLatin1String(".xls")))
                continue;
            QString error;
            const QJsonObject read = XlrdScript::run(QStringLiteral(R"(
import json, sys, xlrd
sheet = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)
json.dump({'header': sheet.row_values(0),
           'notes': [sheet.cell_note_map[0, c].text if (0, c) in sheet.cell_note_map else ''
                     for c in range(sheet.ncols)],
           'elsewhere': [k for k in sheet.cell_note_map if k[0] != 0]}, sys.stdout)
)"),
                                                     path, error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            const QStringList header =
                read.value(QLatin1String("header")).toVariant().toStringList();
            if (!importer->templateHeaders().isEmpty())
                QCOMPARE(header, importer->templateHeaders());
            const QStringList notes = read.value(QLatin1String("notes")).toVariant().toStringList();
            QCOMPARE(notes.size(), header.size());
            for (int c = 0; c < notes.size(); ++c) {
                QVERIFY2(notes[c].size() > 10, qPrintable(importer->kind() + ": " + header[c]));
                QVERIFY2(notes[c].contains(QLatin1String("Texto")) ||
                             notes[c].contains(QStringLiteral("Número")) ||
                             notes[c].contains(QStringLiteral("S (sí)")),
                         qPrintable(notes[c]));
            }
            QVERIFY(read.value(QLatin1String("elsewhere")).toArray().isEmpty());
        }
    }

    // The products template on the demo store, with a group whose name holds a comma and a
    // quote: LibreOffice shows its notes and the store's lists, strict where the load refuses
    // another value and open where Verificar creates it. The cost export has its notes too.
    void libreOfficeShowsTheStoreLists()
    {
        if (OfficeFlatCopy::office().isEmpty())
            QSKIP("LibreOffice is not installed");
        PartyFixture f;
        const QString tricky = QStringLiteral("ACEITES, \"FINOS\"");
        f.store.exec(QStringLiteral(R"(insert into "Grupos" ("Grupo", "Nombre") values (99, '%1'))")
                         .arg(tricky));
        const QString path = f.session.importer(QStringLiteral("productos"))->writeTemplate();
        const QString costs = f.session.importer(QStringLiteral("costos"))->writeTemplate();
        QTemporaryDir folder;
        const QList<OfficeFlatCopy> copies = OfficeFlatCopy::convert({path, costs}, folder.path());
        QCOMPARE(copies.size(), 2);
        // The cost export: 7 fixed columns and a price per active list, a note on each.
        const auto& costNotes = copies.last().notes.value(QStringLiteral("Costos"));
        QCOMPARE(costNotes.size(), 9);
        const QString priceNotes = costNotes.value(QStringLiteral("1,8")) + costNotes.value("1,9");
        QVERIFY(priceNotes.contains(QStringLiteral("«Publico»")) &&
                priceNotes.contains(QStringLiteral("«Mayoreo»")));
        const OfficeFlatCopy& copy = copies.first();

        // 20 fixed columns, 2 per active price list, 1 per active warehouse: a note on each.
        QCOMPARE(copy.notes.value(kSheet).size(), 26);
        QVERIFY(copy.notes.value(kSheet).value(QStringLiteral("1,21")).contains("Publico"));

        QCOMPARE(copy.cells.value(kSheet).value(QStringLiteral("2,8")), "INVENTARIO");

        const auto validationOf = [&](int column) {
            return copy.validations.value(
                copy.cellValidations.value(kSheet).value(QStringLiteral("2,%1").arg(column)));
        };
        const QList<std::tuple<int, QString, QString>> inlineLists = {
            {8, R"("INVENTARIO";"KIT";"RECETA";"SERVICIO")", "stop"},
            {19, R"("CONSUMO INTERNO";"INSUMO";"VENTA")", "stop"},
            {18, R"("S";"N")", "stop"},
        };
        for (const auto& [column, values, messageType] : inlineLists) {
            const OfficeFlatCopy::Validation validation = validationOf(column);
            QVERIFY2(validation.condition.endsWith(QStringLiteral("in-list(%1)").arg(values)),
                     qPrintable(validation.condition));
            QCOMPARE(validation.messageType, messageType);
        }
        QCOMPARE(validationOf(5).messageType, QStringLiteral("information")); // MEDIDA
        QVERIFY(validationOf(5).condition.contains(QLatin1String("\"PZA\"")));

        // The groups go to the hidden sheet, the tricky name whole among them.
        const OfficeFlatCopy::Validation groups = validationOf(4);
        QCOMPARE(groups.messageType, QStringLiteral("information"));
        QVERIFY2(groups.condition.contains(QLatin1String("Lista_GRUPO")),
                 qPrintable(groups.condition));
        QVERIFY(copy.hiddenSheets.contains(QStringLiteral("Listas")));
        const QStringList listed = copy.cells.value(QStringLiteral("Listas")).values();
        QVERIFY2(listed.contains(tricky), qPrintable(listed.join(u'|')));
        QVERIFY(listed.contains(QStringLiteral("ACEITES")));
        // Columns without fixed choices have none.
        QVERIFY(validationOf(1).condition.isEmpty());
        QVERIFY(validationOf(12).condition.isEmpty());
    }

    // A store of an older schema, without the table of a list: no list, and no failure.
    void aMissingTableGivesNoList()
    {
        TestStore store;
        store.exec(QStringLiteral(R"(drop table "Unidades")"));
        RecordingOperator op;
        ImportSession session;
        QVERIFY(session.FormCreate());
        TemplateChoices choices(session);
        QCOMPARE(choices.values(ChoiceSource::Units), QStringList());
        QCOMPARE(choices.values(ChoiceSource::ProductUses),
                 (QStringList{"CONSUMO INTERNO", "INSUMO", "VENTA"}));
        const QString path = session.importer(QStringLiteral("presentaciones"))->writeTemplate();
        QCOMPARE(WorkbookReader::readFirstSheet(path)->text(1, 2), QStringLiteral("UNIDAD"));
    }
};

QTEST_GUILESS_MAIN(TemplateHelpTest)
#include "TemplateHelpTest.moc"
