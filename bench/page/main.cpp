// The page's cost. For the real page package and for a blank page in the same program (with the
// simulated keyboard), each run measures:
//   - time from process start until the page shows the keyboard list (the page marks
//     <html data-devices="shown">), seen through Qt WebEngine's remote debugging on loopback;
//   - the same moment on the page's own clock (performance mark "devices-shown", ms after the
//     page's navigation started);
//   - memory once the page has settled: proportional set size of the program and all its
//     Chromium processes, of the renderer alone, and the page's JavaScript heap.
// Prints the medians and the real page's share of the program's memory.
//
//   bench_page [runs]        (needs a display: run under tests/common/xvfb-test.sh)

#include "devtoolsclient.h"
#include "processmemory.h"
#include "stats.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

const char* const kBlankPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>ZQA300</title>"
    "<style>body{background:#222529}</style></head><body><script>"
    "document.documentElement.dataset.devices='shown';performance.mark('devices-shown');"
    "</script></body></html>";

struct Run {
    double startToShownMs = -1;
    double pageClockMs = -1;
    double totalMiB = 0;
    double rendererMiB = 0;
    double heapMiB = 0;
};

bool copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + "/" + entry.fileName();
        if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

bool makeAppDir(const QString& dir, bool blankPage)
{
    const QString built = QStringLiteral(ZQA_APP_DIR);
    for (const char* file : {"velk", "libdc.so"})
        if (!QFile::copy(built + "/" + file, dir + "/" + file))
            return false;
    if (!copyTree(built + "/view", dir + "/view") || !copyTree(built + "/Resources", dir + "/Resources"))
        return false;
    QFile::remove(dir + "/view/xml/configuration.xml");
    QFile::copy(built + "/view/xml/configuration.default.xml", dir + "/view/xml/configuration.xml");
    QFile::setPermissions(dir + "/view/xml/configuration.xml", QFile::ReadOwner | QFile::WriteOwner);
    if (blankPage) {
        QFile page(dir + "/view/index.html");
        if (!page.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        page.write(kBlankPage);
    }
    return true;
}

Run measure(const QString& appDir)
{
    Run run;
    QTemporaryDir scratch;
    const int port = DevToolsClient::freePort();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QTWEBENGINE_REMOTE_DEBUGGING", QStringLiteral("127.0.0.1:%1").arg(port));
    environment.insert("DEVSIM_STATE", scratch.filePath("devsim-state"));
    environment.insert("TMPDIR", scratch.path());
    environment.insert("XDG_RUNTIME_DIR", scratch.path());
    environment.insert("HOME", scratch.path());
    if (geteuid() == 0)
        environment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(appDir);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    DevToolsClient page;
    QElapsedTimer timer;
    timer.start();
    process.start(appDir + "/velk", QStringList());
    if (page.connectToPage(port, "/view/index.html", 30000)) {
        while (timer.elapsed() < 30000) {
            if (page.evaluate("document.documentElement.dataset.devices === 'shown'").toBool()) {
                run.startToShownMs = timer.nsecsElapsed() / 1e6;
                break;
            }
            QThread::msleep(5);
        }
        run.pageClockMs = page.evaluate("performance.getEntriesByName('devices-shown')[0]?.startTime ?? -1").toDouble();
        QThread::msleep(2000); // let the page finish its start-up writes and settle
        page.call("HeapProfiler.collectGarbage");
        run.heapMiB = page.call("Runtime.getHeapUsage").value("usedSize").toDouble() / 1048576.0;
        for (const ProcessMemory& entry : processTreeMemory(int(process.processId()))) {
            run.totalMiB += entry.pssKiB / 1024.0;
            if (entry.role == QLatin1String("renderer"))
                run.rendererMiB += entry.pssKiB / 1024.0;
        }
    }
    page.disconnectFromPage();
    process.kill();
    process.waitForFinished(10000);
    return run;
}

Run medianOf(const std::vector<Run>& runs)
{
    auto column = [&](double Run::*field) {
        std::vector<double> values;
        for (const Run& run : runs)
            values.push_back(run.*field);
        return benchstats::median(values);
    };
    return Run{column(&Run::startToShownMs), column(&Run::pageClockMs), column(&Run::totalMiB),
               column(&Run::rendererMiB), column(&Run::heapMiB)};
}

void print(const char* label, const Run& run)
{
    std::printf("%-10s start to keyboard list %6.0f ms (page clock %5.0f ms) | program %6.1f MiB, "
                "renderer %5.1f MiB, JS heap %4.1f MiB\n",
                label, run.startToShownMs, run.pageClockMs, run.totalMiB, run.rendererMiB, run.heapMiB);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir realDir, blankDir;
    if (!makeAppDir(realDir.path(), false) || !makeAppDir(blankDir.path(), true)) {
        std::fprintf(stderr, "bench_page: cannot copy the application directory %s\n", ZQA_APP_DIR);
        return 1;
    }
    std::vector<Run> real, blank;
    for (int i = 0; i < runs; ++i) {
        real.push_back(measure(realDir.path()));
        blank.push_back(measure(blankDir.path()));
        std::printf("run %d: page %.0f ms %.1f MiB, blank %.0f ms %.1f MiB\n", i + 1,
                    real.back().startToShownMs, real.back().totalMiB, blank.back().startToShownMs,
                    blank.back().totalMiB);
    }
    const Run realMedian = medianOf(real);
    const Run blankMedian = medianOf(blank);
    std::printf("medians of %d runs:\n", runs);
    print("page", realMedian);
    print("blank", blankMedian);
    const double pageMiB = realMedian.totalMiB - blankMedian.totalMiB;
    std::printf("the page adds %.0f ms to the keyboard list and %.1f MiB (%.1f %% of the program's %.1f MiB);"
                " its renderer holds %.1f %% of the program's memory\n",
                realMedian.startToShownMs - blankMedian.startToShownMs, pageMiB,
                100.0 * pageMiB / realMedian.totalMiB, realMedian.totalMiB,
                100.0 * realMedian.rendererMiB / realMedian.totalMiB);
    return 0;
}
