/*
 * Times how soon the process monitor reports a bound program starting and ending. Three programs
 * and a document binding each to a mode index are written, a MonitorOwner is restarted on that
 * document, and each processChanged notice is stamped in a NoticeClock. Each round launches a
 * program, waits for its running notice, optionally replaces it on disk, kills it and waits for
 * its stopped notice. Delays run from the kernel's exec or exit stamp when the listener hears
 * events, otherwise from the launch or kill.
 */
#include "latencybench.h"

#include "monitor/monitorowner.h"
#include "proceventlistener.h"
#include "stats.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// The notices of the monitor, time-stamped on its own thread as they are sent.
class NoticeClock
{
public:
    void record(const QString& index, bool running)
    {
        std::lock_guard<std::mutex> lock(mutex);
        notices.push_back({index, running, ProcEventListener::monotonicNs()});
        // Wakes any waiter so it rescans from its position.
        changed.notify_all();
    }

    // The time of the next notice (index, running) after those already taken; 0 on time-out.
    qint64 waitFor(const QString& index, bool running, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is checked before any wait, so a notice already recorded is found at once.
        // The scan moves taken past every notice that does not match, dropping those for later
        // calls; on a match taken stays on it and is consumed below.
        const bool seen = changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (; taken < notices.size(); ++taken) {
                if (notices[taken].index == index && notices[taken].running == running)
                    return true;
            }
            return false;
        });
        // 0 marks a time-out, which addSample counts as missed. After a time-out taken is at the
        // end, so later calls see only newer notices.
        return seen ? notices[taken++].timeNs : 0;
    }

private:
    struct Notice {
        QString index;
        bool running;
        qint64 timeNs;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Notice> notices;
    size_t taken = 0;
};

struct Kind {
    QString name;
    QString index;
    QString path;
    // The program file is rewritten at its path after the start notice, while the process still
    // runs.
    bool replaceWhileRunning = false;
};

struct Samples {
    std::vector<double> monitorMs;
    std::vector<double> kernelMs;
    int missed = 0;
};

bool writeProgram(const QString& path, const QByteArray& content)
{
    // The file is written under a new name and renamed over the path, so a running program's file
    // is never opened for writing, which Linux refuses for an executable in use. The path then
    // switches atomically to a new file.
    QFile file(path + ".new");
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return ::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(path).constData()) == 0;
}

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void pauseAtRandom(int maxMs)
{
    // bounded(n) yields 0 to n-1, hence the +1: with maxMs 400 the pause is 0 to 400000 µs
    // inclusive.
    QThread::usleep(QRandomGenerator::global()->bounded(quint32(maxMs) * 1000 + 1));
}

void addSample(Samples& samples, qint64 toldNs, qint64 fallbackStartNs,
               const std::optional<ProcEventListener::Times>& kernel)
{
    if (toldNs == 0) {
        ++samples.missed;
        return;
    }
    // The kernel stamp and both fallback times are all CLOCK_MONOTONIC, so they subtract directly.
    const qint64 startNs = kernel ? kernel->kernelNs : fallbackStartNs;
    samples.monitorMs.push_back((toldNs - startNs) / 1e6);
    if (kernel)
        samples.kernelMs.push_back((kernel->heardNs - kernel->kernelNs) / 1e6);
}

void printSamples(const QString& kind, const char* event, const Samples& samples, bool kernel)
{
    std::printf("%-26s %-5s monitor median %8.2f ms  p95 %8.2f ms  max %8.2f ms | %s median %6.3f ms"
                "  p95 %6.3f ms | n=%zu missed=%d\n",
                qPrintable(kind), event, benchstats::median(samples.monitorMs),
                benchstats::quantile(samples.monitorMs, 0.95),
                benchstats::quantile(samples.monitorMs, 1.0),
                kernel ? "kernel events" : "launcher time (no kernel events)",
                benchstats::median(samples.kernelMs), benchstats::quantile(samples.kernelMs, 0.95),
                samples.monitorMs.size(), samples.missed);
}

void runKind(const Kind& kind, const LatencyOptions& options, NoticeClock& clock,
             ProcEventListener& listener)
{
    // Read once before the rounds, so every replacement writes the same bytes to a fresh file.
    const QByteArray program = fileContent(kind.path);
    Samples starts, ends;
    for (int round = 0; round < options.rounds; ++round) {
        pauseAtRandom(options.maxPhaseMs);
        QProcess process;
        const qint64 launchedNs = ProcEventListener::monotonicNs();
        process.start(kind.path, QStringList());
        // A failed launch or replacement ends the rounds early; the lines are still printed from
        // what was collected.
        if (!process.waitForStarted())
            break;
        const qint64 startTold = clock.waitFor(kind.index, true, 10000);
        addSample(starts, startTold, launchedNs, listener.isListening()
                      ? listener.execOf(process.processId()) : std::nullopt);
        if (kind.replaceWhileRunning && !writeProgram(kind.path, program))
            break;
        pauseAtRandom(options.maxPhaseMs);
        const qint64 killedNs = ProcEventListener::monotonicNs();
        // Kept before the kill, since QProcess reports no process id once the process has
        // finished.
        const qint64 processId = process.processId();
        process.kill();
        process.waitForFinished();
        const qint64 endTold = clock.waitFor(kind.index, false, 10000);
        addSample(ends, endTold, killedNs,
                  listener.isListening() ? listener.exitOf(processId) : std::nullopt);
    }
    printSamples(kind.name, "exec", starts, listener.isListening());
    printSamples(kind.name, "end", ends, listener.isListening());
}

} // namespace

bool runLatencyBench(const LatencyOptions& options)
{
    QTemporaryDir folder;
    // An unreadable or empty idle program leaves the path empty, which makes idleProgram empty and
    // fails the run below.
    const QString idle = fileContent(IDLE_PROGRAM_PATH).isEmpty() ? QString() : IDLE_PROGRAM_PATH;
    const QByteArray idleProgram = fileContent(idle);
    const QList<Kind> kinds{
        {"executable", "1", folder.filePath("game"), false},
        {"python script (#!)", "2", folder.filePath("game.py"), false},
        {"replaced while running", "3", folder.filePath("updated-game"), true},
    };
    // The script blocks in signal.pause until it is killed, just as the idle program keeps
    // running. Any write failure aborts the run.
    if (idleProgram.isEmpty() || !writeProgram(kinds[0].path, idleProgram) ||
        !writeProgram(kinds[1].path, "#!/usr/bin/python3\nimport signal\nsignal.pause()\n") ||
        !writeProgram(kinds[2].path, idleProgram))
        return false;

    // Each kind's index becomes a mode bound to its program's full path.
    QByteArray document = "<conf><modeSetting><modes>";
    for (const Kind& kind : kinds)
        document += "<mode index=\"" + kind.index.toUtf8() + "\" bindingProcess=\"" +
                    kind.path.toUtf8() + "\"/>";
    document += "</modes></modeSetting></conf>";
    QFile documentFile(folder.filePath("configuration.xml"));
    if (!documentFile.open(QIODevice::WriteOnly) || documentFile.write(document) != document.size())
        return false;
    documentFile.close();

    ProcEventListener listener;
    NoticeClock clock;
    MonitorOwner owner;
    owner.setDocumentPath(documentFile.fileName());
    owner.setPollInterval(options.pollInterval);
    QObject::connect(&owner, &MonitorOwner::processChanged,
                     [&clock](const QString& index, bool running) { clock.record(index, running); });
    owner.restart();
    QThread::msleep(200);
    // Kinds run in order on one clock; notices left over from an earlier kind carry another index,
    // so the scan skips them.
    for (const Kind& kind : kinds)
        runKind(kind, options, clock, listener);
    owner.stop();
    return true;
}
