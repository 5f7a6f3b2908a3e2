#include "CliCommands.h"

#include "AppFolder.h"
#include "AppVersion.h"
#include "Bitacora.h"
#include "EmbeddedEngine.h"
#include "ErrorWording.h"
#include "ImportSession.h"
#include "IniFile.h"
#include "TrevasolError.h"

#include <QTextStream>
#include <cstdio>

namespace {

// Without a store to open, the way on: the demo, or the line zentaflo.ini needs.
void printFirstSteps()
{
    const QString ini = AppFolder::configFile(QStringLiteral("zentaflo.ini"));
    if (!IniFile(ini).value(QStringLiteral("Base_Datos"), QStringLiteral("Ruta")).isEmpty())
        return;
    const FolderLayout& layout = AppFolder::layout();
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
        std::fprintf(stderr, "trevasol-cli: %s\n", qPrintable(operatorText(e)));
        return CliExit::failed;
    }
}

void printUsage(std::FILE* to)
{
    std::fputs(
        "uso: trevasol-cli [--carpeta DIR] COMANDO\n"
        "     trevasol-cli --help | --version\n"
        "  demo                      crea la base de datos de demostracion y zentaflo.ini\n"
        "  estado                    se conecta y muestra version, base, precios y almacenes\n"
        "  hoja ARCHIVO              muestra la primera hoja como la leen los cargadores\n"
        "  plantilla TIPO            escribe la plantilla del tipo y muestra su ruta\n"
        "  importar TIPO ARCHIVO [--verificar] [--guardar] [--simular] [--sin-clave-sat] [--csv "
        "SALIDA]\n"
        "                        [--rechazados ARCHIVO.xlsx]\n"
        "TIPO: productos, clientes, proveedores, kits, empleados, proveedores-producto,\n"
        "      caracteristicas, presentaciones, costos\n"
        "--carpeta DIR hace las veces de la carpeta del programa (zentaflo.ini, plantillas,\n"
        "LogTrevasol). Sin ella se usa la carpeta del programa si se puede escribir en ella;\n"
        "si no, zentaflo.ini va en $XDG_CONFIG_HOME/trevasol, LogTrevasol en\n"
        "$XDG_DATA_HOME/trevasol y las plantillas en la carpeta actual. 'estado' dice cuales.\n"
        "Los renglones que no se guardan se escriben en ARCHIVO_rechazados.xlsx junto al\n"
        "libro (o en --rechazados) y su ruta sale en la salida de errores.\n",
        to);
}

int runEstado(const QStringList& args)
{
    if (!args.isEmpty()) {
        printUsage();
        return CliExit::usage;
    }
    // The folders first, so that a failed connection still says where it looked.
    const FolderLayout& layout = AppFolder::layout();
    QTextStream folders(stdout);
    folders << "Carpeta: " << layout.dataFolder << " (" << layout.kindName() << ")\n"
            << "Configuracion: " << AppFolder::configFile(QStringLiteral("zentaflo.ini")) << '\n'
            << "Plantillas: " << layout.templateFolder << '\n';
    const EmbeddedEngine::Setup& engine = EmbeddedEngine::prepare();
    folders << "Bloqueos de Firebird: " << engine.lockFolder;
    if (engine.shared)
        folders << " (compartida)\n";
    else
        folders << " (propia, porque " << engine.commonProblem << ")\n";
    folders.flush();

    ImportSession session;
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
