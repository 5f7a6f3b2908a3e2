/*
 * Splits a command's arguments, finds the importer for a typed kind, starts the session and words
 * the errors and help, and builds the estado command on these pieces. Problems travel as values:
 * the parser and the lookup fill an error text, while the functions that end a command give an
 * exit status in which zero means go on. A command is expected to check its arguments first and to
 * start a session only once they are accepted.
 */
#include "CliCommands.h"

#include "AppFolder.h"
#include "AppVersion.h"
#include "Bitacora.h"
#include "EmbeddedEngine.h"
#include "ErrorWording.h"
#include "ImportSession.h"
#include "Importer.h"
#include "IniFile.h"
#include "TrevasolError.h"
#include "VisibleText.h"

#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Edits (insertions, deletions, changes) that turn a into b.
int editDistance(const QString& a, const QString& b)
{
    // Two rows of the distance table are enough, since a cell needs only the row above and the
    // cell to its left. Each row has one cell more than b has characters, for the empty prefix.
    std::vector<int> previous(size_t(b.size()) + 1), current(previous.size());
    for (size_t j = 0; j < previous.size(); ++j)
        previous[j] = int(j);
    // After row i, cell j holds the cost of turning the first i characters of a into the first j
    // of b. For "kit" and "kits" the last row is 3 2 1 0 1, so the distance is 1.
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int change = previous[size_t(j - 1)] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[size_t(j)] =
                std::min({previous[size_t(j)] + 1, current[size_t(j - 1)] + 1, change});
        }
        // The finished row becomes the one above; the other is overwritten in the next round. This
        // is why the answer is read from previous, which also holds for an empty a: its first row
        // already ends in b's length.
        std::swap(previous, current);
    }
    return previous.back();
}

} // namespace

void printError(const TrevasolError& error)
{
    // The text is passed as an argument to %s, so a percent sign in a message is printed as it is.
    std::fprintf(stderr, "%s\n",
                 VisibleText::escaped(error.className() + QStringLiteral(": ") + error.message())
                     .toLocal8Bit()
                     .constData());
}

int usageError(const QString& text)
{
    // The text is printed without escaping, so a caller that quotes what the user typed must
    // escape it first, as parseCommandArguments does for an unknown option.
    std::fprintf(stderr, "trevasol-cli: %s\nPruebe 'trevasol-cli --help'.\n",
                 text.toLocal8Bit().constData());
    return CliExit::usage;
}

CommandArguments parseCommandArguments(const QStringList& args, const QStringList& flags,
                                       const QStringList& valued)
{
    // Parsing stops at the first problem and leaves what was gathered until then, so callers must
    // look at error before using the rest. Options match only whole: "--csv=x" is unknown even
    // where "--csv" is accepted.
    CommandArguments parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--")) {
            parsed.words += args.mid(i + 1);
            break;
        }
        // A lone dash counts as a word, not as an option.
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            parsed.words << arg;
        } else if (flags.contains(arg)) {
            parsed.flags << arg;
        } else if (valued.contains(arg)) {
            if (i + 1 == args.size()) {
                parsed.error = arg + QStringLiteral(" necesita un valor");
                break;
            }
            // Whatever follows is the value, even if it looks like an option: "--csv --simular"
            // stores "--simular" as the value of --csv, and the flag is not set.
            parsed.values.insert(arg, args.at(++i));
        } else {
            parsed.error = QStringLiteral("opcion desconocida: ") + VisibleText::escaped(arg);
            break;
        }
    }
    return parsed;
}

// The importer returned still belongs to the session and must not outlive it or be deleted. On
// failure the result is null and error holds the message; on success error is left untouched. The
// session must have at least one importer, because the suggestion is picked from its kinds.
Importer* findKind(const ImportSession& session, const QString& kind, QString& error)
{
    QStringList kinds;
    for (const auto& importer : session.importers()) {
        if (importer->kind().compare(kind, Qt::CaseInsensitive) == 0)
            return importer.get();
        kinds << importer->kind();
    }
    // The distance is case-sensitive although the lookup is not. Without lowering, "COSTO" would
    // be 6 edits from "costos" instead of 1. In a tie the kind that comes first in the session
    // wins.
    const QString typed = kind.toLower();
    const QString nearest =
        *std::min_element(kinds.cbegin(), kinds.cend(), [&](const QString& a, const QString& b) {
            return editDistance(typed, a) < editDistance(typed, b);
        });
    // One call fills the three places together, so a "%2" typed by the user is not taken for a
    // placeholder.
    error = QStringLiteral("tipo desconocido: %1\nLos tipos son: %2.\nQuiza quiso decir: %3")
                .arg(VisibleText::escaped(kind), kinds.join(QStringLiteral(", ")), nearest);
    return nullptr;
}

namespace {

// Without a store to open, the way on: the demo, or the line zentaflo.ini needs.
void printFirstSteps()
{
    // When the file already names a database, the first steps are not what the user lacks, and
    // nothing is printed.
    const QString ini = AppFolder::configFile(QStringLiteral("zentaflo.ini"));
    if (!IniFile(ini).value(QStringLiteral("Base_Datos"), QStringLiteral("Ruta")).isEmpty())
        return;
    const FolderLayout& layout = AppFolder::layout();
    // The folder is repeated in the suggested command only when it was chosen explicitly;
    // otherwise a plain demo run would work on a different folder from this one.
    const QString command =
        layout.kind == FolderLayout::Kind::Chosen
            ? QStringLiteral("trevasol-cli --carpeta %1 demo").arg(layout.dataFolder)
            : QStringLiteral("trevasol-cli demo");
    QTextStream(stderr) << "Para empezar con la base de datos de demostracion: " << command
                        << "\nPara usar la base de datos de la tienda, escriba en " << ini
                        << ":\n  [Base_Datos]\n  Ruta=RUTA_DE_LA_BASE_DE_DATOS (un archivo, o "
                           "servidor:ruta)\n";
}

} // namespace

// Gives ok when the session started, noConnection when FormCreate returns false and failed when it
// throws a TrevasolError. Other exceptions pass through to the caller. The messages are already
// printed on return, so the caller only has to hand on a nonzero status.
int startSession(ImportSession& session)
{
    try {
        if (session.FormCreate())
            return CliExit::ok;
        printFirstSteps();
        return CliExit::noConnection;
    } catch (const TrevasolError& e) {
        // Start-up reads the store; what it refuses is said in Spanish, the engine's text is
        // logged.
        Bitacora(QStringLiteral("Ocurrio un error al iniciar: ") + e.className() +
                     QLatin1Char(' ') + e.message(),
                 QStringLiteral("Trevasol"), QStringLiteral("FormCreate"));
        std::fprintf(stderr, "trevasol-cli: %s\n",
                     qPrintable(VisibleText::escaped(operatorText(e))));
        return CliExit::failed;
    }
}

void printUsage(std::FILE* to)
{
    // This text is written by hand: a change to an option, a kind or an exit status has to be
    // repeated here.
    std::fputs(
        "uso: trevasol-cli [--carpeta DIR] COMANDO [ARGUMENTOS]\n"
        "     trevasol-cli --help | --version\n"
        "  demo                      crea la base de datos de demostracion y zentaflo.ini\n"
        "  estado                    se conecta y muestra version, base, precios y almacenes\n"
        "  hoja ARCHIVO              muestra la primera hoja como la leen los cargadores\n"
        "  plantilla TIPO            escribe la plantilla del tipo y muestra su ruta\n"
        "  importar TIPO ARCHIVO [--verificar] [--guardar] [--simular] [--sin-clave-sat] [--csv "
        "SALIDA]\n"
        "                        [--rechazados ARCHIVO.xlsx]\n"
        "  historial [--olvidar-antes AAAA-MM-DD]  lista las importaciónes (la más nueva\n"
        "                            primero) u olvida las anteriores a la fecha\n"
        "  deshacer ID [--simular]   deshace la importación ID del historial\n"
        "TIPO: productos, clientes, proveedores, kits, empleados, proveedores-producto,\n"
        "      caracteristicas, presentaciones, costos (sin distinguir mayusculas)\n"
        "--guardar necesita --verificar, salvo en costos, que no tiene Verificar.\n"
        "--sin-clave-sat solo vale para productos. '--' termina las opciones: lo que sigue es\n"
        "TIPO o ARCHIVO aunque empiece con '-'. Las opciones generales (--carpeta, --help,\n"
        "--version) valen antes o despues del comando. Todo error de uso se dice antes de\n"
        "hacer nada: sin linea en la bitacora ni libro escrito.\n"
        "--carpeta DIR hace las veces de la carpeta del programa (zentaflo.ini, plantillas,\n"
        "LogTrevasol). Sin ella se usa la carpeta del programa si se puede escribir en ella;\n"
        "si no, zentaflo.ini va en $XDG_CONFIG_HOME/trevasol, LogTrevasol en\n"
        "$XDG_DATA_HOME/trevasol y las plantillas en la carpeta actual. 'estado' dice cuales.\n"
        "Los renglones que no se guardan se escriben en ARCHIVO_rechazados.xlsx junto al\n"
        "libro (o en --rechazados, que no puede ser un archivo que se lee) y su ruta sale en\n"
        "la salida de errores; el de una carga anterior se renombra con su fecha y hora.\n"
        "Salida: 0 bien, 1 fallo un paso o un archivo, 2 error de uso, 3 sin conexion,\n"
        "4 el almacen rechazo renglones, 5 se perdio una linea de la bitacora, 6 no se pudo\n"
        "escribir el libro de renglones rechazados, 128+senal si se detuvo.\n"
        "deshacer: 0 todo deshecho, 4 se conservaron filas (cada una en la salida de errores),\n"
        "1 fallo, 2 ID desconocido o ya deshecho por completo.\n",
        to);
}

int runEstado(const QStringList& args)
{
    // No flags or valued options are named, so an option such as "--csv" ends as a usage error
    // before anything is printed or opened.
    const CommandArguments parsed = parseCommandArguments(args);
    if (!parsed.error.isEmpty())
        return usageError(parsed.error);
    if (!parsed.words.isEmpty())
        return usageError(QStringLiteral("estado no lleva argumentos"));
    // The folders first, so that a failed connection still says where it looked.
    const FolderLayout& layout = AppFolder::layout();
    QTextStream folders(stdout);
    folders << "Carpeta: " << layout.dataFolder << " (" << layout.kindName() << ")\n"
            << "Configuracion: " << AppFolder::configFile(QStringLiteral("zentaflo.ini")) << '\n'
            << "Plantillas: " << layout.templateFolder << '\n';
    // Prepared ahead of the session, so the lock folder is reported even if the connection then
    // fails.
    const EmbeddedEngine::Setup& engine = EmbeddedEngine::prepare();
    folders << "Bloqueos de Firebird: " << engine.lockFolder;
    if (engine.shared)
        folders << " (compartida)\n";
    else
        folders << " (propia, porque " << engine.commonProblem << ")\n";
    // Needed before going on: the stream keeps its text in a buffer, and the second stream below,
    // being destroyed first, would otherwise print its lines ahead of these. A failed start would
    // also show its error before the folders.
    folders.flush();

    ImportSession session;
    // Has to be set before startSession, which runs FormCreate and with it the connection.
    session.FDCConexion.setSaveCache(false);
    // A nonzero status leaves at once, so FormClose runs only for a session that started.
    if (const int status = startSession(session))
        return status;
    QTextStream out(stdout);
    out << GetAppVersion() << '\n';
    out << "Base de datos: " << session.FDCConexion.databaseName() << '\n';
    for (const PriceList& list : session.FDQPrecios)
        out << "Lista de precios: " << list.precio << ' ' << list.nombre << '\n';
    for (const QString& almacen : session.FDQAlmacenes)
        out << "Almacen: " << almacen << '\n';
    out << "Tipo de margen: " << session.iTipoMargen << '\n';
    session.FormClose();
    return CliExit::ok;
}
