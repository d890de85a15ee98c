/*
 * Benchmarks the update downloader against curl over a local HTTP server: it writes random
 * packages of 1, 10 and 100 MiB, starts the server program and reads its port, then for each size
 * keeps the fastest of three downloads by each tool. Peak memory comes from starting this program
 * again with "memory" and the URL; its measureMemory prints one "peak" line that
 * peakInFreshProcess parses. Every download runs on its own thread and event loop and leaves the
 * staging folder emptied.
 */
#include "downloadbench.h"

#include "benchtools.h"
#include "procstatus.h"
#include "update/httpdownload.h"
#include "update/psupdatedownloader.h"
#include "update/updatestaging.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int runs = 3;
constexpr qint64 sizesMiB[] = {1, 10, 100};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

DownloadBench::DownloadBench(const QString& workFolder, const QString& serverProgram)
    : workFolder(workFolder), serverProgram(serverProgram)
{
}

bool DownloadBench::run()
{
    const QString packages = workFolder + QStringLiteral("/packages");
    for (qint64 size : sizesMiB) {
        // The size doubles as the seed, so each package has the same contents on every run.
        if (!BenchTools::writeFile(QStringLiteral("%1/p%2.bin").arg(packages).arg(size),
                                   BenchTools::randomBytes(size * 1024 * 1024, quint32(size))))
            return false;
    }
    HttpDownload::prepare();  // as the update dialog does when it offers the packages
    QProcess server;
    server.setArguments({"--port", "0", "--packages", packages});
    if (!startServer(server))
        return false;

    for (qint64 size : sizesMiB) {
        const QString url = QStringLiteral("http://127.0.0.1:%1/pkg/p%2.bin").arg(port).arg(size);
        Measure ours;
        // The start values lie far above any real time, so the first std::min takes the measured
        // one.
        ours.seconds = 1e9;
        double curl = 1e9;
        for (int i = 0; i < runs; ++i) {
            const Measure one = downloadOnce(url);
            if (one.seconds < 0 || one.bytes != size * 1024 * 1024)
                return false;  // a figure of an incomplete download would mean nothing
            ours.seconds = std::min(ours.seconds, one.seconds);
            // curlOnce's -1 on failure survives std::min and is caught by the check below.
            curl = std::min(curl, curlOnce(url));
        }
        ours.peakMiB = peakInFreshProcess(url);
        if (curl <= 0 || ours.peakMiB < 0)
            return false;
        std::printf("download %3lld MiB: downloader %.3f s (%.0f MiB/s), curl %.3f s (%.0f MiB/s), "
                    "throughput ratio %.2f (goal >= 0.8), peak memory +%.1f MiB\n",
                    size, ours.seconds, double(size) / ours.seconds, curl, double(size) / curl,
                    curl / ours.seconds, ours.peakMiB);
        std::fflush(stdout);
    }
    server.kill();
    server.waitForFinished(5000);
    return true;
}

bool DownloadBench::startServer(QProcess& server)
{
    server.setProgram(serverProgram);
    server.start();
    static const QRegularExpression portLine(QStringLiteral("port (\\d+)"));
    // Each read waits up to 5 s; a server that stays silent that long, or exits, gives false.
    while (server.waitForReadyRead(5000)) {
        const QRegularExpressionMatch match =
            portLine.match(QString::fromUtf8(server.readAllStandardOutput()));
        if (match.hasMatch()) {
            port = quint16(match.captured(1).toUInt());
            return true;
        }
    }
    return false;
}

// One download into the staging folder, timed from the thread's start to downLoadFinished;
// the peak resident size is read in the download thread at that moment, before unpacking.
DownloadBench::Measure DownloadBench::downloadOnce(const QString& url)
{
    deleteFolder(updatesRoot());
    auto* thread = new QThread;
    auto* downloader = new PsUpdateDownloader(thread, url, QStringLiteral("client"), QByteArray());
    Measure measure;
    std::chrono::steady_clock::time_point start;
    qint64 baselineKiB = 0;
    QObject::connect(
        downloader, &PsUpdateDownloader::downLoadFinished, downloader,
        [&] {
            measure.seconds = secondsSince(start);
            measure.peakMiB = double(procstatus::statusKiB("VmHWM") - baselineKiB) / 1024.0;
            measure.bytes = downloader->receivedByteCount();
        },
        Qt::DirectConnection);
    QEventLoop loop;
    QObject::connect(downloader, &PsUpdateDownloader::downLoadFinished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    QObject::connect(downloader, &PsUpdateDownloader::downLoadFailed, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    // After 120 s the loop quits anyway; on failure or time-out this lambda never ran and measure
    // keeps its defaults.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    // The peak is reset and the resident baseline read just before the clock starts, so the figure
    // is the growth during this download only.
    procstatus::resetPeakMemory();
    baselineKiB = procstatus::statusKiB("VmRSS");
    start = std::chrono::steady_clock::now();
    thread->start();
    loop.exec();
    // The package is no real package: unpacking ends at its signature check.
    downloader->deleteLater();
    // The thread is stopped and joined before it is deleted.
    thread->quit();
    thread->wait();
    delete thread;
    deleteFolder(updatesRoot());
    return measure;
}

// Memory left over from earlier downloads in the same process hides growth, so every peak is
// taken in a process of its own.
double DownloadBench::peakInFreshProcess(const QString& url)
{
    const QByteArray output = BenchTools::programOutput(
        QCoreApplication::applicationFilePath(), {QStringLiteral("memory"), url});
    static const QRegularExpression peakLine(QStringLiteral("peak ([0-9.]+)"));
    const QRegularExpressionMatch match = peakLine.match(QString::fromUtf8(output));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

int DownloadBench::measureMemory(const QString& url)
{
    const Measure measure = downloadOnce(url);
    // A negative time makes this child exit with 1, so the parent's programOutput returns empty
    // and peakInFreshProcess gives -1.
    if (measure.seconds < 0)
        return 1;
    std::printf("peak %.1f\n", measure.peakMiB);
    return 0;
}

double DownloadBench::curlOnce(const QString& url)
{
    const QString output = workFolder + QStringLiteral("/curl.bin");
    const QByteArray seconds = BenchTools::programOutput(
        QStringLiteral("curl"), {"-s", "-f", "-o", output, "-w", "%{time_total}", url});
    QFile::remove(output);
    bool ok = false;
    const double value = seconds.trimmed().toDouble(&ok);
    return ok ? value : -1;
}
