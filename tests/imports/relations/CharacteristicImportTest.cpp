/*
 * Takes the characteristics importer through a workbook load, Verificar and the save. A load fills
 * the staging table FDMCaracteristica; ValidarCaracteristicas creates missing groups, types and
 * characteristics; BuscarCaracteristicas links characteristics to groups and removes from staging
 * the rows that are linked. The steps share the staging table, the rejected rows and the log, so a
 * reason recorded by Verificar turns up again in the save. The helpers turn staged rows and log
 * lines into plain strings that can be compared whole.
 */
#include "CharacteristicImporter.h"
#include "PartyFixture.h"
#include "StagingTable.h"
#include "StoreError.h"

#include <QFileInfo>
#include <QTest>

namespace {

// A characteristic row: group, key, description, type.
QStringList characteristic(const QString& grupo, const QString& clave,
                           const QString& tipo = QStringLiteral("AUDIO"))
{
    // The description follows from the key: K1 gives DESC K1. An empty key gives DESC with a
    // trailing blank, which is trimmed by the time Verificar logs it, as the expected line for an
    // empty key shows.
    return {grupo, clave, QStringLiteral("DESC ") + clave, tipo};
}

// Walks the table with its own cursor, so the caller's current row is lost; the cursor is put back
// on the first row before returning. A row reads like G/K/DESC K/AUDIO.
QStringList staged(StagingTable& table)
{
    QStringList out;
    for (table.first(); !table.eof(); table.next()) {
        QStringList values;
        for (int field = 0; field < 4; ++field)
            values << table.text(field);
        out << values.join(QLatin1Char('/'));
    }
    table.first();
    return out;
}

// Keeps the message of each matching line: the second part when the line is split at the arrows.
// value(1) yields an empty string where a line has no arrow, so the comparison fails without an
// index error.
QStringList logged(const PartyFixture& f, const QString& tail)
{
    QStringList out;
    for (const QString& line : f.logLines(tail))
        out << line.split(QStringLiteral(" ==> ")).value(1);
    return out;
}

// The tail names the step that wrote the line, which separates Verificar's lines from those of the
// load and the save in the one log.
QStringList verifyLines(const PartyFixture& f)
{
    return logged(f, QStringLiteral(" ==> Trevasol ==>ValidarCaracteristicas"));
}

QStringList saveLines(const PartyFixture& f)
{
    return logged(f, QStringLiteral(" ==> FUPrincipal ==>BuscarCaracteristicas"));
}

} // namespace

// Characteristics: the template, exact repeats, Verificar's creations with their mends, and the
// save's links.
class CharacteristicImportTest : public QObject
{
    Q_OBJECT

    static CharacteristicImporter& importer(PartyFixture& f)
    {
        // Tests call this again after a load to read the rejected rows, so they count on getting
        // the same importer back for the same fixture.
        return f.importer<CharacteristicImporter>("caracteristicas");
    }
    // QVERIFY leaves just this helper when it fails: the test is marked as failed but its next
    // statements still run. The second load within one test passes another name for its workbook.
    static void load(PartyFixture& f, const QList<QStringList>& rows,
                     const QString& name = QStringLiteral("caracteristicas"))
    {
        QVERIFY(
            importer(f).CargarCaracteristicas(f.workbook(name, PartyFixture::withHeader(4, rows))));
    }
    static int count(PartyFixture& f, const char* sql) { return f.store.scalar(sql).toInt(); }

private Q_SLOTS:
    // The template is itself a valid workbook with one sample row, so it can go through the column
    // check, the load, Verificar and the save unchanged.
    void theTemplateRunsFromLoadToSave()
    {
        PartyFixture f;
        CharacteristicImporter& characteristics = importer(f);
        const QString path = characteristics.CreaPlantillaCaracteristicas();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Plantilla_Caracteristicas.xls"));
        QVERIFY(characteristics.ValidarColumnasCaracteristicas(path));
        QVERIFY(characteristics.CargarCaracteristicas(path));
        QCOMPARE(staged(f.session.FDMCaracteristica),
                 QStringList{"ESTEREO/CDB/CARATULA DESMONTABLE/AUDIO"});
        const int groups = count(f, R"(select max("Grupo") from "Grupos")");
        characteristics.ValidarCaracteristicas();
        characteristics.BuscarCaracteristicas();
        // The joins follow the link to its characteristic, type and group, so a count of 1 proves
        // that the three exist and are tied together.
        QCOMPARE(count(f, R"(select count(*) from "Caracteristicas_Grupo" cg
                             join "Caracteristicas" c on c."Id" = cg."Caracteristica"
                             join "Tipo_Caracteristicas" t on t."Id" = c."Tipo"
                             join "Grupos" g on g."Grupo" = cg."Grupo"
                             where c."Clave" = 'CDB' and t."Descripcion" = 'AUDIO'
                             and g."Nombre" = 'ESTEREO')"),
                 1);
        QCOMPARE(count(f, R"(select "Grupo" from "Grupos" where "Nombre" = 'ESTEREO')"),
                 groups + 1);
        QVERIFY(f.session.FDMCaracteristica.isEmpty());
    }

    void exactRepeatsAreDroppedAndLogged_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("lines");
        // Blanks around a cell do not make a row different: they are trimmed from the second row's
        // group and key, and it counts as a repeat.
        QTest::newRow("identical")
            << QList<QStringList>{characteristic("G", "K"), characteristic(" G ", "K ")}
            << QStringList{"G/K/DESC K/AUDIO"}
            << QStringList{"Se elimina la caracteristica repetida: K DESC K"};
        QTest::newRow("case differs")
            << QList<QStringList>{characteristic("G", "K"), characteristic("G", "K", "audio")}
            << QStringList{"G/K/DESC K/AUDIO", "G/K/DESC K/audio"} << QStringList{};
        QTest::newRow("type differs")
            << QList<QStringList>{characteristic("G", "K"), characteristic("G", "K", "OTRO")}
            << QStringList{"G/K/DESC K/AUDIO", "G/K/DESC K/OTRO"} << QStringList{};
    }
    void exactRepeatsAreDroppedAndLogged()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, lines);
        PartyFixture f;
        load(f, rows);
        QCOMPARE(staged(f.session.FDMCaracteristica), kept);
        QCOMPARE(logged(f, QStringLiteral(" ==> FUPrincipal ==>CargarCaracteristicas")), lines);
        QCOMPARE(importer(f).rejections().rows().size(), lines.size());
    }

    void aNewGroupNamedTwiceIsCreatedOnceWithTheNextKey()
    {
        PartyFixture f;
        // Key 40 lies above the fixture's groups, so the next new group must get 41.
        f.store.exec(
            QStringLiteral(R"(insert into "Grupos" ("Grupo", "Nombre") values (40, 'ALTO'))"));
        // The first two rows share a missing group, the second also brings a missing type, and the
        // third names a group and a characteristic that both exist.
        load(f, {characteristic("NUEVO", "K1"), characteristic("NUEVO", "K2", "TIPO NUEVO"),
                 characteristic("ALTO", "BT")});
        importer(f).ValidarCaracteristicas();
        QCOMPARE(count(f, R"(select count(*) from "Grupos" where "Nombre" = 'NUEVO')"), 1);
        QCOMPARE(count(f, R"(select "Grupo" from "Grupos" where "Nombre" = 'NUEVO')"), 41);
        QCOMPARE(count(f, R"(select count(*) from "Tipo_Caracteristicas"
                             where "Descripcion" = 'TIPO NUEVO')"),
                 1);
        QCOMPARE(count(f, R"(select count(*) from "Caracteristicas" c join "Tipo_Caracteristicas" t
                             on t."Id" = c."Tipo" where c."Clave" = 'K2'
                             and t."Descripcion" = 'TIPO NUEVO')"),
                 1);
        // An existing characteristic is left as it is.
        QCOMPARE(
            f.store.scalar(R"(select "Descripcion" from "Caracteristicas" where "Clave" = 'BT')")
                .toString(),
            QStringLiteral("BLUETOOTH"));
        // Successful creations write no line under Verificar, and the three rows stay staged for
        // the save.
        QVERIFY(verifyLines(f).isEmpty());
        QCOMPARE(f.session.FDMCaracteristica.rowCount(), 3);
    }

    void emptyNamesAndMissingTypesCreateNothing_data()
    {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QStringList>("verifyLines");
        QTest::addColumn<QString>("saveLine");
        // The reason the row keeps from Verificar: what sends the operator to the right column.
        QTest::addColumn<QString>("cause");
        // The characteristic itself does not need its group.
        QTest::newRow("empty group")
            << characteristic("", "K1")
            << QStringList{"No se crea el grupo de la caracteristica K1 porque el nombre del "
                           "grupo esta vacio."}
            << "Se omite la caracteristica K1 del grupo  porque el grupo no existe."
            << "No se crea el grupo de la caracteristica K1 porque el nombre del grupo esta "
               "vacio.";
        QTest::newRow("refused group")
            << characteristic("MALO", "K1")
            << QStringList{"Ocurrio un error al guardar el grupo MALO "}
            << "Se omite la caracteristica K1 del grupo MALO porque el grupo no existe."
            << "Ocurrio un error al guardar el grupo MALO ";
        // One empty cell causes two lines: without a type the characteristic cannot be made
        // either. The cause to keep is the first line, since that points to the cell to fill in.
        QTest::newRow("empty type")
            << characteristic("G", "K1", "")
            << QStringList{"No se crea el tipo de la caracteristica K1 porque el tipo esta vacio.",
                           "No se crea la caracteristica K1 porque su tipo \"\" no existe."}
            << "Se omite la caracteristica K1 del grupo G porque la caracteristica no existe."
            << "No se crea el tipo de la caracteristica K1 porque el tipo esta vacio.";
        QTest::newRow("empty key")
            << characteristic("G", "")
            << QStringList{"No se crea la caracteristica DESC porque su clave esta vacia."}
            << "Se omite la caracteristica  del grupo G porque la caracteristica no existe."
            << "No se crea la caracteristica DESC porque su clave esta vacia.";
        QTest::newRow("refused type")
            << characteristic("G", "K1", "MALO")
            << QStringList{"Ocurrio un error al guardar el tipo de caracteristica: MALO ",
                           "No se crea la caracteristica K1 porque su tipo \"MALO\" no existe."}
            << "Se omite la caracteristica K1 del grupo G porque la caracteristica no existe."
            << "Ocurrio un error al guardar el tipo de caracteristica: MALO ";
    }
    void emptyNamesAndMissingTypesCreateNothing()
    {
        QFETCH(QStringList, row);
        QFETCH(QStringList, verifyLines);
        QFETCH(QString, saveLine);
        QFETCH(QString, cause);
        PartyFixture f;
        f.store.refuseRows(QStringLiteral("Tipo_Caracteristicas"), QStringLiteral("Descripcion"),
                           QStringLiteral("MALO"));
        f.store.refuseRows(QStringLiteral("Grupos"), QStringLiteral("Nombre"),
                           QStringLiteral("MALO"));
        const bool groupMade = !row[0].isEmpty() && row[0] != QStringLiteral("MALO");
        const int groups = count(f, R"(select count(*) from "Grupos")");
        const int types = count(f, R"(select count(*) from "Tipo_Caracteristicas")");
        const int characteristics = count(f, R"(select count(*) from "Caracteristicas")");
        load(f, {row});
        importer(f).ValidarCaracteristicas();
        // The fetched column hides the helper of the same name, so the call needs the leading ::.
        const QStringList lines = ::verifyLines(f);
        QCOMPARE(lines.size(), verifyLines.size());
        // Compares beginnings, so that whatever follows the expected text, such as a store error,
        // need not be spelled out.
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(lines[i].startsWith(verifyLines[i]), qPrintable(lines[i]));
        QCOMPARE(count(f, R"(select count(*) from "Grupos" where "Nombre" = '')"), 0);
        QCOMPARE(count(f, R"(select count(*) from "Grupos")"), groups + (groupMade ? 1 : 0));
        // No case may add a type: it is AUDIO, which exists, or it is empty or refused.
        QCOMPARE(count(f, R"(select count(*) from "Tipo_Caracteristicas")"), types);
        // In these cases group and characteristic are opposites. The rows without a group have a
        // valid key and type, so the characteristic is made; the rows of group G fail on the key
        // or the type. With an empty group, groups grow by 0 and characteristics by 1.
        QCOMPARE(count(f, R"(select count(*) from "Caracteristicas")"),
                 characteristics + (groupMade ? 0 : 1));

        // Verificar keeps the row as rejected with its own reason, once however often it runs.
        importer(f).ValidarCaracteristicas();
        const QList<RejectedRow> verified = importer(f).rejections().rows();
        QCOMPARE(verified.size(), 1);
        QCOMPARE(verified[0].step, ImportStep::Verificar);
        // The header is sheet row 1, so the one data row is row 2.
        QCOMPARE(verified[0].sheetRow, 2);
        QVERIFY2(verified[0].reason.startsWith(cause), qPrintable(verified[0].reason));
        QVERIFY(f.session.FDMCaracteristica.reasonAt(0).startsWith(cause));

        // The row stays staged for Guardar, which skips it naming Verificar's reason.
        QCOMPARE(importer(f).BuscarCaracteristicas().refused, 1);
        const QStringList saved = saveLines(f);
        QCOMPARE(saved.size(), 1);
        QVERIFY2(saved[0].startsWith(saveLine + QStringLiteral(" En Verificar: ") + cause),
                 qPrintable(saved[0]));
        QCOMPARE(f.session.FDMCaracteristica.rowCount(), 1);
        // What the "Motivos" sheet shows: the row's last reason.
        const RejectedRow last = importer(f).rejections().rows().constLast();
        QCOMPARE(last.sheetRow, 2);
        QVERIFY2(last.reason.contains(cause), qPrintable(last.reason));
        QCOMPARE(f.session.FDMCaracteristica.reasonAt(0), last.reason);
    }

    // A row already linked is the row itself in the store: it is skipped as existing (logged,
    // gone from the table, neither refused nor in the rejected rows), so saving the same rows
    // twice links them once and the second save refuses nothing.
    void savingTheSameRowsTwiceLinksThemOnce()
    {
        PartyFixture f;
        f.store.refuseRows(QStringLiteral("Caracteristicas_Grupo"), QStringLiteral("Grupo"),
                           QStringLiteral("3"));
        // CHI is linked to REFRESCOS in the demo; LÁCTEOS (3) refuses every link.
        load(f, {characteristic("REFRESCOS", "CHI"), characteristic("ACEITES", "BT"),
                 characteristic("LÁCTEOS", "USB")});
        // Verificar is not run, as the groups and characteristics named here exist. CHI is
        // skipped, BT is linked and USB is refused by the store, so refused is 1.
        QCOMPARE(importer(f).BuscarCaracteristicas().refused, 1);
        QCOMPARE(count(f, R"(select count(*) from "Caracteristicas_Grupo" where "Grupo" = 1)"), 1);
        const QStringList lines = saveLines(f);
        // BT's successful link writes no line. USB comes before CHI although CHI was loaded first,
        // which matches the order of the group names.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(QStringLiteral("Error al insertar la caracteristica por "
                                                    "grupo: DESC USB. ERROR: ")),
                 qPrintable(lines[0]));
        QCOMPARE(lines[1], QStringLiteral("Se omite la caracteristica CHI del grupo REFRESCOS "
                                          "porque ya esta ligada al grupo."));
        QCOMPARE(staged(f.session.FDMCaracteristica), QStringList{"LÁCTEOS/USB/DESC USB/AUDIO"});
        QCOMPARE(importer(f).rejections().rows().size(), 1);

        // This load replaces the staged rows: USB, kept from the first save, is gone, or the next
        // save would refuse it again. The rejected rows are not cleared by a load.
        load(f, {characteristic("ACEITES", "BT")}, QStringLiteral("otra"));
        QCOMPARE(importer(f).BuscarCaracteristicas().refused, 0);
        QCOMPARE(count(f, R"(select count(*) from "Caracteristicas_Grupo" where "Grupo" = 1)"), 1);
        QVERIFY(f.session.FDMCaracteristica.isEmpty());
        QCOMPARE(importer(f).rejections().rows().size(), 1); // USB's, from the first save
    }

    void aFailedSaveShowsTheGridAgain()
    {
        PartyFixture f;
        load(f, {characteristic("ACEITES", "BT")});
        // Without the table the link query itself fails, so the error leaves the save instead of
        // being booked against one row.
        f.store.exec(QStringLiteral(R"(drop table "Caracteristicas_Grupo")"));
        QVERIFY_THROWS_EXCEPTION(StoreError, importer(f).BuscarCaracteristicas());
        // Controls disabled for the save must be enabled again even when an exception ends it, and
        // the unsaved row must still be staged.
        QVERIFY(!f.session.FDMCaracteristica.controlsDisabled());
        QCOMPARE(f.session.FDMCaracteristica.rowCount(), 1);
    }
};

QTEST_MAIN(CharacteristicImportTest)
#include "CharacteristicImportTest.moc"
