#include "RejectedRowsWorkbook.h"

#include "AppFolder.h"
#include "RejectedRowsFile.h"
#include "WorkbookError.h"
#include "WorkbookWriter.h"

#include <QDir>
#include <QFile>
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

    void anInputThatCannotBeReadAgainIsAnError()
    {
        const RejectedRowsWorkbook workbook(m_dir->filePath("ya-no-existe.xlsx"), {"A"});
        QVERIFY_THROWS_EXCEPTION(WorkbookError, workbook.write({{ImportStep::Guardar, 2, "m"}}));
    }
};

QTEST_GUILESS_MAIN(RejectedRowsWorkbookTest)
#include "RejectedRowsWorkbookTest.moc"
