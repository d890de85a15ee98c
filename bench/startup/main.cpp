// Start-up time: from process start until the page has finished loading (its load event set
// the title to "loaded", seen through Qt WebEngine's remote debugging on loopback), for the
// program and for a bare QWebEngineView loading the same page. Prints medians and the ratio.
//
//   bench_startup [runs]        (needs a display: run under tests/common/xvfb-test.sh)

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

// Milliseconds from start until the page reports itself loaded; -1 on time-out.
double timeToLoaded(const QString& program, const QStringList& arguments, const QString& workDir)
{
    QTemporaryDir socketDir;
    const int port = freePort();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"),
                       QStringLiteral("127.0.0.1:%1").arg(port));
    environment.insert(QStringLiteral("TMPDIR"), socketDir.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), socketDir.path());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), socketDir.path() + QStringLiteral("/cache"));
    if (geteuid() == 0)
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workDir);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QNetworkAccessManager network;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    double elapsed = -1;
    while (timer.elapsed() < 30000) {
        if (pageLoaded(network, port)) {
            elapsed = timer.nsecsElapsed() / 1e6;
            break;
        }
        QThread::msleep(5);
    }
    process.kill();
    process.waitForFinished(10000);
    return elapsed;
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

    const QString bare = QCoreApplication::applicationDirPath() + "/bench_startup_bareview";
    std::vector<double> program, reference;
    for (int i = 0; i < runs; ++i) {
        program.push_back(timeToLoaded(appDir.filePath("velk"), {}, appDir.path()));
        reference.push_back(timeToLoaded(bare, {page.fileName()}, appDir.path()));
        std::printf("run %d: velk %.0f ms, bare view %.0f ms\n", i + 1, program.back(),
                    reference.back());
    }
    const double programMedian = median(program);
    const double referenceMedian = median(reference);
    std::printf("start to page loaded, median of %d: velk %.0f ms, bare QWebEngineView %.0f ms, "
                "ratio %.2f (goal: at most 1.2)\n",
                runs, programMedian, referenceMedian, programMedian / referenceMedian);
    return 0;
}
