#include "AttachFailure.h"

#include <cerrno>
#include <vector>

namespace {

struct StatusCodes
{
    std::vector<ISC_STATUS> engine; // isc_arg_gds codes, in order
    ISC_STATUS system = 0;          // the first operating-system error number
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
    if (has(codes, isc_io_error) || has(codes, isc_io_open_err)) {
        // ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND on a Windows server.
        if (codes.system == ENOENT || codes.system == 2 || codes.system == 3)
            return QStringLiteral("No existe el archivo de la base de datos.");
        if (codes.system == EACCES || codes.system == 5)
            return QStringLiteral("No hay permiso para abrir el archivo de la base de datos.");
        // A file shorter than a database header fails at its first read with no system
        // error: the engine itself found the file too short.
        if (codes.system == 0 && !has(codes, isc_io_open_err))
            return QStringLiteral("El archivo no es una base de datos de Firebird.");
    }
    return {};
}
