#include "EmbeddedEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <ibase.h>
#include <link.h>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Firebird's own default on Unix, used by its server and every embedded program that sets none.
const QString kDefaultLockFolder = QStringLiteral("/tmp/firebird");
const QString kOwnPrefix = QStringLiteral("trevasol-firebird");
const QByteArray kSettingsHeader = "# Trevasol: settings of its embedded Firebird engine\n";

QString currentUser()
{
    if (const struct passwd* entry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(::geteuid());
}

bool canUse(const QString& path, int mode)
{
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

// A folder only this user can enter, made when missing; false when the name is taken by
// anything else (another user's folder, a link).
bool isPrivateFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    ::mkdir(name.constData(), 0700);
    struct stat info;
    return ::lstat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The user's own lock folder: in the session's runtime folder, else in the temporary folder;
// a fresh one when that name is taken.
QString ownLockFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) {
        const QString folder = runtime + QLatin1Char('/') + kOwnPrefix;
        if (isPrivateFolder(folder))
            return folder;
    }
    const QString temp = QDir::tempPath() + QLatin1Char('/') + kOwnPrefix + QLatin1Char('-') +
                         QString::number(::geteuid());
    if (isPrivateFolder(temp))
        return temp;
    QByteArray pattern = QFile::encodeName(temp + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(pattern.data()))
        return QFile::decodeName(pattern);
    return temp; // the engine then says what is wrong with it
}

// A lock folder this program chose for itself earlier (a parent process's FIREBIRD_LOCK) is
// no common folder: sharing through it would split the locks of a file in two.
bool isOwnLockFolder(const QString& folder)
{
    return QFileInfo(folder).fileName().startsWith(kOwnPrefix);
}

// The Firebird installation's root folder (settings, character sets, messages): the one
// FIREBIRD names, else the one beside the client library as Debian and Firebird's own
// packages lay it out.
QString systemRootFolder()
{
    QStringList candidates;
    const QString given = qEnvironmentVariable("FIREBIRD");
    if (!given.isEmpty()) {
        QFile conf(given + QStringLiteral("/firebird.conf"));
        // A parent Trevasol's settings hold its own mode: start again from the system's.
        if (!conf.open(QIODevice::ReadOnly) ||
            !conf.readLine().startsWith(kSettingsHeader.trimmed()))
            candidates << given;
    }
    Dl_info library;
    if (::dladdr(reinterpret_cast<void*>(&isc_attach_database), &library) && library.dli_fname) {
        const QString folder = QFileInfo(QFile::decodeName(library.dli_fname)).canonicalPath();
        candidates << folder + QStringLiteral("/firebird/3.0") << QFileInfo(folder).path();
    }
    candidates << QStringLiteral("/opt/firebird");
    for (const QString& folder : candidates) {
        if (QFileInfo::exists(folder + QStringLiteral("/firebird.conf")))
            return folder;
    }
    return {};
}

// A file of the system's root in our settings folder, where the engine refuses a symbolic link:
// the same file under a second name where the system allows that, else a copy. The folder is
// private and lives as long as the process, so the copy is not flushed to disk.
bool placeFile(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) ==
        0)
        return true;
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    std::vector<char> buffer(size_t(1) << 16);
    for (qint64 read; (read = in.read(buffer.data(), qint64(buffer.size()))) != 0;) {
        if (read < 0 || out.write(buffer.data(), read) != read)
            return false;
    }
    return out.flush();
}

// The system's character-set folder, file by file: the engine refuses a module reached through
// a symbolic link.
bool placeIntl(const QString& systemIntl, const QString& folder)
{
    if (!QDir().mkdir(folder))
        return false;
    const QDir intl(systemIntl);
    for (const QString& name : intl.entryList(QDir::Files)) {
        if (!placeFile(intl.filePath(name), folder + QLatin1Char('/') + name))
            return false;
    }
    return true;
}

// A root folder for the engine: our settings first, then the system's included; everything
// else of the system's root (character sets, messages...) linked.
bool writeSettings(const QString& folder, const QString& systemRoot, bool shared)
{
    const QStringList settings{QStringLiteral("firebird.conf"), QStringLiteral("databases.conf"),
                               QStringLiteral("plugins.conf")};
    for (const QString& name : settings) {
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(kSettingsHeader);
        // The first value of a setting wins, so ours go before the system's. A shared engine
        // keeps a page cache per attachment, small by default: the connections that save ask
        // for a larger one when they attach (StoreConnection::setSaveCache).
        if (name == settings.first())
            file.write(shared ? "ServerMode = SuperClassic\n" : "ServerMode = Super\n");
        const QString included = systemRoot + QLatin1Char('/') + name;
        if (!systemRoot.isEmpty() && QFileInfo::exists(included))
            file.write("include " + QFile::encodeName(included) + '\n');
        if (!file.flush())
            return false;
    }
    if (systemRoot.isEmpty())
        return true;
    const QDir root(systemRoot);
    for (const QString& name : root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (settings.contains(name))
            continue;
        const QString target = folder + QLatin1Char('/') + name;
        if (name == QLatin1String("intl")) {
            if (!placeIntl(root.filePath(name), target))
                return false;
        } else if (!QFile::link(root.filePath(name), target)) {
            return false;
        }
    }
    return true;
}

QString settingsPrefix()
{
    return kOwnPrefix + QStringLiteral("-conf-");
}

// Settings folders of this user's processes that ended without removing theirs (killed).
void removeStaleSettings()
{
    const QDir temp(QDir::tempPath());
    const QFileInfoList folders =
        temp.entryInfoList({settingsPrefix() + QLatin1Char('*')}, QDir::Dirs | QDir::NoSymLinks);
    for (const QFileInfo& folder : folders) {
        const pid_t pid =
            folder.fileName().mid(settingsPrefix().size()).section(QLatin1Char('-'), 0, 0).toInt();
        if (folder.ownerId() == ::geteuid() && pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            QDir(folder.absoluteFilePath()).removeRecursively();
    }
}

EmbeddedEngine::Setup decideAndApply()
{
    QString common = qEnvironmentVariable("FIREBIRD_LOCK");
    if (common.isEmpty() || isOwnLockFolder(common))
        common = kDefaultLockFolder;
    EmbeddedEngine::Setup setup = EmbeddedEngine::choose(common);
    if (!setup.shared)
        setup.lockFolder = ownLockFolder();

    // The settings live as long as the process; the engine reads them once, when it starts.
    removeStaleSettings();
    static std::unique_ptr<QTemporaryDir> settings;
    settings =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + settingsPrefix() +
                                        QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
    if (settings->isValid() && writeSettings(settings->path(), systemRootFolder(), setup.shared)) {
        qputenv("FIREBIRD", QFile::encodeName(settings->path()));
    } else {
        // Without our settings the engine keeps the system's mode, which may share or not: only
        // the common folder is safe then (a missing right is said when attaching).
        setup.lockFolder = setup.commonFolder;
        setup.shared = false;
    }
    qputenv("FIREBIRD_LOCK", QFile::encodeName(setup.lockFolder));
    return setup;
}

// Whether the process holds a library whose file is named name, or, with prefixOnly, one whose
// file name starts with it.
bool isLoaded(const char* name, bool prefixOnly)
{
    struct Search
    {
        const char* name;
        size_t length;
        bool prefixOnly;
    } search{name, std::strlen(name), prefixOnly};
    const auto match = [](struct dl_phdr_info* info, size_t, void* data) -> int {
        const auto* search = static_cast<const Search*>(data);
        const char* slash = std::strrchr(info->dlpi_name, '/');
        const char* file = slash ? slash + 1 : info->dlpi_name;
        return std::strncmp(file, search->name, search->length) == 0 &&
               (search->prefixOnly || file[search->length] == '\0');
    };
    return ::dl_iterate_phdr(match, &search) != 0;
}

// An ICU library asked for by name alone while another ICU is loaded (Qt's) and this one is not.
bool isMissingIcu(const char* file)
{
    return file && !std::strchr(file, '/') && std::strncmp(file, "libicu", 6) == 0 &&
           isLoaded("libicuuc.so.", true) && !isLoaded(file, false);
}

} // namespace

// At its first attach the engine looks for an ICU by trying some four hundred library names,
// oldest version first, each miss a search of the library folders: a tenth of a second of
// system time on a busy machine. The names of ICU libraries that are not loaded fail at once,
// with the loader's own message (the engine reads it), so the engine takes the ICU Qt has
// loaded: one ICU in the process.
extern "C" void* dlopen(const char* file, int mode) noexcept
{
    using Open = void* (*)(const char*, int);
    static const Open next = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "dlopen"));
    if (isMissingIcu(file))
        return next((std::string("/dev/null/") + file).c_str(), mode);
    return next(file, mode);
}

namespace EmbeddedEngine {

QString groupOf(const QString& path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    if (const struct group* entry = ::getgrgid(info.st_gid))
        return QString::fromLocal8Bit(entry->gr_name);
    return QString::number(info.st_gid);
}

QString lockFolderProblem(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.exists()) {
        if (canUse(info.absolutePath(), W_OK | X_OK))
            return {};
        return QStringLiteral("no se puede crear la carpeta de bloqueos %1").arg(folder);
    }
    if (!info.isDir())
        return QStringLiteral("%1 no es una carpeta").arg(folder);
    if (!canUse(folder, R_OK | W_OK | X_OK)) {
        return QStringLiteral("el usuario %1 no tiene permiso en la carpeta de bloqueos %2 (es "
                              "del grupo %3)")
            .arg(currentUser(), folder, groupOf(folder));
    }
    const QString init = folder + QStringLiteral("/fb_init");
    if (QFileInfo::exists(init) && !canUse(init, R_OK | W_OK)) {
        return QStringLiteral("el usuario %1 no puede abrir %2 (es del grupo %3)")
            .arg(currentUser(), init, groupOf(init));
    }
    return {};
}

Setup choose(const QString& commonFolder)
{
    Setup setup;
    setup.commonFolder = commonFolder;
    setup.userName = currentUser();
    setup.commonGroup = groupOf(commonFolder);
    setup.commonProblem = lockFolderProblem(commonFolder);
    setup.shared = setup.commonProblem.isEmpty();
    if (setup.shared)
        setup.lockFolder = commonFolder;
    return setup;
}

const Setup& prepare()
{
    static const Setup setup = decideAndApply();
    return setup;
}

QString joinGroupAdvice(const Setup& setup)
{
    if (setup.shared)
        return {};
    if (setup.commonGroup.isEmpty() || setup.commonGroup == QLatin1String("root")) {
        return QStringLiteral("Para que dos programas la usen a la vez, el usuario %1 necesita "
                              "permiso de lectura y escritura en la carpeta %2.")
            .arg(setup.userName, setup.commonFolder);
    }
    return QStringLiteral("Para que dos programas la usen a la vez, agregue el usuario %1 al "
                          "grupo %2 (como administrador: sudo adduser %1 %2) y vuelva a iniciar "
                          "la sesión.")
        .arg(setup.userName, setup.commonGroup);
}

} // namespace EmbeddedEngine
