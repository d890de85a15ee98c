// CPU used by the idle program with the simulated keyboard against a bare QWebEngineView
// showing the same page, over the same minute, each counted with all of its helper processes
// (renderer, GPU, zygote) from /proc. The program's threads that used any CPU are listed.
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
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

bool copyTree(const QString& from, const QString& to)
{
    if (QFileInfo(from).isFile())
        return QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(from, to)
               && QFile::setPermissions(to, QFile::permissions(from));
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!copyTree(file, to + file.mid(from.size())))
            return false;
    }
    return true;
}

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
        times.insert(tid + QLatin1Char(' ') + QString::fromUtf8(comm.readAll().trimmed()),
                     schedstat.readAll().split(' ').value(0).toLongLong());
    }
    return times;
}

QProcessEnvironment environment(const QString& tempDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tempDir); // a single-instance socket of its own
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tempDir);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), tempDir + QStringLiteral("/cache"));
    env.remove(QStringLiteral("DEVSIM_STATE"));
    if (geteuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return env;
}

void start(QProcess& process, const QString& program, const QStringList& arguments,
           const QString& tempDir)
{
    process.setProcessEnvironment(environment(tempDir));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    process.waitForStarted();
}

double percentOfCore(qint64 ticks, int seconds)
{
    return 100.0 * double(ticks) / double(procstatus::ticksPerSecond()) / seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : 60;
    const int settle = argc > 2 && atoi(argv[2]) >= 0 ? atoi(argv[2]) : 15;
    const QString built = QStringLiteral(ZQA_APP_DIR);

    // The program's files in a folder of its own, so the simulator starts from fresh state.
    QTemporaryDir appDir;
    QTemporaryDir programTemp;
    QTemporaryDir bareTemp;
    for (const char* part : {"velk", "libdc.so", "view", "Resources"}) {
        if (!copyTree(built + QLatin1Char('/') + QLatin1String(part),
                      appDir.filePath(QLatin1String(part)))) {
            std::fprintf(stderr, "bench_idle: cannot copy %s from %s\n", part, qPrintable(built));
            return 1;
        }
    }
    QProcess program;
    QProcess bare;
    start(program, appDir.filePath(QStringLiteral("velk")), {}, programTemp.path());
    start(bare, QCoreApplication::applicationDirPath() + QStringLiteral("/bench_startup_bareview"),
          {appDir.filePath(QStringLiteral("view/index.html"))}, bareTemp.path());
    QThread::sleep(ulong(settle));
    if (program.state() != QProcess::Running || bare.state() != QProcess::Running) {
        std::fprintf(stderr, "bench_idle: a process ended before the measurement\n");
        return 1;
    }

    const QList<qint64> programTree = procstatus::processTree(program.processId());
    const QList<qint64> bareTree = procstatus::processTree(bare.processId());
    const qint64 programBefore = treeTicks(programTree);
    const qint64 bareBefore = treeTicks(bareTree);
    const QMap<QString, qint64> threadsBefore = threadTimes(program.processId());
    QThread::sleep(ulong(seconds));
    const qint64 programTicks = treeTicks(programTree) - programBefore;
    const qint64 bareTicks = treeTicks(bareTree) - bareBefore;
    const QMap<QString, qint64> threadsAfter = threadTimes(program.processId());

    std::printf("idle CPU over %d s (after %d s to settle), with all helper processes:\n", seconds,
                settle);
    std::printf("  program with the simulated keyboard %5.2f %% of a core (%d processes)\n",
                percentOfCore(programTicks, seconds), int(programTree.size()));
    std::printf("  bare QWebEngineView, same page      %5.2f %% of a core (%d processes)\n",
                percentOfCore(bareTicks, seconds), int(bareTree.size()));
    std::printf("  goal: the program under 0.3 %% of a core\n  busiest threads of the program:\n");
    QList<QPair<qint64, QString>> busiest;
    for (auto it = threadsAfter.cbegin(); it != threadsAfter.cend(); ++it)
        busiest << qMakePair(it.value() - threadsBefore.value(it.key()), it.key());
    std::sort(busiest.begin(), busiest.end(), std::greater<>());
    for (const auto& [ns, thread] : busiest.mid(0, 6)) {
        if (ns > 0)
            std::printf("    %-24s %6.3f %% of a core\n", qPrintable(thread), ns / 1e7 / seconds);
    }
    program.kill();
    bare.kill();
    program.waitForFinished();
    bare.waitForFinished();
    return 0;
}
