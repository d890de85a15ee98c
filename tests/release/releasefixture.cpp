/*
 * Helpers that run programs, read and write files, parse desktop entries and find running
 * processes by the folder of their executable. InstallHome owns a temporary root that holds a
 * "home dir" home and a tmp folder. It gives install.sh an environment pointing at them, lists
 * what is left below the home, and on destruction kills any program still running from the root
 * before the folder is removed.
 */
#include "releasefixture.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <sys/types.h>

ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, int timeoutMs, bool forwardOutput)
{
    ProgramRun run;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(forwardOutput ? QProcess::ForwardedChannels : QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    // On timeout the program is killed and given up to 5 s more. exitCode then stays -1 and
    // milliseconds stays 0, and the output is marked as unfinished.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        run.output = process.readAll() + "\n(did not finish)";
        return run;
    }
    run.milliseconds = timer.elapsed();
    // With MergedChannels this is standard output and error together. With forwarded channels
    // nothing is collected and output stays empty.
    run.output = process.readAll();
    // A crash counts as -1, so succeeded() is false even when the crashed process's exit code
    // reads 0.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& content)
{
    // Creates the parent folders first, so a path in a folder that does not yet exist still works.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncates any earlier content and reports true only when every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(content) == content.size();
}

QString sourceClientVersion()
{
    // Matches inside the start tag of the first client element. It returns an empty string when
    // the file cannot be read or nothing matches.
    static const QRegularExpression version(QStringLiteral("<client [^>]*version=\"([^\"]+)\""));
    const QByteArray conf = readFile(QStringLiteral(ZQA_SOURCE_DIR "/resources/profiles/conf.xml"));
    return version.match(QString::fromUtf8(conf)).captured(1);
}

QMap<QString, QString> desktopEntry(const QString& path)
{
    QMap<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    bool inEntry = false;
    // A group header switches inEntry on only for [Desktop Entry], so keys of other groups are
    // skipped. The key is trimmed and the value is everything after the first '=', untrimmed. For
    // example 'Exec="/p/velk"' gives Exec → '"/p/velk"'. A repeated key keeps its last value.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
            values.insert(line.section(QLatin1Char('='), 0, 0).trimmed(),
                          line.section(QLatin1Char('='), 1));
    }
    return values;
}

QList<qint64> programsRunningBelow(const QString& folder)
{
    QList<qint64> found;
    // The trailing slash stops "/tmp/a" from matching an executable in "/tmp/ab". cleanPath first
    // removes any slash the caller gave, so it is not doubled.
    const QString below = QDir::cleanPath(folder) + QLatin1Char('/');
    for (const QFileInfo& entry : QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs)) {
        bool isNumber = false;
        const qint64 pid = entry.fileName().toLongLong(&isNumber);
        if (!isNumber)
            continue;
        // Processes whose exe link cannot be read give an empty target and are never matched. The
        // " (deleted)" suffix is removed so a program whose file was already removed still counts.
        QString executable = QFile::symLinkTarget(entry.filePath() + QStringLiteral("/exe"));
        executable.remove(QStringLiteral(" (deleted)"));
        if (executable.startsWith(below))
            found << pid;
    }
    return found;
}

InstallHome::InstallHome(const QString& release) : releaseFolder(release)
{
    QDir().mkpath(home());
    QDir().mkpath(tempDir());
}

InstallHome::~InstallHome()
{
    // Runs before the QTemporaryDir member is destroyed and removes the folder, so nothing started
    // from the home keeps running or holds files in it.
    for (qint64 pid : programsRunningBelow(root.path()))
        ::kill(pid_t(pid), SIGKILL);
}

QString InstallHome::home(const QString& relative) const
{
    // With no relative part the result ends in a slash, e.g. "<root>/home dir/". environment() and
    // the tests apply cleanPath where the bare folder is needed.
    return root.filePath(QStringLiteral("home dir/") + relative);
}

QString InstallHome::prefix(const QString& relative) const
{
    return home(QStringLiteral(".local/opt/zqa300/") + relative);
}

QString InstallHome::tempDir() const
{
    return root.filePath(QStringLiteral("tmp"));
}

QProcessEnvironment InstallHome::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test's own XDG folders and these variables are removed, so the installed programs use
    // defaults derived from the HOME set below.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "DEVSIM_STATE",
                             "SUDO_USER"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), QDir::cleanPath(home()));
    environment.insert(QStringLiteral("TMPDIR"), tempDir());
    return environment;
}

ProgramRun InstallHome::install(const QStringList& arguments) const
{
    return runProgram(releaseFolder + QStringLiteral("/install.sh"), arguments, environment());
}

ProgramRun InstallHome::uninstall(const QStringList& arguments) const
{
    // The installed copy's install.sh, with --uninstall placed before any extra arguments.
    return runProgram(prefix(QStringLiteral("install.sh")),
                      QStringList{QStringLiteral("--uninstall")} + arguments, environment());
}

QStringList InstallHome::files() const
{
    return entriesBelowHome(QDir::Files | QDir::Hidden | QDir::System);
}

QStringList InstallHome::folders() const
{
    return entriesBelowHome(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

QStringList InstallHome::entriesBelowHome(QDir::Filters kinds) const
{
    QStringList found;
    const QDir base(home());
    // Iterates recursively with the given kinds. Paths are made relative to the home and sorted,
    // so results compare independently of the order the folders are walked in.
    QDirIterator it(home(), kinds, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << base.relativeFilePath(it.next());
    found.sort();
    return found;
}
