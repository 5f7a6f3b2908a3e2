#include "RejectedRowsWorkbook.h"

#include "AppFolder.h"
#include "RegionalFormat.h"
#include "RejectedRowsFile.h"
#include "WorkbookError.h"
#include "WorkbookFixtures.h"
#include "WorkbookWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString writeInput(const QString& path, const QList<QStringList>& rows)
{
    WorkbookWriter writer(path, QStringLiteral("Hoja1"));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            writer.setText(r + 1, c + 1, rows[r][c]);
    }
    writer.save();
    return path;
}

} // namespace

// The workbook that hands rejected rows back: the template's layout with the cells as written,
// and the reasons beside them.
class RejectedRowsWorkbookTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString input()
    {
        return writeInput(m_dir->filePath(QStringLiteral("altas clientes.xlsx")),
                          {{"nombre", "limite"},
                           {"ANA", "10"},
                           {"  BETO  ", "x"},
                           {"CARLA", "5"},
                           {"DORA", "7"}});
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        AppFolder::setPath(m_dir->path());
    }

    // One row per input row, in the input's order, blanks kept; a row turned away twice keeps
    // its last reason.
    void rowsAsWrittenWithTheirReasons()
    {
        const RejectedRowsWorkbook workbook(input(), {"NOMBRE", "LIMITE SALDO"});
        const QString path = workbook.write({{ImportStep::Guardar, 5, "Error al insertar DORA"},
                                             {ImportStep::Buscar, 3, "Se elimina BETO"},
                                             {ImportStep::Verificar, 2, "Ya existe ANA"},
                                             {ImportStep::Guardar, 5, "DORA otra vez"}});
        QCOMPARE(path, m_dir->filePath("altas clientes_rechazados.xlsx"));
        QCOMPARE(RejectedRowsFile::sheetNames(path), (QStringList{"Rechazados", "Motivos"}));
        QCOMPARE(RejectedRowsFile::rows(path),
                 (QList<QStringList>{
                     {"NOMBRE", "LIMITE SALDO"}, {"ANA", "10"}, {"  BETO  ", "x"}, {"DORA", "7"}}));
        QCOMPARE(RejectedRowsFile::reasons(path),
                 (QList<QStringList>{{"RENGLON", "RENGLON ORIGINAL", "PASO", "MOTIVO"},
                                     {"2", "2", "Verificar", "Ya existe ANA"},
                                     {"3", "3", "Buscar", "Se elimina BETO"},
                                     {"4", "5", "Guardar", "DORA otra vez"}}));
    }

    // A password is not copied into another file: the operator types it again.
    void secretColumnsAreLeftEmpty()
    {
        const QString path = RejectedRowsWorkbook(input(), {"NOMBRE", "CLAVE"}, {2})
                                 .write({{ImportStep::Buscar, 2, "m"}});
        QCOMPARE(RejectedRowsFile::rows(path).at(1), (QStringList{"ANA", ""}));
    }

    void withoutTemplateHeadersTheInputsRowOneStandsIn()
    {
        const QString path =
            RejectedRowsWorkbook(input(), {}).write({{ImportStep::Buscar, 4, "motivo"}});
        QCOMPARE(RejectedRowsFile::rows(path),
                 (QList<QStringList>{{"nombre", "limite"}, {"CARLA", "5"}}));
    }

    void aChosenPathIsTakenAsGiven()
    {
        const QString chosen = m_dir->filePath("elegido.xlsx");
        const QString path =
            RejectedRowsWorkbook(input(), {"A", "B"}).write({{ImportStep::Buscar, 2, "m"}}, chosen);
        QCOMPARE(path, m_dir->filePath("elegido.xlsx"));
        QVERIFY(QFile::exists(path));
        QVERIFY(!QFile::exists(m_dir->filePath("altas clientes_rechazados.xlsx")));
    }

    // Where the file cannot be written beside the input (here a folder holds its name, which no
    // user can write over), the rows go beside the templates.
    void aPlaceThatRefusesSendsItBesideTheTemplates()
    {
        QDir(m_dir->path()).mkpath("entrada/libro_rechazados.xlsx");
        const QString source =
            writeInput(m_dir->filePath("entrada/libro.xlsx"), {{"NOMBRE"}, {"ANA"}});
        const QString path =
            RejectedRowsWorkbook(source, {"NOMBRE"}).write({{ImportStep::Buscar, 2, "m"}});
        QCOMPARE(path, AppFolder::templateFile("libro_rechazados.xlsx"));
        QCOMPARE(RejectedRowsFile::rows(path), (QList<QStringList>{{"NOMBRE"}, {"ANA"}}));
    }

    // Each cell comes back as the kind of cell the input had (a number as a number, a number
    // typed as text as text, a date, a boolean), and the row numbers of "Motivos" are numbers.
    void cellsComeBackAsTheyWereTyped()
    {
        RegionalFormat::setCurrent(RegionalFormat::fromLocale(QLocale(QStringLiteral("es_MX"))));
        const QString source = m_dir->filePath("tipos.xlsx");
        WorkbookFixtures::Xlsx xlsx;
        xlsx.styles = "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" "
                      "applyNumberFormat=\"1\"/></cellXfs>";
        xlsx.sheetData =
            "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>H</t></is></c></row>"
            "<row r=\"2\"><c r=\"A2\"><v>2.5</v></c><c r=\"B2\" t=\"inlineStr\"><is><t>2</t>"
            "</is></c><c r=\"C2\" s=\"1\"><v>45306</v></c><c r=\"D2\" t=\"b\"><v>1</v></c>"
            "<c r=\"E2\"><v>7501234567890</v></c></row>";
        WorkbookFixtures::writeZip(source, xlsx.entries());
        const QString path = RejectedRowsWorkbook(source, {"A", "B", "C", "D", "E"})
                                 .write({{ImportStep::Guardar, 2, "m"}});
        const QList<CellKind> typed{CellKind::Number, CellKind::Text, CellKind::Date,
                                    CellKind::Boolean, CellKind::Number};
        QCOMPARE(RejectedRowsFile::kinds(path).value(1), typed);
        QCOMPARE(RejectedRowsFile::rows(path).value(1),
                 (QStringList{"2.5", "2", RegionalFormat::current().formatDate(QDate(2024, 1, 15)),
                              "True", "7501234567890"}));
        QCOMPARE(RejectedRowsFile::reasonNumberCells(path), (QStringList{"A2", "B2"}));
        RegionalFormat::setCurrent(RegionalFormat());
    }

    // What a workbook cannot hold is written visibly and said, and the other rows are all
    // written: a NUL and a lone surrogate in the log's escaped form, in the cell and in the
    // reason; a text past 32,767 characters cut to them, with a note in its row's reason.
    void cellsAWorkbookCannotHoldAreWrittenVisibly()
    {
        const QString source = m_dir->filePath("hostil.xlsx");
        const QByteArray longText(40000, 'x');
        WorkbookFixtures::Xlsx xlsx;
        xlsx.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>H</t></is></c></row>"
                         "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>ANA</t></is></c></row>"
                         "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>a_x0000_b</t></is></c>"
                         "<c r=\"B3\" t=\"inlineStr\"><is><t>c_xD800_d</t></is></c></row>"
                         "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>" +
                         longText +
                         "</t></is></c></row>"
                         "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t>DORA</t></is></c></row>";
        WorkbookFixtures::writeZip(source, xlsx.entries());
        const QString path =
            RejectedRowsWorkbook(source, {"A", "B"})
                .write({{ImportStep::Buscar, 2, "primero"},
                        {ImportStep::Buscar, 3, QStringLiteral("nul a") + QChar(0) + "b"},
                        {ImportStep::Buscar, 4, "largo"},
                        {ImportStep::Buscar, 5, "ultimo"}});
        const QList<QStringList> rows = RejectedRowsFile::rows(path);
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(1), (QStringList{"ANA", ""}));
        QCOMPARE(rows.at(2), (QStringList{"a\\x00b", "c\\ud800d"}));
        QCOMPARE(rows.at(3).first(), QString(RejectedRowsWorkbook::maxCellText, 'x'));
        QCOMPARE(rows.at(4), (QStringList{"DORA", ""}));
        const QList<QStringList> reasons = RejectedRowsFile::reasons(path);
        QCOMPARE(reasons.value(2).value(3), QStringLiteral("nul a\\x00b"));
        QCOMPARE(reasons.value(3).value(3),
                 QStringLiteral("largo La celda de la columna A tenia 40000 caracteres; se "
                                "escribieron los primeros 32767."));
        QCOMPARE(reasons.value(4).value(3), QStringLiteral("ultimo"));
    }

    // An older rejected-rows workbook is renamed with its own date and time, never replaced.
    void anOlderWorkbookIsSetAsideWithItsDate()
    {
        const QString older = m_dir->filePath("libro_rechazados.xlsx");
        QVERIFY(RejectedRowsWorkbook::setAside(older).isEmpty()); // nothing there
        QFile file(older);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(9, 7)),
                                 QFileDevice::FileModificationTime));
        file.close();
        const QString first = RejectedRowsWorkbook::setAside(older);
        QCOMPARE(first, m_dir->filePath("libro_rechazados_2024-03-05_0907.xlsx"));
        QVERIFY(!QFile::exists(older));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(9, 7)),
                                 QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(RejectedRowsWorkbook::setAside(older),
                 m_dir->filePath("libro_rechazados_2024-03-05_0907_2.xlsx"));
        QVERIFY(QFile::exists(first));
    }

    void anInputThatCannotBeReadAgainIsAnError()
    {
        const RejectedRowsWorkbook workbook(m_dir->filePath("ya-no-existe.xlsx"), {"A"});
        QVERIFY_THROWS_EXCEPTION(WorkbookError, workbook.write({{ImportStep::Guardar, 2, "m"}}));
    }
};

QTEST_GUILESS_MAIN(RejectedRowsWorkbookTest)
#include "RejectedRowsWorkbookTest.moc"
