#include "AttachFailure.h"

#include "EmbeddedEngine.h"

#include <QStringList>
#include <cerrno>
#include <vector>

namespace {

struct StatusCodes
{
    std::vector<ISC_STATUS> engine; // isc_arg_gds codes, in order
    ISC_STATUS system = 0;          // the first operating-system error number
    QStringList texts;              // string arguments (a server sends its system error so)
};

// The codes of a status vector; every argument but a counted string takes one slot.
StatusCodes codesOf(const ISC_STATUS* status)
{
    StatusCodes codes;
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS type = *p++;
        const ISC_STATUS value = *p++;
        if (type == isc_arg_gds)
            codes.engine.push_back(value);
        else if ((type == isc_arg_unix || type == isc_arg_win32) && codes.system == 0)
            codes.system = value;
        else if (type == isc_arg_string || type == isc_arg_interpreted)
            codes.texts.append(QString::fromLocal8Bit(reinterpret_cast<const char*>(value)));
        else if (type == isc_arg_cstring)
            ++p; // a length, then the text
    }
    return codes;
}

bool has(const StatusCodes& codes, ISC_STATUS code)
{
    for (const ISC_STATUS c : codes.engine) {
        if (c == code)
            return true;
    }
    return false;
}

// A server reports its system error as text, in its own language: the usual wordings of
// Linux and Windows servers.
bool saysText(const StatusCodes& codes, std::initializer_list<const char*> wordings)
{
    for (const QString& text : codes.texts) {
        for (const char* wording : wordings) {
            if (text.contains(QLatin1String(wording), Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

bool isMissingFile(const StatusCodes& codes)
{
    // ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND on a Windows server.
    return codes.system == ENOENT || codes.system == 2 || codes.system == 3 ||
           saysText(codes,
                    {"No such file or directory", "cannot find the file", "cannot find the path"});
}

bool isRefusedAccess(const StatusCodes& codes)
{
    return codes.system == EACCES || codes.system == 5 ||
           saysText(codes, {"Permission denied", "Access is denied"});
}

QString alreadyOpenReason()
{
    QString text = QStringLiteral(
        "No se pudo abrir porque la base de datos esta abierta por otro programa (otra ventana "
        "de Trevasol, trevasol-cli o un servidor de Firebird). Ciérrelo y vuelva a intentarlo; "
        "si la abre un servidor de Firebird, escriba la línea Ruta de zentaflo.ini como "
        "localhost:RUTA.");
    const QString advice = EmbeddedEngine::joinGroupAdvice(EmbeddedEngine::prepare());
    if (!advice.isEmpty())
        text += QLatin1Char(' ') + advice;
    return text;
}

} // namespace

QString attachFailureReason(const ISC_STATUS* status)
{
    const StatusCodes codes = codesOf(status);
    if (has(codes, isc_login))
        return QStringLiteral("El servidor rechazó el usuario o la contraseña.");
    if (has(codes, isc_network_error) || has(codes, isc_net_connect_err) ||
        has(codes, isc_net_lookup_err) || has(codes, isc_unavailable)) {
        return QStringLiteral("No se pudo comunicar con el servidor de la base de datos: no "
                              "responde, no existe o no está en marcha.");
    }
    if (has(codes, isc_bad_db_format))
        return QStringLiteral("El archivo no es una base de datos de Firebird.");
    if (has(codes, isc_shutdown))
        return QStringLiteral("La base de datos está cerrada para mantenimiento.");
    if (has(codes, isc_already_opened))
        return alreadyOpenReason();
    if (has(codes, isc_sys_request) && isRefusedAccess(codes)) {
        // The engine's lock folder (named in the status) refused this user.
        const EmbeddedEngine::Setup& setup = EmbeddedEngine::prepare();
        const QString group = EmbeddedEngine::groupOf(setup.lockFolder);
        return QStringLiteral("Firebird no puede usar su carpeta de bloqueos %1: no hay permiso. "
                              "Agregue el usuario %2 al grupo %3 (como administrador: sudo "
                              "adduser %2 %3) y vuelva a iniciar la sesión, o quite la variable "
                              "FIREBIRD_LOCK.")
            .arg(setup.lockFolder, setup.userName, group);
    }
    if (has(codes, isc_io_error) || has(codes, isc_io_open_err)) {
        if (isMissingFile(codes))
            return QStringLiteral("No existe el archivo de la base de datos.");
        if (isRefusedAccess(codes))
            return QStringLiteral("No hay permiso para abrir el archivo de la base de datos: el "
                                  "usuario que lo abre necesita leerlo y escribirlo.");
        if (codes.system == EISDIR || saysText(codes, {"Is a directory"}))
            return QStringLiteral("La ruta nombra una carpeta, no un archivo de base de datos.");
        // A file shorter than a database header fails at its first read with no system
        // error: the engine itself found the file too short.
        if (codes.system == 0 && !has(codes, isc_io_open_err))
            return QStringLiteral("El archivo no es una base de datos de Firebird.");
    }
    return {};
}
