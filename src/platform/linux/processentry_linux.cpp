#include "platform/linux/processentry_linux.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::linux_proc {

namespace {

// Command lines and environments can be long; more than this is not needed to find a program.
constexpr qint64 kMaxFileRead = 256 * 1024;

// The text of a symbolic link; empty when it cannot be read or does not fit.
QString readLinkText(const QString& link)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), buffer, sizeof buffer);
    if (length <= 0 || size_t(length) >= sizeof buffer)
        return QString();
    return QFile::decodeName(QByteArray(buffer, int(length)));
}

QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(kMaxFileRead);
}

// NUL-separated items (command line, environment).
QStringList readItems(const QString& path)
{
    QStringList items;
    const QByteArray content = readSmallFile(path);
    for (const QByteArray& item : content.split('\0')) {
        if (!item.isEmpty())
            items.append(QFile::decodeName(item));
    }
    return items;
}

bool sameFile(const QString& first, const QString& second)
{
    struct stat a {};
    struct stat b {};
    if (::stat(QFile::encodeName(first).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(second).constData(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The program the "exe" link names. The kernel appends " (deleted)" once the file is gone; a
// program replaced in place (an update while it runs) is still the program at that path, a
// program deleted for good is no longer anywhere. A file really named that way is told apart
// by being the very file the process runs.
QString executableOf(const QString& entryPath)
{
    static const QString deletedMark(QStringLiteral(" (deleted)"));
    const QString link = entryPath + QStringLiteral("/exe");
    const QString target = readLinkText(link);
    if (target.isEmpty() || !target.endsWith(deletedMark) || sameFile(link, target))
        return target;
    const QString replaced = target.left(target.size() - deletedMark.size());
    return QFileInfo(replaced).isFile() ? replaced : QString();
}

QString canonicalFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.canonicalFilePath() : QString();
}

QString fileName(const QString& path)
{
    const int slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

// Interpreters whose first argument that is not an option names the script they run.
bool isInterpreter(const QString& executableName)
{
    static const QRegularExpression names(QStringLiteral(
        "^(python|pypy|perl|ruby|node|nodejs|lua|luajit|php|bash|sh|dash|zsh|tclsh|wish|love)"
        "[0-9.]*$"));
    return names.match(executableName).hasMatch();
}

// The script a command line runs, relative paths taken from the process's working folder;
// empty when the interpreter runs code given inline (-c, -e, -m) or no file.
QString scriptOf(const QStringList& arguments, const QString& entryPath)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("-c") || argument == QLatin1String("-e") ||
            argument == QLatin1String("-m") || argument == QLatin1String("--"))
            return QString();
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        const QString workingFolder = readLinkText(entryPath + QStringLiteral("/cwd"));
        if (QDir::isRelativePath(argument) && workingFolder.isEmpty())
            return QString();
        return canonicalFile(QDir(workingFolder).absoluteFilePath(argument));
    }
    return QString();
}

QString environmentValue(const QStringList& environment, const QString& name)
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString& item : environment) {
        if (item.startsWith(prefix))
            return item.mid(prefix.size());
    }
    return QString();
}

QString winePrefixOf(const QString& entryPath)
{
    const QStringList environment = readItems(entryPath + QStringLiteral("/environ"));
    const QString prefix = environmentValue(environment, QStringLiteral("WINEPREFIX"));
    if (!prefix.isEmpty())
        return prefix;
    const QString home = environmentValue(environment, QStringLiteral("HOME"));
    return home.isEmpty() ? QString() : home + QStringLiteral("/.wine");
}

bool isWindowsPath(const QString& text)
{
    static const QRegularExpression drivePath(QStringLiteral("^[A-Za-z]:\\\\"));
    return drivePath.match(text).hasMatch();
}

// A Wine (or Proton) process: its executable is Wine's loader, and Wine rewrites its first
// argument to the Windows program it runs.
void addWineProgram(RunningProgram& program, const QStringList& arguments, const QString& entryPath)
{
    if (!fileName(program.executable).startsWith(QLatin1String("wine")) || arguments.isEmpty())
        return;
    const QString windowsProgram = arguments.first();
    if (!windowsProgram.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return;
    // Unmapped, the program is still found by its file name.
    program.name = program.path = fileName(windowsProgram);
    program.identities.append(program.name.toLower());
    QString prefix;
    if (isWindowsPath(windowsProgram)) {
        program.identities.append(windowsProgram.toLower());
        prefix = winePrefixOf(entryPath);
    }
    const QString mapped = wineProgramPath(windowsProgram, prefix);
    if (!mapped.isEmpty()) {
        program.path = mapped;
        program.identities.append(mapped);
    }
}

// A Flatpak sandbox names the application's files "/app/..."; its instance information says
// where they lie on this system.
void addFlatpakProgram(RunningProgram& program, const QString& entryPath)
{
    if (!program.path.startsWith(QLatin1String("/app/")))
        return;
    const QString info = QString::fromUtf8(readSmallFile(entryPath + QStringLiteral("/root/.flatpak-info")));
    bool inInstance = false;
    for (const QString& rawLine : info.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inInstance = line == QLatin1String("[Instance]");
        else if (inInstance && line.startsWith(QLatin1String("app-path="))) {
            const QString appPath = line.mid(int(qstrlen("app-path=")));
            const QString hostPath = QDir::cleanPath(appPath + program.path.mid(4));
            const QString canonical = canonicalFile(hostPath);
            program.path = canonical.isEmpty() ? hostPath : canonical;
            program.identities.append(program.path);
            return;
        }
    }
}

} // namespace

bool namesProgramByCommandLine(const QString& executable)
{
    const QString name = fileName(executable);
    return isInterpreter(name) || name.startsWith(QLatin1String("wine"));
}

QString wineProgramPath(const QString& argument, const QString& winePrefix)
{
    if (argument.startsWith(QLatin1Char('/')))
        return canonicalFile(argument);
    if (!isWindowsPath(argument) || winePrefix.isEmpty())
        return QString();
    const QString drive = winePrefix + QStringLiteral("/dosdevices/") + argument.left(2).toLower();
    QString rest = argument.mid(3);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return canonicalFile(drive + QLatin1Char('/') + rest);
}

static RunningProgram withBareNames(RunningProgram program)
{
    // A binding typed without a folder ("steam") names the program by its file name: the
    // executable's and, for a script, the script's.
    for (const QString& name : {fileName(program.executable), program.name}) {
        if (!program.identities.contains(name))
            program.identities.append(name);
    }
    return program;
}

std::optional<RunningProgram> readProcessEntry(const QString& entryPath)
{
    RunningProgram program;
    program.executable = executableOf(entryPath);
    if (program.executable.isEmpty())
        return std::nullopt;
    program.path = program.executable;
    program.name = fileName(program.executable);
    program.identities.append(program.executable);
    program.ownedByUser = QFileInfo(entryPath).ownerId() == ::getuid();

    // The command line is read only where it names the program: scripts and Wine.
    const bool interpreter = isInterpreter(program.name);
    if (!interpreter && !program.name.startsWith(QLatin1String("wine"))) {
        addFlatpakProgram(program, entryPath);
        return withBareNames(std::move(program));
    }
    const QStringList arguments = readItems(entryPath + QStringLiteral("/cmdline"));
    if (interpreter) {
        const QString script = scriptOf(arguments, entryPath);
        if (!script.isEmpty()) {
            program.path = script;
            program.name = fileName(script);
            program.identities.append(script);
        }
    }
    addWineProgram(program, arguments, entryPath);
    addFlatpakProgram(program, entryPath);
    return withBareNames(std::move(program));
}

bool isProcessDirectory(const char* name)
{
    if (*name == '\0')
        return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9')
            return false;
    }
    return true;
}

} // namespace platform::linux_proc
