// Process monitor figures: the time of one look at the process table among many running
// processes, against `ps -e -o comm=` listing the same processes, and the monitor's CPU share
// while it idles; with "latency", how soon it tells of bound programs starting and ending; with
// "cpu", its CPU share among many processes with nothing bound, with watched bindings and with
// bindings it must poll.
//
//   bench_monitor [--processes N] [--cycles K] [--idle-seconds S]
//   bench_monitor latency [--rounds N] [--max-phase MS]     (as root: the kernel's events as baseline)
//   bench_monitor cpu [--processes N] [--idle-seconds S]
#include "latencybench.h"
#include "monitor/monitorowner.h"
#include "monitor/processmoniter.h"
#include "sleeperfleet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

int option(const QStringList& arguments, const QString& name, int fallback)
{
    const int at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Ten bindings, one of them the program the fleet runs, so that every cycle finds a match.
QString writeBindings(const QTemporaryDir& folder)
{
    QByteArray text = "<conf><modeSetting><modes>";
    for (int mode = 0; mode < 9; ++mode)
        text += "<mode index=\"" + QByteArray::number(mode) + "\" bindingProcess=\""
                + folder.filePath("game" + QString::number(mode)).toUtf8() + "\"/>";
    text += "<mode index=\"9\" bindingProcess=\"/usr/bin/sleep\"/></modes></modeSetting></conf>";
    QFile file(folder.filePath("configuration.xml"));
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return file.fileName();
}

double cycleMilliseconds(const QString& document, int cycles)
{
    ProcessMoniter monitor(QThread::currentThread(), document);
    monitor.loadBindings();
    monitor.checkProcesses();
    std::vector<double> times;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        QElapsedTimer timer;
        timer.start();
        monitor.checkProcesses();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(times);
}

double psMilliseconds(int cycles, int* listed)
{
    std::vector<double> times;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        QElapsedTimer timer;
        timer.start();
        QProcess ps;
        ps.start("ps", {"-e", "-o", "comm="});
        ps.waitForFinished();
        const QByteArray output = ps.readAllStandardOutput();
        times.push_back(timer.nsecsElapsed() / 1e6);
        *listed = output.count('\n');
    }
    return median(times);
}

// Process CPU time (all threads) over the wall time; the main thread only idles in its loop.
double idleCpuPercent(const QString& document, int seconds)
{
    MonitorOwner owner;
    owner.setDocumentPath(document);
    owner.restart();
    const std::clock_t cpuStart = std::clock();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    qApp->exec();
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    return 100.0 * cpuSeconds / (wall.nsecsElapsed() / 1e9);
}

} // namespace

// Ten bindings to programs that exist but do not run: as paths (watched) or as bare Windows
// file names (polled).
QString writeIdleBindings(const QTemporaryDir& folder, const QString& kind)
{
    QByteArray text = "<conf><modeSetting><modes>";
    for (int mode = 0; mode < 10 && kind != "unbound"; ++mode) {
        const QString program = folder.filePath("idle-game" + QString::number(mode));
        QFile::copy("/bin/true", program);
        const QString binding = kind == "watched" ? program : "idle-game" + QString::number(mode) + ".exe";
        text += "<mode index=\"" + QByteArray::number(mode) + "\" bindingProcess=\""
                + binding.toUtf8() + "\"/>";
    }
    text += "</modes></modeSetting></conf>";
    QFile file(folder.filePath(kind + ".xml"));
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return file.fileName();
}

// The CPU of the whole process over `seconds`, counted from `settleSeconds` after the monitor
// started: its set-up and first look (paid once per start) are left out, so the figure is what
// it costs while it waits for bound programs.
double settledCpuPercent(const QString& document, int seconds, int settleSeconds)
{
    MonitorOwner owner;
    owner.setDocumentPath(document);
    owner.restart();
    QTimer::singleShot(settleSeconds * 1000, qApp, &QCoreApplication::quit);
    qApp->exec();
    const std::clock_t cpuStart = std::clock();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    qApp->exec();
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    return 100.0 * cpuSeconds / (wall.nsecsElapsed() / 1e9);
}

int runCpu(const QStringList& arguments)
{
    const int processCount = option(arguments, "--processes", 300);
    const int idleSeconds = option(arguments, "--idle-seconds", 60);
    QTemporaryDir folder;
    SleeperFleet fleet(processCount, idleSeconds * 8 + 120);
    int listed = 0;
    psMilliseconds(1, &listed);
    std::printf("processes started: %d, listed by ps: %d\n", fleet.size(), listed);
    for (const QString kind : {"unbound", "watched", "polled"}) {
        const QString document = writeIdleBindings(folder, kind);
        std::printf("monitor CPU over %d s, %-8s bindings: %.4f %% of one core (from its start),"
                    " %.4f %% (from 2 s after)\n",
                    idleSeconds, qPrintable(kind), idleCpuPercent(document, idleSeconds),
                    settledCpuPercent(document, idleSeconds, 2));
        std::fflush(stdout);
    }
    return 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == "latency") {
        LatencyOptions options;
        options.rounds = option(arguments, "--rounds", options.rounds);
        options.maxPhaseMs = option(arguments, "--max-phase", options.maxPhaseMs);
        return runLatencyBench(options) ? 0 : 1;
    }
    if (arguments.value(1) == "cpu")
        return runCpu(arguments);
    const int processCount = option(arguments, "--processes", 1000);
    const int cycles = option(arguments, "--cycles", 21);
    const int idleSeconds = option(arguments, "--idle-seconds", 60);

    QTemporaryDir folder;
    const QString document = writeBindings(folder);

    {
        SleeperFleet fleet(processCount, 600);
        int listed = 0;
        const double cycle = cycleMilliseconds(document, cycles);
        const double ps = psMilliseconds(cycles, &listed);
        std::printf("processes started: %d, listed by ps: %d\n", fleet.size(), listed);
        std::printf("polling cycle: %.3f ms (median of %d)\n", cycle, cycles);
        std::printf("ps -e -o comm=: %.3f ms (median of %d)\n", ps, cycles);
        std::printf("cycle / ps: %.3f\n", ps > 0 ? cycle / ps : 0.0);
    }

    int listed = 0;
    const double ps = psMilliseconds(cycles, &listed);
    std::printf("idle: %d processes, polling cycle %.3f ms, ps %.3f ms\n", listed,
                cycleMilliseconds(document, cycles), ps);
    std::printf("monitor CPU at idle over %d s: %.4f %% of one core\n", idleSeconds,
                idleCpuPercent(document, idleSeconds));
    return 0;
}
