/*
 * Goes over the command line in two passes: the raw argv for the options that print something and
 * end, then the argument list for the folder. In both, an empty optional lets start-up go on and a
 * number is the exit status to return. The second pass stops at the first argument it does not
 * accept.
 */
#include "WindowOptions.h"

#include "AppFolder.h"
#include "AppVersion.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int usageStatus = 2;

const char usage[] =
    "uso: trevasol [--carpeta DIR]\n"
    "     trevasol --help | --version\n"
    "Abre la ventana de importación.\n"
    "  --carpeta DIR  carpeta de zentaflo.ini, las plantillas y LogTrevasol. Sin ella se usa\n"
    "                 la carpeta del programa si se puede escribir en ella; si no,\n"
    "                 $XDG_CONFIG_HOME/trevasol, $XDG_DATA_HOME/trevasol y la carpeta de\n"
    "                 documentos para las plantillas.\n"
    "Tambien acepta las opciones de Qt (-platform, -style...).\n";

int usageError(const QString& text)
{
    std::fprintf(stderr, "trevasol: %s\nPruebe 'trevasol --help'.\n", qPrintable(text));
    return usageStatus;
}

} // namespace

namespace WindowOptions {

std::optional<int> answerInfoOptions(int argc, char* argv[])
{
    // Unknown arguments are passed over here, because argv may still hold Qt's own options.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("trevasol %s\n", qPrintable(appVersionNumber()));
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<int> apply(const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("--carpeta")) {
            if (i + 1 >= arguments.size())
                return usageError(QStringLiteral("--carpeta necesita una carpeta"));
            // The next argument is taken as the folder even if it begins with a dash. It takes
            // effect at once, so an error further on returns with the path already set.
            AppFolder::setPath(arguments.at(++i));
        } else if (arg.startsWith(QLatin1String("--carpeta="))) {
            // Everything after the first equals sign is kept: "--carpeta=/a=b" gives "/a=b".
            AppFolder::setPath(arg.section(QLatin1Char('='), 1));
        } else if (arg.startsWith(QLatin1Char('-'))) {
            return usageError(QStringLiteral("opcion desconocida: ") + arg);
        } else {
            return usageError(QStringLiteral("argumento inesperado: ") + arg);
        }
    }
    return std::nullopt;
}

} // namespace WindowOptions
