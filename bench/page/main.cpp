// The page's cost. For the real page package and for a blank page in the same program (with the
// simulated keyboard), each run measures:
//   - time from process start until the page shows the keyboard list: the page's performance
//     mark "devices-shown" on the page's own clock, turned into wall-clock time through
//     performance.timeOrigin and compared with the moment the process was started;
//   - where the real page spends that time, from its own marks (ms after navigation start):
//     the page's file read (navigation timing), the bridge's channel set up ("bridge-ready", in
//     both pages), its script read and compiled (the bundle's first statement: "script-start"), evaluated
//     (main.js starts: "modules-loaded"),
//     the start view built and the first requests sent ("devices-asked"), the device list
//     answered and shown, and the hidden views built after it ("views-built");
//   - memory once the page has settled: proportional set size of the program and all its
//     Chromium processes, of the renderer alone, and the page's JavaScript heap.
// Nothing is attached to the program while it starts: remote debugging is connected only after
// a quiet pause, and the marks are read afterwards (waiting on a PerformanceObserver, not by
// polling, if the page is slower than the pause).
// Prints the medians and the real page's share of the program's memory.
//
//   bench_page [runs [appdir]]   (needs a display: run under tests/common/xvfb-test.sh)
//
// appdir measures another application directory (another build's app/) in place of this build's.

#include "devtoolsclient.h"
#include "processmemory.h"
#include "stats.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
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
    "performance.mark('views-built');</script></body></html>";

// How long the program runs before anything is attached to it.
const int kQuietStartMs = 4000;

// Resolves, once the page has shown the keyboard list and built its views (or 3 s after the
// list, for a page that marks no views), with its marks (ms after navigation start).
const char* const kReadMarks = R"(new Promise((done) => {
  const at = (name) => performance.getEntriesByName(name)[0]?.startTime ?? -1;
  const read = () => {
    const navigation = performance.getEntriesByType('navigation')[0];
    done({ origin: performance.timeOrigin, scriptRead: at('script-start'),
           htmlRead: navigation ? navigation.responseEnd : -1, bridge: at('bridge-ready'),
           modules: at('modules-loaded'), asked: at('devices-asked'), answered: at('devices-answered'),
           shown: at('devices-shown'), views: at('views-built') });
  };
  const check = () => {
    if (at('views-built') >= 0) read();
    else if (at('devices-shown') >= 0) setTimeout(read, 3000);
    else return false;
    return true;
  };
  if (check()) return;
  new PerformanceObserver((list, observer) => { if (check()) observer.disconnect(); }).observe({ entryTypes: ['mark'] });
}))";

struct Run {
    double startToShownMs = -1;
    double pageClockMs = -1;
    double htmlReadMs = -1;
    double scriptReadMs = -1;
    double bridgeMs = -1;
    double modulesMs = -1;
    double askedMs = -1;
    double answeredMs = -1;
    double viewsMs = -1;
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

bool makeAppDir(const QString& built, const QString& dir, bool blankPage)
{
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
    const qint64 startedAtMs = QDateTime::currentMSecsSinceEpoch();
    process.start(appDir + "/velk", QStringList());
    QThread::msleep(kQuietStartMs);
    if (page.connectToPage(port, "/view/index.html", 30000)) {
        const QJsonObject marks = page.evaluate(kReadMarks, 30000).toObject();
        run.pageClockMs = marks.value("shown").toDouble(-1);
        if (run.pageClockMs >= 0)
            run.startToShownMs = marks.value("origin").toDouble() + run.pageClockMs - double(startedAtMs);
        run.htmlReadMs = marks.value("htmlRead").toDouble(-1);
        run.scriptReadMs = marks.value("scriptRead").toDouble(-1);
        run.bridgeMs = marks.value("bridge").toDouble(-1);
        run.modulesMs = marks.value("modules").toDouble(-1);
        run.askedMs = marks.value("asked").toDouble(-1);
        run.answeredMs = marks.value("answered").toDouble(-1);
        run.viewsMs = marks.value("views").toDouble(-1);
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
    Run median;
    for (double Run::*field : {&Run::startToShownMs, &Run::pageClockMs, &Run::htmlReadMs, &Run::scriptReadMs, &Run::bridgeMs, &Run::modulesMs, &Run::askedMs,
                               &Run::answeredMs, &Run::viewsMs, &Run::totalMiB, &Run::rendererMiB,
                               &Run::heapMiB})
        median.*field = column(field);
    return median;
}

void print(const char* label, const Run& run)
{
    std::printf("%-10s start to keyboard list %6.0f ms (page clock %5.0f ms) | program %6.1f MiB, "
                "renderer %5.1f MiB, JS heap %4.1f MiB\n",
                label, run.startToShownMs, run.pageClockMs, run.totalMiB, run.rendererMiB, run.heapMiB);
}

// Where the real page's time before the list goes, from its marks' medians.
void printBreakdown(const Run& run, const Run& blank)
{
    std::printf("page clock, ms after navigation start (medians): blank page's script %.0f; page's script "
                "started (read and compiled) %.0f, evaluated (main.js "
                "starts) %.0f, start view built and first requests sent %.0f, device list answered %.0f, "
                "shown %.0f; hidden views built %.0f\n",
                blank.pageClockMs, run.scriptReadMs, run.modulesMs, run.askedMs, run.answeredMs,
                run.pageClockMs, run.viewsMs);
    std::printf("page read (responseEnd) %.0f ms; bridge ready (channel set up) %.0f ms, in the blank page %.0f ms\n",
                run.htmlReadMs, run.bridgeMs, blank.bridgeMs);
    std::printf("breakdown: module loading %.0f ms, evaluation %.0f ms, start view %.0f ms, first requests "
                "%.0f ms, list shown %.0f ms; views after the list %.0f ms\n",
                run.scriptReadMs, run.modulesMs - run.scriptReadMs, run.askedMs - run.modulesMs,
                run.answeredMs - run.askedMs, run.pageClockMs - run.answeredMs, run.viewsMs - run.pageClockMs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString built = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(ZQA_APP_DIR);
    QTemporaryDir realDir, blankDir;
    if (!makeAppDir(built, realDir.path(), false) || !makeAppDir(built, blankDir.path(), true)) {
        std::fprintf(stderr, "bench_page: cannot copy the application directory %s\n", qPrintable(built));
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
    printBreakdown(realMedian, blankMedian);
    std::printf("start to keyboard list: page / blank = %.2f (page clock %.2f)\n",
                realMedian.startToShownMs / blankMedian.startToShownMs,
                realMedian.pageClockMs / blankMedian.pageClockMs);
    const double pageMiB = realMedian.totalMiB - blankMedian.totalMiB;
    std::printf("the page adds %.0f ms to the keyboard list and %.1f MiB (%.1f %% of the program's %.1f MiB);"
                " its renderer holds %.1f %% of the program's memory\n",
                realMedian.startToShownMs - blankMedian.startToShownMs, pageMiB,
                100.0 * pageMiB / realMedian.totalMiB, realMedian.totalMiB,
                100.0 * realMedian.rendererMiB / realMedian.totalMiB);
    return 0;
}
