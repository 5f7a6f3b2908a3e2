/*
 * Checks the client import against a store with demo data, from workbook to staged rows to saved
 * clients. A test usually builds its own fixture, loads a small workbook into the staging table,
 * runs one importer step and then reads the store, the log and the rows still staged. Saved
 * clients leave the staging table and refused ones stay, so the staged names tell what a save
 * turned away. The workflow test near the end runs the same steps through the tab's button
 * handlers, with controls held in memory.
 */
#include "ClientImporter.h"
#include "EmployeeImporter.h"
#include "ImportWorkflow.h"
#include "PartyFixture.h"
#include "RecordGroups.h"
#include "RejectedRowsFile.h"
#include "SheetLoadError.h"
#include "StagingTable.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace {

// Cells in a client row; the workflow test checks that the importer's template has as many
// headers.
constexpr int kWidth = 18;
// Sheet columns count from 1 while a QStringList counts from 0, so direct access subtracts one:
// Zona, column 18, is cell 17.
enum Column
{
    Nombre = 1,
    RazonSocial = 4,
    Limite = 15,
    Plazo = 16,
    Agente = 17,
    Zona = 18
};

// The NOMBRE cell is filled even when the business name is empty, so client(QString()) is not a
// blank row, unlike PartyFixture::row(kWidth, {}).
QStringList client(const QString& razonSocial, const QString& zona = QString(),
                   const QString& agente = QString())
{
    return PartyFixture::row(kWidth, {{Nombre, QStringLiteral("N")},
                                      {RazonSocial, razonSocial},
                                      {Agente, agente},
                                      {Zona, zona}});
}

// Walks the table with its own cursor and puts it back on the first row. The names come in
// business-name order, not sheet order, so expected lists are written sorted: rows loaded as B,
// blank, A read back as blank, A, B.
QStringList stagedNames(StagingTable& table)
{
    QStringList names;
    for (table.first(); !table.eof(); table.next())
        names << table.text(QStringLiteral("Razon Social"));
    table.first();
    return names;
}

// The tab's controls in memory: the workbook the dialog would give, the button states.
class MemoryControls : public TabControls
{
public:
    // The button's enum value is used directly as the array index, so the values must stay between
    // 0 and 3 unless the array grows.
    void setButtonEnabled(TabButton b, bool on) override { enabled[int(b)] = on; }
    bool isButtonEnabled(TabButton b) const override { return enabled[int(b)]; }
    void setPath(const QString& p) override { path_ = p; }
    QString path() const override { return path_; }
    // Stands in for the file dialog, so a test has to set chosen before it calls buscarClick.
    QString chooseWorkbook() override { return chosen; }

    bool enabled[4] = {true, true, false, false};
    QString path_, chosen;
};

} // namespace

// Clients: loading, zones and duplicates at Verificar, and the save with codes, zones and agents.
class ClientImportTest : public QObject
{
    Q_OBJECT

    void load(PartyFixture& f, const QList<QStringList>& rows)
    {
        // The header takes sheet row 1, so the first client given here is row 2, the number that
        // log lines and rejection reasons use.
        QVERIFY(f.importer<ClientImporter>("clientes")
                    .CargarClientes(f.workbook(QStringLiteral("clientes"),
                                               PartyFixture::withHeader(kWidth, rows))));
    }

private Q_SLOTS:
    void numbersThatDoNotReadBecomeZero_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("term");
        QTest::addColumn<double>("expectedLimit");
        QTest::addColumn<int>("expectedTerm");
        // Spaces around a number do not spoil it: " 2500.5 " reads as 2500.5.
        QTest::newRow("plain") << " 2500.5 "
                               << "30" << 2500.5 << 30;
        // A term has to be a whole number, so "1.5" becomes 0 and is not rounded or cut to 1.
        QTest::newRow("word and fraction") << "mucho"
                                           << "1.5" << 0.0 << 0;
        // The comma makes the whole text unreadable, so "100,000" gives 0, neither 100000 nor 100.
        // An empty term gives 0 too.
        QTest::newRow("thousands separator, empty") << "100,000"
                                                    << "" << 0.0 << 0;
    }

    void numbersThatDoNotReadBecomeZero()
    {
        QFETCH(QString, limit);
        QFETCH(QString, term);
        QFETCH(double, expectedLimit);
        QFETCH(int, expectedTerm);
        PartyFixture f;
        load(f, {PartyFixture::row(
                    kWidth, {{RazonSocial, QStringLiteral("A")}, {Limite, limit}, {Plazo, term}})});
        StagingTable& table = f.session.FDMClientes;
        // An unreadable number costs the client that value only; the row is still staged.
        QCOMPARE(table.rowCount(), 1);
        QCOMPARE(table.number(QStringLiteral("Limite Saldo")), expectedLimit);
        QCOMPARE(table.integer(QStringLiteral("Plazo CxC")), expectedTerm);
    }

    // Trimming takes spaces and tabs from both ends and leaves inner runs alone, so " \tB  Y  C
    // \t" keeps its double spaces. That matters later, because business names are matched exactly.
    void textsAreTrimmedAndBlankRowsKept()
    {
        PartyFixture f;
        load(f, {client(QStringLiteral(" \tB  Y  C \t")), PartyFixture::row(kWidth, {}),
                 client(QStringLiteral("A"))});
        // A blank row in between stays a row of empty texts, first in business-name order.
        QCOMPARE(stagedNames(f.session.FDMClientes),
                 (QStringList{QString(), QStringLiteral("A"), QStringLiteral("B  Y  C")}));
    }

    // Every line of the load names its procedure, and they come in the sheet's row order:
    // a note on a loaded row and the drop of the next are read where the rows are.
    void loadLinesNameTheLoaderInSheetOrder()
    {
        PartyFixture f;
        QStringList cut = client(QStringLiteral("CORTADO"));
        // Too long for the field: the name is cut and noted in the log, and the row stays.
        cut[Nombre - 1] = QString(300, QLatin1Char('n'));
        QStringList cutAgain = client(QStringLiteral("CORTADO OTRA VEZ"));
        cutAgain[Nombre - 1] = QString(300, QLatin1Char('m'));
        // These become sheet rows 2 to 5. Cut rows (2 and 4) alternate with dropped ones (3 and 5,
        // which carry currency signs), so a loader that logged all cuts first and all drops
        // afterwards would fail the order checks below.
        load(f, {cut, client(QStringLiteral("EURO €")), cutAgain,
                 client(QStringLiteral("LIBRA £"), QStringLiteral("ZONA ₤"))});
        const QStringList lines = f.loggedTexts(QStringLiteral("CargarClientes"));
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines[0].startsWith(QStringLiteral("Renglon 2: el campo NOMBRE se corto")),
                 qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith(QStringLiteral("Se elimina el renglon 3:")),
                 qPrintable(lines[1]));
        QVERIFY2(lines[2].startsWith(QStringLiteral("Renglon 4: el campo NOMBRE se corto")),
                 qPrintable(lines[2]));
        QVERIFY2(lines[3].startsWith(QStringLiteral("Se elimina el renglon 5:")),
                 qPrintable(lines[3]));
        // The lookup above sees only lines filed under CargarClientes; a line logged without a
        // procedure name would show up here.
        QVERIFY(f.loggedTexts(QString()).isEmpty());
    }

    // A sheet with a header and no data rows throws SheetLoadError. The rows of the earlier load
    // must survive it, so the loader may not give up the staged rows until the new sheet has
    // proved loadable.
    void aWorkbookThatCannotLoadLeavesTheStagedRows()
    {
        PartyFixture f;
        load(f, {client(QStringLiteral("PREVIO"))});
        const QString headerOnly =
            f.workbook(QStringLiteral("vacio"), {PartyFixture::header(kWidth)});
        QVERIFY_THROWS_EXCEPTION(SheetLoadError,
                                 f.importer<ClientImporter>("clientes").CargarClientes(headerOnly));
        QCOMPARE(stagedNames(f.session.FDMClientes), QStringList{QStringLiteral("PREVIO")});
    }

    void zonesAreCreatedOnceAndByExactName()
    {
        PartyFixture f;
        load(f, {client(QStringLiteral("A"), QStringLiteral("Norte")),
                 client(QStringLiteral("B"), QStringLiteral("norte")),
                 client(QStringLiteral("C"), QStringLiteral("Norte")),
                 client(QStringLiteral("D"), QStringLiteral("OMX")), client(QStringLiteral("E"))});
        // Of the five rows, the two "Norte" share one new zone, "norte" gets its own because case
        // counts, "OMX" is already stored, and the empty zone of E creates nothing.
        f.importer<ClientImporter>("clientes").BuscaZona();
        QCOMPARE(f.store.scalar(R"(select count(*) from "Zonas" where "Nombre" = 'Norte')").toInt(),
                 1);
        QCOMPARE(f.store.scalar(R"(select count(*) from "Zonas" where "Nombre" = 'norte')").toInt(),
                 1);
        QCOMPARE(f.store.scalar(R"(select count(*) from "Zonas")").toInt(), 4); // OMX, CENTRO + 2
    }

    void aRefusedZoneIsLoggedAndVerificarGoesOn()
    {
        PartyFixture f;
        // The store will turn down any zone with this name. It belongs to client A, staged ahead
        // of B, so finding BUENA afterwards shows that one refusal does not end the work on zones.
        f.store.refuseRows(QStringLiteral("Zonas"), QStringLiteral("Nombre"),
                           QStringLiteral("MALA"));
        load(f, {client(QStringLiteral("A"), QStringLiteral("MALA")),
                 client(QStringLiteral("B"), QStringLiteral("BUENA"))});
        f.importer<ClientImporter>("clientes").verify();
        QCOMPARE(f.logLines(QStringLiteral("Ocurrio un error al guardar la zona ")).size(), 1);
        // The error line names BuscaZona although the test calls verify, which runs the zone step
        // itself.
        QVERIFY(f.logLines(QStringLiteral("==> Trevasol ==>BuscaZona")).size() == 1);
        QCOMPARE(f.store.scalar(R"(select count(*) from "Zonas" where "Nombre" = 'BUENA')").toInt(),
                 1);
    }

    void verificarRemovesOneStagedRowPerStoredClient()
    {
        PartyFixture f;
        // A stored client with an empty business name gives the empty staged row something it
        // could match; that row is expected to stay all the same.
        f.store.exec(R"(insert into "Clientes" ("Cliente", "Razon_Social") values (50, ''))");
        const QString stored = QStringLiteral("TIENDITA DOÑA LUPE"); // in the demo data
        load(f, {client(stored), client(stored), client(QStringLiteral("tiendita doña lupe")),
                 client(QStringLiteral("TIENDITA  DOÑA LUPE")), client(QString())});
        // Five rows go in and four remain. The one stored client removes one of its two staged
        // copies, not both, and the variants in lower case or with a double space do not match it.
        f.importer<ClientImporter>("clientes").ValidarClientes();
        QCOMPARE(stagedNames(f.session.FDMClientes),
                 (QStringList{QString(), QStringLiteral("TIENDITA  DOÑA LUPE"), stored,
                              QStringLiteral("tiendita doña lupe")}));
    }

    // New codes continue from what the store already holds: 3 and 4 after the demo clients, 1 and
    // 2 when the table is empty.
    void clientCodesFollowTheLargestKey_data()
    {
        QTest::addColumn<bool>("emptyTable");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("empty table") << true << QStringList{"1", "2"};
        QTest::newRow("demo clients") << false << QStringList{"3", "4"};
    }

    void clientCodesFollowTheLargestKey()
    {
        QFETCH(bool, emptyTable);
        QFETCH(QStringList, codes);
        PartyFixture f;
        if (emptyTable) {
            // The store then numbers the new clients 1 and 2.
            f.store.exec(R"(delete from "Clientes")");
            // Deleting rows does not move a sequence back, so without this the new clients would
            // be numbered on from the old ones.
            f.store.exec(R"(alter sequence GEN_CLIENTES restart with 0)");
        }
        load(f, {client(QStringLiteral("NUEVO A")), client(QStringLiteral("NUEVO B"))});
        const SaveOutcome outcome = f.importer<ClientImporter>("clientes").GuardarClientes();
        QCOMPARE(outcome.refused, 0);
        // Everything was saved, so nothing may remain staged.
        QVERIFY(f.session.FDMClientes.isEmpty());
        // Codes are given out in staged order, so NUEVO A takes the lower one.
        for (int i = 0; i < codes.size(); ++i) {
            const QString name = i == 0 ? QStringLiteral("NUEVO A") : QStringLiteral("NUEVO B");
            QCOMPARE(f.store
                         .scalar(QStringLiteral(R"(select "ClavClie" from "Clientes"
                                                  where "Razon_Social" = '%1')")
                                     .arg(name))
                         .toString(),
                     codes[i]);
        }
    }

    void zonesAndAgentsResolveByExactName()
    {
        PartyFixture f;
        // The agent is an employee imported by the employees tab.
        StagingTable& employees = f.session.FDMEmpleado;
        employees.append();
        employees.setText(QStringLiteral("Usuario"), QStringLiteral("vendedor1"));
        employees.post();
        // The employee has to be in the store before the clients are saved, since the agent's name
        // is resolved to a stored employee's key.
        QCOMPARE(f.importer<EmployeeImporter>("empleados").GuardarEmpleados().refused, 0);

        // A matches both names exactly. B differs from the stored zone in case only. C has no
        // zone, and its agent differs from vendedor1 in case only.
        load(f, {client(QStringLiteral("A"), QStringLiteral("CENTRO"), QStringLiteral("vendedor1")),
                 client(QStringLiteral("B"), QStringLiteral("centro"), QStringLiteral("OMX")),
                 client(QStringLiteral("C"), QString(), QStringLiteral("VENDEDOR1"))});
        f.importer<ClientImporter>("clientes").GuardarClientes();
        // Joins five columns into one text so that a single comparison covers them. In SQL a null
        // operand makes the whole concatenation null, so a full text also shows that none of the
        // five is null, while a client that was not stored reads as an empty string.
        auto keys = [&](const char* name) {
            return f.store
                .scalar(QStringLiteral(R"(select "Zona" || '/' || "Empleado" || '/' || "UsoCFDI"
                                         || '/' || "Precio" || '/' || "Status" from "Clientes"
                                         where "Razon_Social" = '%1')")
                            .arg(QLatin1String(name)))
                .toString();
        };
        // Zone 2 and employee 2 are the resolved keys; the other three values are not in the sheet
        // row and are filled in by the save.
        QCOMPARE(keys("A"), QStringLiteral("2/2/G01/1/1"));
        // A named zone missing from the store refuses the client rather than zone 0.
        QCOMPARE(keys("B"), QString());
        QCOMPARE(stagedNames(f.session.FDMClientes), QStringList{QStringLiteral("B")});
        QCOMPARE(f.logLines(QStringLiteral("Error al insertar el cliente: B. ERROR: la zona centro "
                                           "no existe en la base de datos ==> FUPrincipal "
                                           "==>GuardarClientes"))
                     .size(),
                 1);
        // An agent that is not found is treated more mildly than a zone: the client is saved with
        // employee 0. An empty zone likewise becomes 0, and only a named but missing one refuses
        // the client.
        QCOMPARE(keys("C"), QStringLiteral("0/0/G01/1/1"));
        QCOMPARE(f.store
                     .scalar(R"(select count(*) from "Clientes" where "Razon_Social" = 'A'
                                   and "Ultima_Compra" = current_date and "Cumple" = current_date)")
                     .toInt(),
                 1);
    }

    // Group commits change when rows are committed, not which: a refused client and a missing
    // zone in the middle of a group give the same table and codes as one commit per client.
    void groupsStoreWhatLoneClientsStore()
    {
        // Slot 0 keeps the result of one commit per client, slot 1 that of the default group size.
        QStringList clients[2], staged[2];
        for (const int groupSize : {1, GroupLimits{}.records}) {
            // A new fixture for each run, so that both start from the same stored clients and the
            // codes can be compared.
            PartyFixture f;
            const int run = groupSize == 1 ? 0 : 1;
            // The second limit is the same in both runs, which leaves the record count as their
            // only difference.
            f.session.FDCConexion.setGroupLimits(GroupLimits{groupSize, 3'600'000});
            f.store.refuseRows(QStringLiteral("Clientes"), QStringLiteral("Razon_Social"),
                               QStringLiteral("MALA SA"));
            load(f, {client(QStringLiteral("A SA"), QStringLiteral("OMX")),
                     client(QStringLiteral("B SA"), QStringLiteral("NO EXISTE")),
                     client(QStringLiteral("C SA")), client(QStringLiteral("MALA SA")),
                     client(QStringLiteral("D SA"), QStringLiteral("OMX"))});
            // Two different refusals: B SA for its missing zone, found by the importer, and MALA
            // SA by the store itself.
            QCOMPARE(f.importer<ClientImporter>("clientes").GuardarClientes().refused, 2);
            clients[run] = f.store.tableRows(QStringLiteral("Clientes"));
            staged[run] = stagedNames(f.session.FDMClientes);
        }
        QCOMPARE(clients[1], clients[0]);
        QCOMPARE(staged[1], staged[0]);
        // The comparisons above would also pass if both runs were wrong in the same way, so the
        // result is pinned to the names expected.
        QCOMPARE(staged[0], (QStringList{QStringLiteral("B SA"), QStringLiteral("MALA SA")}));
    }

    void refusedClientsAreLoggedCountedAndKeptStaged()
    {
        PartyFixture f;
        // Makes the store refuse this one business name, so the failure comes from the insert and
        // not from the importer's own checks.
        f.store.refuseRows(QStringLiteral("Clientes"), QStringLiteral("Razon_Social"),
                           QStringLiteral("MALA SA"));
        load(f, {client(QStringLiteral("BUENA SA")), client(QStringLiteral("MALA SA")),
                 client(QStringLiteral("OTRA SA"))});
        const SaveOutcome outcome = f.importer<ClientImporter>("clientes").GuardarClientes();
        // The outcome counts refused rows only; the two clients saved around it do not show in it.
        QCOMPARE(outcome.refused, 1);
        QCOMPARE(stagedNames(f.session.FDMClientes), QStringList{QStringLiteral("MALA SA")});
        const QStringList lines = f.logLines(
            QStringLiteral("Error al insertar el cliente: MALA SA. ERROR: StoreError--"));
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].endsWith(QStringLiteral("==> FUPrincipal ==>GuardarClientes")));
        QCOMPARE(f.store
                     .scalar(R"(select count(*) from "Clientes"
                                   where "Razon_Social" in ('BUENA SA', 'OTRA SA'))")
                     .toInt(),
                 2);

        // Pressed again, only the refused row is tried.
        f.importer<ClientImporter>("clientes").GuardarClientes();
        // Saved clients left the staging table during the first call, so the second cannot insert
        // BUENA SA again. A count of 2 would mean that saved rows had stayed staged.
        QCOMPARE(
            f.store.scalar(R"(select count(*) from "Clientes" where "Razon_Social" = 'BUENA SA')")
                .toInt(),
            1);
    }

    // Guardar asks the store again, inside its locked group: a client another import saved
    // after Verificar is dropped and logged, not saved twice nor counted as refused.
    void aClientSavedMeanwhileIsDroppedNotSavedTwice()
    {
        PartyFixture f;
        load(f, {client(QStringLiteral("NUEVA SA")), client(QStringLiteral("YA GUARDADA SA"))});
        // Written straight to the store after the load, and ValidarClientes is not called here, so
        // only the check inside GuardarClientes can find the duplicate.
        f.store.exec(QStringLiteral(
            R"(insert into "Clientes" ("Razon_Social", "Status") values ('YA GUARDADA SA', 1))"));
        ClientImporter& clients = f.importer<ClientImporter>("clientes");
        QCOMPARE(clients.GuardarClientes().refused, 0);
        QVERIFY(f.session.FDMClientes.isEmpty());
        // One row comes from the insert above and one from the save; saving the duplicate as well
        // would give 3.
        QCOMPARE(f.store
                     .scalar(R"(select count(*) from "Clientes"
                                   where "Razon_Social" in ('NUEVA SA', 'YA GUARDADA SA'))")
                     .toInt(),
                 2);
        QCOMPARE(f.logLines(QStringLiteral("Ya existe el cliente con la razon social: YA GUARDADA "
                                           "SA"))
                     .size(),
                 1);
    }

    // A credit limit too large for its column refuses that client alone: it stays staged with
    // the store's reason and goes to the rejected rows; the clients around it are saved.
    void aValueTooLargeRefusesTheClientAlone()
    {
        PartyFixture f;
        // The text reads as a valid number, so the load stages it unchanged and the failure
        // appears only at the insert.
        const QStringList tooLarge = PartyFixture::row(
            kWidth, {{RazonSocial, QStringLiteral("GRANDE SA")}, {Limite, "10000000000000000"}});
        load(f, {client(QStringLiteral("BUENA SA")), tooLarge, client(QStringLiteral("OTRA SA"))});
        ClientImporter& clients = f.importer<ClientImporter>("clientes");
        QCOMPARE(clients.GuardarClientes().refused, 1);
        QCOMPARE(stagedNames(f.session.FDMClientes), QStringList{QStringLiteral("GRANDE SA")});
        QCOMPARE(f.store
                     .scalar(R"(select count(*) from "Clientes"
                                   where "Razon_Social" in ('BUENA SA', 'OTRA SA', 'GRANDE SA'))")
                     .toInt(),
                 2);
        // The refusal is also recorded among the importer's rejections, the source of the rejected
        // rows, with the store's reason in its text.
        QCOMPARE(clients.rejections().rows().size(), 1);
        QVERIFY2(clients.rejections().rows()[0].reason.startsWith(
                     QStringLiteral("Error al insertar el cliente: GRANDE SA. ERROR: StoreError--")),
                 qPrintable(clients.rejections().rows()[0].reason));
    }

    // A client already stored and one the store refuses come back in a workbook of the
    // template's layout with their step and reason; fixed, that workbook loads, verifies and
    // saves through the same tab, and then nothing is turned away and nothing written.
    void rejectedClientsComeBackAndLoadOnceFixed()
    {
        PartyFixture f;
        f.store.refuseRows(QStringLiteral("Clientes"), QStringLiteral("Razon_Social"),
                           QStringLiteral("MALA SA"));
        ClientImporter& clients = f.importer<ClientImporter>("clientes");
        MemoryControls controls;
        ImportWorkflow workflow(clients, controls);
        // The header comes from the importer itself, so the rejected workbook can later be
        // compared cell by cell with the sheet that was loaded.
        QStringList header = clients.templateHeaders();
        QCOMPARE(header.size(), kWidth);
        // BUENA SA is sheet row 2, PUBLICO EN GENERAL 3, MALA SA 4 and OTRA SA 5. The spaces
        // around NORTE are deliberate: the rejected workbook must give back the cell as it was
        // typed, not the trimmed text that gets staged.
        controls.chosen =
            f.workbook(QStringLiteral("clientes"),
                       {header, client(QStringLiteral("BUENA SA")),
                        client(QStringLiteral("PUBLICO EN GENERAL"), QStringLiteral(" NORTE ")),
                        client(QStringLiteral("MALA SA")), client(QStringLiteral("OTRA SA"))});
        // The rejected rows go beside the source workbook under its base name plus "_rechazados".
        const QString rejected = QDir(f.store.folder()).filePath("clientes_rechazados.xlsx");

        QCOMPARE(workflow.buscarClick(), HandlerResult::Succeeded);
        // Dropping an already stored client does not lower the result of Verificar; only the
        // client refused at Guardar turns the outcome into SucceededWithRefusals.
        QCOMPARE(workflow.verificarClick(), HandlerResult::Succeeded);
        QCOMPARE(workflow.guardarClick(), HandlerResult::SucceededWithRefusals);
        const QString told =
            QStringLiteral("Información: Los renglones rechazados se escribieron en: ") + rejected;
        // The operator is told once after Verificar and once after Guardar. Both messages give the
        // same path, and the file read below holds the rows turned away at both steps.
        QCOMPARE(f.op.lines().count(told), 2);
        QCOMPARE(f.op.lines().constLast(), told);
        QCOMPARE(workflow.rejectedRowsPath(), rejected);

        QList<QStringList> rows = RejectedRowsFile::rows(rejected);
        QCOMPARE(rows, (QList<QStringList>{header,
                                           client(QStringLiteral("PUBLICO EN GENERAL"), " NORTE "),
                                           client(QStringLiteral("MALA SA"))}));
        const QList<QStringList> reasons = RejectedRowsFile::reasons(rejected);
        QCOMPARE(reasons.size(), 3);
        // The first number is the row in the rejected workbook, the second the row in the loaded
        // sheet. PUBLICO EN GENERAL is thus 2 and 3, and MALA SA below is 3 and 4. Entry 0 is
        // skipped as the heading.
        QCOMPARE(reasons.at(1), (QStringList{"2", "3", "Verificar",
                                             "Ya existe el cliente con la razon social: PUBLICO "
                                             "EN GENERAL"}));
        QCOMPARE(reasons.at(2).mid(0, 3), (QStringList{"3", "4", "Guardar"}));
        QVERIFY(reasons.at(2).at(3).startsWith(
            QStringLiteral("Error al insertar el cliente: MALA SA. ERROR: StoreError--")));
        // MALA SA is the only row still staged, hence index 0, and it carries the same reason as
        // the workbook.
        QCOMPARE(f.session.FDMClientes.reasonAt(0), reasons.at(2).at(3));

        // Entry 0 is the header, so the clients start at 1. The new names are neither stored nor
        // refused, and the other cells go back in untouched.
        rows[1][RazonSocial - 1] = QStringLiteral("PUBLICO DEL NORTE");
        rows[2][RazonSocial - 1] = QStringLiteral("MALA SA DE CV");
        controls.chosen = PartyFixture::writeWorkbook(f.store.folder(), "corregidos", rows);
        f.op.clear();
        QCOMPARE(workflow.buscarClick(), HandlerResult::Succeeded);
        // Verificar is needed before Guardar for the zone too: NORTE is not among the demo zones,
        // and Guardar refuses a client whose named zone is missing.
        QCOMPARE(workflow.verificarClick(), HandlerResult::Succeeded);
        QCOMPARE(workflow.guardarClick(), HandlerResult::Succeeded);
        // The full list is compared, so a further message about rejected rows would fail here.
        QCOMPARE(f.op.lines(),
                 (QStringList{"Información: Clientes cargados exitosamente.",
                              "Información: Validacion de clientes terminada exitosamente.",
                              "Información: Clientes guardados exitosamente."}));
        QCOMPARE(f.store
                     .scalar(R"(select count(*) from "Clientes" where "Razon_Social" in
                                  ('PUBLICO DEL NORTE', 'MALA SA DE CV'))")
                     .toInt(),
                 2);
        // A rejected file for this load would be named after the corrected workbook, so this is
        // the path that must not exist.
        QVERIFY(!QFileInfo::exists(QDir(f.store.folder()).filePath("corregidos_rechazados.xlsx")));
    }
};

// A QCoreApplication is enough, because the tab's controls are replaced by MemoryControls and no
// widget is created here.
QTEST_GUILESS_MAIN(ClientImportTest)
#include "ClientImportTest.moc"
