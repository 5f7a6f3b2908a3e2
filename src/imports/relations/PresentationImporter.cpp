#include "PresentationImporter.h"

#include "ControlsDisabled.h"
#include "DaIdProductoClave.h"
#include "ImportJournal.h"
#include "ImportSession.h"
#include "ImportStore.h"
#include "Messages.h"
#include "SheetCellError.h"
#include "SheetLayout.h"
#include "StoreStatement.h"

#include <QSet>

namespace {

const QString kPresentaciones = QStringLiteral("Presentaciones");
const QString kModule = QStringLiteral("FUPrincipal");
const QString kVerifyProcedure = QStringLiteral("ValidarPresentaciones");
const QString kSaveProcedure = QStringLiteral("GuardarPresentaciones");

const QString kProducto = QStringLiteral("Producto");
const QString kUnidad = QStringLiteral("Unidad");
const QString kFactor = QStringLiteral("Factor");
const QString kCodigoBarras = QStringLiteral("CodigoBarras");
const QString kVender = QStringLiteral("Vender");
const QString kDescripcion = QStringLiteral("Descripcion");

const SheetLayout& layout()
{
    static const SheetLayout presentations{
        kPresentaciones,
        QStringLiteral("Plantilla_Presentaciones.xls"),
        kProducto,
        {
            identifyingColumn(textColumn("PRODUCTO", "123", "Producto", QStringLiteral("Productos"),
                                         "Clave_Producto")),
            identifyingColumn(textColumn("UNIDAD", "PAQ", "Unidad", kPresentaciones, "Unidad")),
            numberColumn("FACTOR", "12", "Factor", FieldType::Float, CellRule::NumberRequired),
            identifyingColumn(textColumn("CODIGO BARRAS", "8745687", "CodigoBarras",
                                         kPresentaciones, "Codigo_Barras")),
            textColumn("VENDER", "S", "Vender", kPresentaciones, "Vender"),
            textColumn("DESCRIPCION", "ACEITE SAN SEBASTIAN", "Descripcion", kPresentaciones,
                       "Descripcion"),
        },
        {},
    };
    return presentations;
}

TabTexts makeTexts()
{
    TabTexts t;
    t.suffix = QStringLiteral("Presen");
    t.loadSuccess = QStringLiteral("Presentaciones cargadas exitosamente.");
    t.loadFailure = QStringLiteral("Ocurrio un error al cargar las presentaciones.");
    t.loadErrorText = QStringLiteral(
        "Ocurrio el siguiente error al momento de cargar las presentaciones: %class %message");
    t.verifySuccess = QStringLiteral("Validacion de presentaciones terminada exitosamente.");
    t.verifyErrorLog = QStringLiteral(
        "Ocurrio un error al momento de validar las presentaciones: %message %class");
    t.verifyErrorText =
        QStringLiteral("Ocurrio un error al momemto de validar las presentaciones.");
    t.saveSuccess = QStringLiteral("Presentaciones guardadas exitosamente.");
    t.saveErrorLog = QStringLiteral(
        "Ocurrio un error al momento de guardar las presentaciones: %message %class");
    t.saveErrorText =
        QStringLiteral("Ocurrio un error al guardar las presentaciones.%message %class");
    t.saveErrorProcedure = QStringLiteral("BBGuardarPrsenClick");
    t.saveRefusedText = QStringLiteral(
        "No se guardaron %count presentaciones. Revise la bitacora para mas información.");
    return t;
}

const QString kSelectUnidades =
    QStringLiteral(R"(select u."Unidad", u."Unidad" from "Unidades" u)");
const QString kSelectPresentaciones = QStringLiteral(
    R"(select pre."Producto", pre."Unidad", pre."Codigo_Barras" from "Presentaciones" pre)");
const QString kSelectPresentacion = QStringLiteral(
    R"(select first 1 1 from "Presentaciones" pre where pre."Producto" = :pProducto )"
    R"(and pre."Unidad" = :pUnidad and pre."Codigo_Barras" = :pCodigoBarras)");
const QString kInsertPresentacion = QStringLiteral(R"(insert into "Presentaciones" (
    "Producto", "Unidad", "FactorConversion", "Codigo_Barras", "Vender", "Descripcion")
values (:pProducto, :pUnidad, :pFactor, :pCodigoBarras, :pVender, :pDescripcion))");

QString withoutTrailingBlanks(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// A presentation's identity: the product's key, the unit and the barcode.
QString presentationKey(int producto, const QString& unidad, const QString& codigo)
{
    return QString::number(producto) + QLatin1Char('\x1f') + unidad + QLatin1Char('\x1f') + codigo;
}

// One pass of the verification: removes, with its log line, every row for which remove gives a
// text. The catalogue does not change during the pass, so walking on from a removed row gives
// the removals and log lines of starting over from the first row after each.
void removeRows(StagingTable& staged, Rejections& rejections,
                const std::function<QString()>& removal)
{
    ProgressScope progress(staged.rowCount());
    staged.first();
    while (!staged.eof()) {
        progress.step();
        const QString text = removal();
        if (text.isEmpty()) {
            staged.next();
            continue;
        }
        rejections.logCurrent(staged, ImportStep::Verificar, text, kModule, kVerifyProcedure);
        staged.deleteRow();
    }
}

} // namespace

PresentationImporter::PresentationImporter(ImportSession& session)
    : LayoutImporter(session, session.FDMPresentacion, layout(),
                     TabNames{QStringLiteral("presentaciones"), kPresentaciones,
                              QStringLiteral("tsPresentaciones"), QStringLiteral("DBGPresen"),
                              QStringLiteral("ERutaPresen")},
                     makeTexts())
{
}

bool PresentationImporter::CargarPresentaciones(const QString& ruta)
{
    const int producto = layout().columnOf(kProducto);
    const int unidad = layout().columnOf(kUnidad);
    const int vender = layout().columnOf(kVender);
    try {
        loadWorkbook(ruta, {{QStringList{kProducto, kUnidad, kCodigoBarras}},
                            [=](const QStringList& cells) -> QString {
                                return QStringLiteral("Se elimina la presentacion repetida: ") +
                                       cells[producto] + QLatin1Char(' ') + cells[unidad];
                            },
                            QStringLiteral("CargarPresentaciones"),
                            [=](const QStringList& cells) -> QString {
                                const QString& flag = cells[vender];
                                if (flag == QLatin1String("S") || flag == QLatin1String("N"))
                                    return {};
                                return QStringLiteral("Se elimina la presentacion ") +
                                       cells[producto] + QLatin1Char(' ') + cells[unidad] +
                                       QStringLiteral(" porque el valor de VENDER no es S ni N: ") +
                                       flag;
                            }});
    } catch (const SheetCellError& bad) {
        MSG_Simple(QStringLiteral("Error al convertir la celda: [") + QString::number(bad.row()) +
                       QLatin1Char(',') + QString::number(bad.column()) + QLatin1Char(']'),
                   1);
        return false;
    }
    return true;
}

QSet<QString> PresentationImporter::readStoredPresentations()
{
    QSet<QString> keys;
    StoreStatement select(m_session.FDCConexion, kSelectPresentaciones);
    select.exec();
    while (select.next()) {
        // A presentation without a barcode matches no staged one, as "=" never matches null.
        if (select.value(2).isNull())
            continue;
        keys.insert(presentationKey(select.value(0).toInt(), withoutTrailingBlanks(select.text(1)),
                                    withoutTrailingBlanks(select.text(2))));
    }
    return keys;
}

bool PresentationImporter::ValidarPresentaciones()
{
    StagingTable& staged = staging();
    ControlsDisabled quiet(staged);
    DaIdProductoClave products(m_session.FDCConexion);
    QSet<QString> units;
    for (const QString& unit : ImportStore::readColumn(m_session.FDCConexion, kSelectUnidades))
        units.insert(withoutTrailingBlanks(unit));

    removeRows(staged, m_rejections, [&]() -> QString {
        const QString producto = staged.text(kProducto);
        if (products(producto) > 0)
            return {};
        return QStringLiteral("Se elimina el producto ") + producto +
               QStringLiteral(" porque no existe en el catalogo.");
    });
    removeRows(staged, m_rejections, [&]() -> QString {
        const QString unidad = staged.text(kUnidad);
        if (units.contains(unidad))
            return {};
        return QStringLiteral("Se elimina la unidad ") + unidad +
               QStringLiteral(" porque no existe en el catalogo.");
    });
    const QSet<QString> stored = readStoredPresentations();
    removeRows(staged, m_rejections, [&]() -> QString {
        const QString producto = staged.text(kProducto);
        const QString unidad = staged.text(kUnidad);
        const QString codigo = staged.text(kCodigoBarras);
        if (!stored.contains(presentationKey(products(producto), unidad, codigo)))
            return {};
        return QStringLiteral("Se elimina la presentacion del producto ") + producto +
               QStringLiteral(" con unidad: ") + unidad + QStringLiteral(" y codigo: ") + codigo +
               QStringLiteral(" porque ya existe en el catalogo.");
    });
    staged.first();
    return true;
}

SaveOutcome PresentationImporter::GuardarPresentaciones()
{
    StagingTable& staged = staging();
    StatementCache::Run run(m_statements);
    DaIdProductoClave daIdProductoClave(m_session.FDCConexion);
    // Read once: a save after a load without Verificar, or the same workbook saved twice, must
    // not write a presentation the store holds, nor one an earlier row of this save wrote.
    QSet<QString> stored = readStoredPresentations();

    using ImportStore::RowOutcome;
    auto skip = [&](const QString& text, RowOutcome outcome) {
        m_rejections.logCurrent(staged, ImportStep::Guardar, text, kModule, kSaveProcedure);
        return outcome;
    };
    const int notSaved = ImportStore::saveStagedRows(m_session.FDCConexion, staged, [&] {
        const QString producto = staged.text(kProducto);
        const QString unidad = staged.text(kUnidad);
        const QString codigo = staged.text(kCodigoBarras);
        const int iProducto = daIdProductoClave(producto);
        if (iProducto <= 0)
            return skip(QStringLiteral("Se omite la presentacion del producto ") + producto +
                            QStringLiteral(" porque el producto no existe en el catalogo."),
                        RowOutcome::Refused);
        // The set read at the start, then the store inside the locked group: another import
        // may have saved it since.
        const QString key = presentationKey(iProducto, unidad, codigo);
        if (stored.contains(key) || m_statements.get(kSelectPresentacion)
                                        .bind(QStringLiteral(":pProducto"), iProducto)
                                        .bind(QStringLiteral(":pUnidad"), unidad)
                                        .bind(QStringLiteral(":pCodigoBarras"), codigo)
                                        .exists())
            return skip(QStringLiteral("Se omite la presentacion del producto ") + producto +
                            QStringLiteral(" con unidad: ") + unidad +
                            QStringLiteral(" y codigo: ") + codigo +
                            QStringLiteral(" porque ya existe en el catalogo."),
                        RowOutcome::Dropped);

        StoreStatement& insert = m_statements.get(kInsertPresentacion);
        insert.bind(QStringLiteral(":pProducto"), iProducto)
            .bind(QStringLiteral(":pUnidad"), unidad)
            .bind(QStringLiteral(":pFactor"), staged.number(kFactor))
            .bind(QStringLiteral(":pCodigoBarras"), codigo)
            .bind(QStringLiteral(":pVender"), staged.text(kVender))
            .bind(QStringLiteral(":pDescripcion"), staged.text(kDescripcion));
        const bool saved = insert.execCommitted(
            [&producto](const StoreError& error) -> QString {
                return QStringLiteral("Error al insertar la presentacion: ") + producto +
                       QStringLiteral(". ERROR: ") + error.className() + QStringLiteral("--") +
                       error.message();
            },
            kModule, kSaveProcedure);
        if (!saved) {
            m_rejections.addCurrent(staged, ImportStep::Guardar, insert.refusalText());
            return RowOutcome::Refused;
        }
        stored.insert(key);
        m_session.FDCConexion.journal().inserted(
            "Presentaciones",
            {{"Producto", iProducto}, {"Unidad", unidad}, {"Codigo_Barras", codigo}});
        return RowOutcome::Saved;
    });
    return SaveOutcome{notSaved};
}
