// Start-up time: from process start until the page has finished loading (its load event set
// the title to "loaded", seen through Qt WebEngine's remote debugging on loopback), and until
// its window is mapped (a MapNotify on the X root window for a window whose _NET_WM_PID is the
// process, heard by a thread of its own), for the program and for a bare QWebEngineView loading
// the same page, alternating. Then, 2 s after the load, the proportional set size of the
// process and of its whole tree (Chromium's processes with it). Prints medians and ratios.
//
//   bench_startup [runs]        (needs a display: run under tests/common/xvfb-test.sh)

#include "mapwatch.h"
#include "processmemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

const char* const kPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>loading</title>"
    "<style>body{background:#222529;color:#eee}</style></head>"
    "<body><h1>ZQA300</h1><script>window.addEventListener('load',"
    "function(){document.title='loaded';});</script></body></html>";

int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

bool pageLoaded(QNetworkAccessManager& network, int port)
{
    QNetworkReply* reply =
        network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json").arg(port))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    for (const QJsonValue& target : QJsonDocument::fromJson(body).array()) {
        if (target.toObject().value(QStringLiteral("title")).toString() == QLatin1String("loaded"))
            return true;
    }
    return false;
}

struct Run {
    double loadedMs = -1;
    double mappedMs = -1;
    double processMiB = 0; // the program's own process
    double totalMiB = 0;   // with every process below it
};

// Start to window mapped and to page loaded (-1 on time-out), and the memory once settled.
Run measure(const QString& program, const QStringList& arguments, const QString& workDir)
{
    Run run;
    QTemporaryDir socketDir;
    const int port = freePort();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"),
                       QStringLiteral("127.0.0.1:%1").arg(port));
    environment.insert(QStringLiteral("TMPDIR"), socketDir.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), socketDir.path());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), socketDir.path() + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("DEVSIM_STATE"), socketDir.path() + QStringLiteral("/devsim"));
    if (geteuid() == 0)
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workDir);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QNetworkAccessManager network;
    QElapsedTimer timer; // outlives the watch's thread, which reads it
    MapWatch maps;
    timer.start();
    maps.start(timer);
    process.start(program, arguments);
    const qint64 pid = process.processId();
    while (timer.elapsed() < 30000) {
        if (pageLoaded(network, port)) {
            run.loadedMs = timer.nsecsElapsed() / 1e6;
            break;
        }
        QThread::msleep(5);
    }
    run.mappedMs = maps.mappedAt(pid, 5000);
    QThread::msleep(2000);
    for (const ProcessMemory& entry : processTreeMemory(int(pid))) {
        run.totalMiB += entry.pssKiB / 1024.0;
        if (entry.pid == int(pid))
            run.processMiB = entry.pssKiB / 1024.0;
    }
    process.kill();
    process.waitForFinished(10000);
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

bool copyFile(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    return QFile::copy(from, to);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QString built = QStringLiteral(ZQA_APP_DIR);

    QTemporaryDir appDir;
    copyFile(built + "/velk", appDir.filePath("velk"));
    copyFile(built + "/Resources/profiles/conf.xml", appDir.filePath("Resources/profiles/conf.xml"));
    QDir().mkpath(appDir.filePath("view"));
    QFile page(appDir.filePath("view/index.html"));
    page.open(QIODevice::WriteOnly);
    page.write(kPage);
    page.close();
    QFile::setPermissions(appDir.filePath("velk"), QFile::permissions(built + "/velk"));

    // The simulated keyboard, as the program runs from the build.
    copyFile(built + "/libdc.so", appDir.filePath("libdc.so"));
    QFile::setPermissions(appDir.filePath("libdc.so"), QFile::permissions(built + "/libdc.so"));

    const QString bare = QCoreApplication::applicationDirPath() + "/bench_startup_bareview";
    std::vector<Run> program, reference;
    for (int i = 0; i < runs; ++i) {
        program.push_back(measure(appDir.filePath("velk"), {}, appDir.path()));
        reference.push_back(measure(bare, {page.fileName()}, appDir.path()));
        const Run& a = program.back();
        const Run& b = reference.back();
        std::printf("run %d: mapped velk %.0f / bare %.0f ms (%.2f), loaded %.0f / %.0f ms (%.2f), "
                    "PSS process %.1f / %.1f MiB, tree %.1f / %.1f MiB (%.2f)\n",
                    i + 1, a.mappedMs, b.mappedMs, a.mappedMs / b.mappedMs, a.loadedMs, b.loadedMs,
                    a.loadedMs / b.loadedMs, a.processMiB, b.processMiB, a.totalMiB, b.totalMiB,
                    a.totalMiB / b.totalMiB);
    }
    auto medianOf = [](const std::vector<Run>& runs, double Run::*field) {
        std::vector<double> values;
        for (const Run& run : runs)
            values.push_back(run.*field);
        return median(values);
    };
    auto line = [&](const char* label, double Run::*field, const char* unit) {
        const double a = medianOf(program, field);
        const double b = medianOf(reference, field);
        std::printf("%-22s velk %7.1f %s, bare QWebEngineView %7.1f %s, ratio %.2f\n", label, a, unit, b,
                    unit, a / b);
    };
    std::printf("medians of %d alternating runs:\n", runs);
    line("start to window mapped", &Run::mappedMs, "ms ");
    line("start to page loaded", &Run::loadedMs, "ms ");
    line("PSS, the process", &Run::processMiB, "MiB");
    line("PSS, with Chromium's", &Run::totalMiB, "MiB");
    return 0;
}
