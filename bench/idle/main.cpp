// CPU used by the idle program with the simulated keyboard against a bare QWebEngineView
// showing the same page, over the same minute, each counted with all of its helper processes
// (renderer, GPU, zygote) from /proc. The program's threads that used any CPU are listed.
// A second copy of the program runs with the OpenRGB SDK server switched on and one client
// connected and idle; for both copies the threads and the listening TCP ports are counted
// (the server is off by default: no port, no thread).
//
//   bench_idle [seconds [settle]]   (default 60 s measured after 15 s to settle; needs a display:
//                                    run under tests/common/xvfb-test.sh)

#include "procstatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// Copies a single file, or every regular file under a folder, to the same relative path under to,
// keeping its permissions. It stops at the first failure. QFile::copy does not overwrite, so
// targets must not already exist.
bool copyTree(const QString& from, const QString& to)
{
    if (QFileInfo(from).isFile())
        return QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(from, to)
               && QFile::setPermissions(to, QFile::permissions(from));
    // Only files are listed, so empty folders are not recreated.
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!copyTree(file, to + file.mid(from.size())))
            return false;
    }
    return true;
}

// Sums the CPU ticks of each pid in tree; a negative value from cpuTicks counts as zero.
qint64 treeTicks(const QList<qint64>& tree)
{
    qint64 ticks = 0;
    for (qint64 pid : tree)
        ticks += std::max<qint64>(0, procstatus::cpuTicks(QStringLiteral("/proc/%1/stat").arg(pid)));
    return ticks;
}

// Nanoseconds on a CPU of each thread of pid, by "tid name".
QMap<QString, qint64> threadTimes(qint64 pid)
{
    QMap<QString, qint64> times;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks + QLatin1Char('/') + tid + QStringLiteral("/schedstat"));
        QFile comm(tasks + QLatin1Char('/') + tid + QStringLiteral("/comm"));
        if (!schedstat.open(QIODevice::ReadOnly) || !comm.open(QIODevice::ReadOnly))
            continue;
        // The key joins tid and name so threads with the same name stay apart. The first schedstat
        // field is the thread's time on a CPU in nanoseconds. A thread whose files cannot be
        // opened is skipped.
        times.insert(tid + QLatin1Char(' ') + QString::fromUtf8(comm.readAll().trimmed()),
                     schedstat.readAll().split(' ').value(0).toLongLong());
    }
    return times;
}

// Each process gets its own runtime and cache folders under tempDir, so copies started at the same
// time do not share them. DEVSIM_STATE is dropped from the inherited environment.
QProcessEnvironment environment(const QString& tempDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tempDir); // a single-instance socket of its own
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tempDir);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), tempDir + QStringLiteral("/cache"));
    env.remove(QStringLiteral("DEVSIM_STATE"));
    // Running as root disables the QtWebEngine sandbox, which does not start under root.
    if (geteuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return env;
}

// Output is discarded and the result of waitForStarted is not checked. A process that failed to
// start is caught later by the state check in main.
void start(QProcess& process, const QString& program, const QStringList& arguments,
           const QString& tempDir)
{
    process.setProcessEnvironment(environment(tempDir));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    process.waitForStarted();
}

// The TCP ports pid listens on, from its socket descriptors and /proc/net/tcp{,6}.
QList<int> listeningPorts(qint64 pid)
{
    QSet<QString> inodes;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    // Each socket descriptor links to "socket:[inode]". mid(8, size - 9) strips the 8-character
    // prefix and the closing bracket, so "socket:[12345]" gives "12345".
    for (const QString& fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[128] = {};
        // Reading at most size - 1 bytes keeps room for the zeroed terminator; longer targets are
        // cut.
        const ssize_t n = readlink(QFile::encodeName(fds + QLatin1Char('/') + fd).constData(), target,
                                   sizeof target - 1);
        const QString text = n > 0 ? QString::fromLatin1(target, int(n)) : QString();
        if (text.startsWith(QLatin1String("socket:[")))
            inodes.insert(text.mid(8, text.size() - 9));
    }
    QList<int> ports;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // mid(1) skips the header row. Field 3 is the state, where 0A is listen; field 9 is the
        // inode; field 1 is "address:port" with the port in hex, so "0100007F:1A56" gives 6742. A
        // socket listening on both tables is listed twice.
        for (const QByteArray& line : file.readAll().split('\n').mid(1)) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 9 && fields.at(3) == "0A" && inodes.contains(QString::fromLatin1(fields.at(9))))
                ports << fields.at(1).split(':').value(1).toInt(nullptr, 16);
        }
    }
    return ports;
}

int threadCount(qint64 pid)
{
    // One entry per thread under /proc/<pid>/task.
    return QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

QString portList(const QList<int>& ports)
{
    QStringList texts;
    for (int port : ports)
        texts << QString::number(port);
    // An empty list prints as "none".
    return texts.isEmpty() ? QStringLiteral("none") : texts.join(QStringLiteral(", "));
}

quint16 freePort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port. The probe closes when it leaves scope, so the port
    // is free again for the server; 0 means listening failed.
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

double percentOfCore(qint64 ticks, int seconds)
{
    // Ticks over ticks per second gives CPU seconds, and dividing by wall seconds gives a share of
    // one core: 30 ticks at 100 per second over 60 s gives 0.5 %.
    return 100.0 * double(ticks) / double(procstatus::ticksPerSecond()) / seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A missing or non-positive seconds argument falls back to 60; settle accepts 0 and defaults
    // to 15.
    const int seconds = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : 60;
    const int settle = argc > 2 && atoi(argv[2]) >= 0 ? atoi(argv[2]) : 15;
    const QString built = QStringLiteral(ZQA_APP_DIR);

    // The program's files in a folder of its own, so the simulator starts from fresh state.
    QTemporaryDir appDir;
    QTemporaryDir programTemp;
    QTemporaryDir bareTemp;
    // Any part that fails to copy ends the bench with 1 before a process starts.
    for (const char* part : {"velk", "libdc.so", "view", "Resources"}) {
        if (!copyTree(built + QLatin1Char('/') + QLatin1String(part),
                      appDir.filePath(QLatin1String(part)))) {
            std::fprintf(stderr, "bench_idle: cannot copy %s from %s\n", part, qPrintable(built));
            return 1;
        }
    }
    // The same files with the OpenRGB server switched on.
    QTemporaryDir serverAppDir;
    QTemporaryDir serverTemp;
    for (const char* part : {"velk", "libdc.so", "view", "Resources"}) {
        if (!copyTree(built + QLatin1Char('/') + QLatin1String(part),
                      serverAppDir.filePath(QLatin1String(part)))) {
            std::fprintf(stderr, "bench_idle: cannot copy %s from %s\n", part, qPrintable(built));
            return 1;
        }
    }
    const quint16 port = freePort();
    {
        QFile conf(serverAppDir.filePath(QStringLiteral("Resources/profiles/conf.xml")));
        QByteArray text = conf.open(QIODevice::ReadOnly) ? conf.readAll() : QByteArray();
        conf.close();
        // Only this exact attribute pair is replaced; if it is absent, the text is written back
        // unchanged.
        text.replace("openrgbServer=\"false\" openrgbPort=\"6742\"",
                     QStringLiteral("openrgbServer=\"true\" openrgbPort=\"%1\"").arg(port).toUtf8());
        // The file was closed above so it can be reopened here and truncated before the new text
        // is written.
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate) || conf.write(text) != text.size()) {
            std::fprintf(stderr, "bench_idle: cannot switch the server on\n");
            return 1;
        }
    }
    QProcess program;
    QProcess bare;
    QProcess serving;
    start(program, appDir.filePath(QStringLiteral("velk")), {}, programTemp.path());
    start(serving, serverAppDir.filePath(QStringLiteral("velk")), {}, serverTemp.path());
    // The bare viewer shows the index.html from the first program's copy, so both render the same
    // page.
    start(bare, QCoreApplication::applicationDirPath() + QStringLiteral("/bench_startup_bareview"),
          {appDir.filePath(QStringLiteral("view/index.html"))}, bareTemp.path());
    // The settle period passes before the client connects and before any ticks are read, so
    // startup work is not measured.
    QThread::sleep(ulong(settle));
    // One client connected and idle, as OpenRGB in client mode stays.
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    // Failing to connect does not stop the bench; it is only reported in the output.
    const bool connected = client.waitForConnected(5000);
    if (program.state() != QProcess::Running || bare.state() != QProcess::Running
        || serving.state() != QProcess::Running) {
        std::fprintf(stderr, "bench_idle: a process ended before the measurement\n");
        return 1;
    }

    // The process trees are taken once here; helpers started during the measurement are not
    // counted.
    const QList<qint64> programTree = procstatus::processTree(program.processId());
    const QList<qint64> bareTree = procstatus::processTree(bare.processId());
    const QList<qint64> servingTree = procstatus::processTree(serving.processId());
    const qint64 servingBefore = treeTicks(servingTree);
    const qint64 programBefore = treeTicks(programTree);
    const qint64 bareBefore = treeTicks(bareTree);
    const QMap<QString, qint64> threadsBefore = threadTimes(program.processId());
    QThread::sleep(ulong(seconds));
    // Each figure is the tree's tick total after the measured sleep minus the total before it.
    const qint64 programTicks = treeTicks(programTree) - programBefore;
    const qint64 bareTicks = treeTicks(bareTree) - bareBefore;
    const qint64 servingTicks = treeTicks(servingTree) - servingBefore;
    const QMap<QString, qint64> threadsAfter = threadTimes(program.processId());

    std::printf("idle CPU over %d s (after %d s to settle), with all helper processes:\n", seconds,
                settle);
    std::printf("  program with the simulated keyboard %5.2f %% of a core (%d processes)\n",
                percentOfCore(programTicks, seconds), int(programTree.size()));
    std::printf("  bare QWebEngineView, same page      %5.2f %% of a core (%d processes)\n",
                percentOfCore(bareTicks, seconds), int(bareTree.size()));
    std::printf("  program, OpenRGB server on, 1 client %5.2f %% of a core (%d processes)\n",
                percentOfCore(servingTicks, seconds), int(servingTree.size()));
    std::printf("  server off: %d threads, listening on TCP %s\n", threadCount(program.processId()),
                qPrintable(portList(listeningPorts(program.processId()))));
    std::printf("  server on:  %d threads, listening on TCP %s (port %d, client %s)\n",
                threadCount(serving.processId()), qPrintable(portList(listeningPorts(serving.processId()))),
                port, connected ? "connected" : "NOT connected");
    std::printf("  goal: the program under 0.3 %% of a core\n  busiest threads of the program:\n");
    QList<QPair<qint64, QString>> busiest;
    for (auto it = threadsAfter.cbegin(); it != threadsAfter.cend(); ++it)
        busiest << qMakePair(it.value() - threadsBefore.value(it.key()), it.key());
    // Sorts by nanoseconds, highest first, with the thread key breaking ties.
    std::sort(busiest.begin(), busiest.end(), std::greater<>());
    // At most the six busiest threads are printed, and only those that used any CPU.
    for (const auto& [ns, thread] : busiest.mid(0, 6)) {
        if (ns > 0)
            std::printf("    %-24s %6.3f %% of a core\n", qPrintable(thread), ns / 1e7 / seconds);
    }
    // All three are killed and then awaited, so none outlive the bench.
    program.kill();
    bare.kill();
    serving.kill();
    program.waitForFinished();
    bare.waitForFinished();
    serving.waitForFinished();
    return 0;
}
