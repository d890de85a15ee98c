// Updates end to end, as a user meets them: velk in an application directory of its own with
// the simulated keyboard, the development server offering all three kinds built by
// packagebuilder, the Update button pressed on the screen, then the page package installed,
// the firmware in the keyboard, the client staged and, once the program has ended, applied
// by the Updater, which starts velk again. Also: a keyboard left in firmware-update mode is
// written again at start-up. Exit waits for a page package that is being installed.
#include "immutablefile.h"
#include "updateserverprocess.h"
#include "zqa_test.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <unistd.h>
#include <zlib.h>

namespace {

const QString appBuild = QStringLiteral(ZQA_APP_DIR);

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool copyTree(const QString& from, const QString& to)
{
    if (QFileInfo(from).isFile())
        return QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(from, to);
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!copyTree(entry.filePath(), to + "/" + entry.fileName()))
            return false;
    }
    return true;
}

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

QByteArray firmwareData()
{
    QByteArray data("VERSION=9.9.9\n");
    for (int i = 0; data.size() < 4500; ++i)
        data.append(char(i * 31 + i / 7));
    return data;
}

// The processes that run this program file, found as a user would with ps.
QList<qint64> processesRunning(const QString& program)
{
    QList<qint64> found;
    const QString wanted = QFileInfo(program).canonicalFilePath();
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (isNumber && QFileInfo("/proc/" + entry + "/exe").symLinkTarget() == wanted)
            found.append(pid);
    }
    return found;
}

} // namespace

class UpdateEndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void updatesEverythingFromStartupCheck();
    void exitWaitsForPageInstall();
    void keyboardLeftInUpdateModeIsRecovered();

private:
    bool prepareAppDir();
    bool buildPackages(const QString& into);
    static QByteArray newConfiguration();
    bool startServer(const QStringList& arguments);
    void startVelk();
    QString log() const { return QString::fromUtf8(readFile(app("web.log"))); }
    QString app(const QString& name) const { return appDir->filePath(name); }
    QString runtimeOf(const char* field) const;
    void pressUpdateInOffer(QString* offerWindow = nullptr, const QString& screenshot = QString());
    QStringList visibleWindows(const QString& name);
    static bool pressReturnIn(const QString& window);
    void clickAt(const QPoint& point);
    void saveScreenshot(const QString& window, const QString& name);

    std::unique_ptr<QTemporaryDir> appDir;
    std::unique_ptr<QTemporaryDir> work;
    std::unique_ptr<UpdateServerProcess> server;
    QProcess velk;
};

void UpdateEndToEndTest::init()
{
    appDir = std::make_unique<QTemporaryDir>();
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(prepareAppDir());
}

void UpdateEndToEndTest::cleanup()
{
    if (velk.state() != QProcess::NotRunning) {
        velk.kill();
        velk.waitForFinished(10000);
    }
    for (qint64 pid : processesRunning(app("velk")))
        ::kill(pid_t(pid), SIGKILL);
    QTRY_VERIFY(processesRunning(app("velk")).isEmpty());
    server.reset();
}

bool UpdateEndToEndTest::prepareAppDir()
{
    for (const char* name : {"velk", "Updater", "libdc.so", "view", "Resources"}) {
        if (!copyTree(appBuild + "/" + name, app(name)))
            return false;
    }
    return writeFile(app("notes.txt"), "installed notes");
}

bool UpdateEndToEndTest::buildPackages(const QString& into)
{
    const QString sources = work->filePath("sources");
    // client: a new file and a replaced one, and a configuration with a new setting, another
    // value of one the user has, and a second keyboard
    if (!writeFile(sources + "/client/notes.txt", "notes of client 2.0.0")
        || !writeFile(sources + "/client/docs/changes.txt", "2.0.0: everything")
        || !writeFile(sources + "/client/Resources/profiles/conf.xml", newConfiguration()))
        return false;
    // html: the page with a sub-folder, a replaced file and a profile document without its
    // shipped default (so it becomes the default), and
    // enough data that it arrives after the small client package
    if (!copyTree(appBuild + "/view", sources + "/html")
        || !writeFile(sources + "/html/img/new/key.txt", "a new folder")
        || !writeFile(sources + "/html/style.css", "body { background: #222529; }")
        || !writeFile(sources + "/html/xml/configuration.xml", "<configuration version=\"2\"/>")
        || !QFile::remove(sources + "/html/xml/configuration.default.xml"))
        return false;
    QByteArray filler(1200 * 1024, '\0');  // random: it does not compress
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(filler.data()), filler.size() / 4);
    if (!writeFile(sources + "/html/img/new/filler.bin", filler))
        return false;
    // firmware: the image that firmwarebuilder wraps around the data
    if (!writeFile(work->filePath("firmware.raw"), firmwareData())
        || !QDir().mkpath(sources + "/firmware") || !run(ZQA_FIRMWAREBUILDER, {work->filePath("firmware.raw"),
                                      sources + "/firmware/update.bin"}))
        return false;
    QDir().mkpath(into);
    for (const char* kind : {"client", "html", "firmware"}) {
        if (!run(ZQA_PACKAGEBUILDER, {"--kind", kind, "--key", ZQA_DEV_PRIVATE_KEY,
                                      sources + "/" + kind, "2.0.0",
                                      into + "/" + kind + ".bin"}))
            return false;
    }
    return true;
}

QByteArray UpdateEndToEndTest::newConfiguration()
{
    QByteArray conf = readFile(appBuild + "/Resources/profiles/conf.xml");
    conf.replace("closeFunc=\"hide\"", "closeFunc=\"closeapp\" lightsOnStart=\"true\"");
    conf.replace("</root>", "<conf deviceId=\"ZQA400\" name=\"ZQA400\"/></root>");
    return conf;
}

bool UpdateEndToEndTest::startServer(const QStringList& arguments)
{
    server = std::make_unique<UpdateServerProcess>(arguments);
    return server->start();
}

void UpdateEndToEndTest::startVelk()
{
    // The update service address is a setting of the client configuration.
    QString conf = QString::fromUtf8(readFile(app("Resources/profiles/conf.xml")));
    conf.replace(QRegularExpression("updateUrl=\"[^\"]*\""),
                 QString("updateUrl=\"%1\"").arg(server->url(QString())));
    QVERIFY(conf.contains(QString("updateUrl=\"%1\"").arg(server->url(QString()))));
    QVERIFY(writeFile(app("Resources/profiles/conf.xml"), conf.toUtf8()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", work->path());
    // The instance socket and the browser cache of a run of its own.
    environment.insert("XDG_RUNTIME_DIR", work->path());
    environment.insert("XDG_CACHE_HOME", work->path() + "/cache");
    environment.remove("DEVSIM_STATE");
    velk.setProcessEnvironment(environment);
    velk.setWorkingDirectory(appDir->path());
    velk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    velk.setStandardOutputFile(QProcess::nullDevice());
    velk.start(app("velk"), QStringList());
    QVERIFY(velk.waitForStarted(10000));
}

QString UpdateEndToEndTest::runtimeOf(const char* field) const
{
    const QJsonObject runtime =
        QJsonDocument::fromJson(readFile(app("devsim-state/devices/ZQA300/runtime.json"))).object();
    return runtime.value(field).toVariant().toString();
}

// Waits for the update dialog's offer and presses its "Update"; names the dialog's window and
// captures it first when asked.
void UpdateEndToEndTest::pressUpdateInOffer(QString* offerWindow, const QString& screenshot)
{
    QProcess windows;
    QRect dialog;
    QString window;
    const auto found = [&] {
        windows.start("xdotool", {"search", "--onlyvisible", "--name", "^ZQA300 Update$",
                                  "getwindowgeometry", "--shell"});
        windows.waitForFinished(5000);
        const QString text = QString::fromUtf8(windows.readAllStandardOutput());
        const auto value = [&text](const char* key) {
            return QRegularExpression(QString("%1=(\\d+)").arg(key)).match(text).captured(1);
        };
        dialog = QRect(value("X").toInt(), value("Y").toInt(), value("WIDTH").toInt(),
                       value("HEIGHT").toInt());
        window = value("WINDOW");
        return dialog.width() == 600;
    };
    QTRY_VERIFY_WITH_TIMEOUT(found(), 30000);
    QTest::qWait(300);  // painted
    if (offerWindow)
        *offerWindow = window;
    if (!screenshot.isEmpty())
        saveScreenshot(window, screenshot);
    clickAt(dialog.topLeft() + QPoint(10 + 300 + 52, 60 + 190 + 22));
}

// The ids of the visible windows whose title matches name (a regular expression).
QStringList UpdateEndToEndTest::visibleWindows(const QString& name)
{
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--name", name});
    search.waitForFinished(5000);
    return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

bool UpdateEndToEndTest::pressReturnIn(const QString& window)
{
    return run("xdotool", {"windowfocus", "--sync", window}) && run("xdotool", {"key", "Return"});
}

void UpdateEndToEndTest::clickAt(const QPoint& point)
{
    QVERIFY(run("xdotool", {"mousemove", QString::number(point.x()), QString::number(point.y()),
                            "click", "1"}));
}

// The dialog's own window is captured: its pixels have an alpha channel, which a capture of
// the whole screen leaves out when no compositor runs.
void UpdateEndToEndTest::saveScreenshot(const QString& window, const QString& name)
{
    const QString folder = QStringLiteral(ZQA_BUILD_DIR) + "/test-output/update-dialog";
    QDir().mkpath(folder);
    QVERIFY(run("import", {"-window", window, folder + "/" + name + ".png"}));
}

void UpdateEndToEndTest::updatesEverythingFromStartupCheck()
{
    const QString packages = work->filePath("packages");
    QVERIFY(buildPackages(packages));
    const QString answer = work->filePath("answer.json");
    QVERIFY(writeFile(answer, R"({"code":0,"ret":{"type":"0","deployment":"client,html,firmware",)"
                              R"("clientPackage":"PKG/client.bin","devicePackage":"PKG/html.bin",)"
                              R"("firmwarePackage":"PKG/firmware.bin"}})"));
    QVERIFY(startServer({"--upgrade", answer, "--packages", packages, "--pause-ms", "250"}));
    QByteArray offer = readFile(answer);
    offer.replace("PKG", server->url("/pkg").toUtf8());
    QVERIFY(writeFile(answer, offer));
    const QByteArray oldConfiguration = readFile(app("view/xml/configuration.xml"));
    const QByteArray oldDefault = readFile(app("view/xml/configuration.default.xml"));
    startVelk();

    // The start-up check offers the update; the user presses "Update".
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("mainwindow show!"), 30000);
    QString window;
    pressUpdateInOffer(&window, QStringLiteral("e2e-offer"));
    QVERIFY(!QTest::currentTestFailed());

    // The small client package is staged first: the restart is offered.
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("Update Info: client 2.0.0 staged, restart offered"), 30000);
    QCOMPARE(readFile(app("tupdates/client/ready/notes.txt")), QByteArray("notes of client 2.0.0"));
    // The version is recorded by the Updater once it has applied the files, not before.
    QVERIFY(readFile(app("Resources/profiles/conf.xml")).contains("version=\"1.0.0\""));
    QCOMPARE(readFile(app("tupdates/client/staged-version")), QByteArray("2.0.0"));

    // While the keyboard is written the program refuses to end (SIGTERM works like Exit); a
    // page package that arrives meanwhile waits for the flash.
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("Update Info: writing firmware 2.0.0"), 40000);
    velk.terminate();
    QTRY_VERIFY2_WITH_TIMEOUT(log().contains("Application Info: exit refused while flashing"),
                              qPrintable(log()), 10000);
    QCOMPARE(velk.state(), QProcess::Running);

    // The page package: a new sub-folder, a replaced file; the user's profile document stays
    // byte for byte, the package's copy is the new shipped default (the old default kept), and
    // the running page is loaded again.
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("Update Info: page package installed"), 30000);
    QCOMPARE(readFile(app("view/img/new/key.txt")), QByteArray("a new folder"));
    QCOMPARE(readFile(app("view/style.css")), QByteArray("body { background: #222529; }"));
    QCOMPARE(readFile(app("view/xml/configuration.xml")), oldConfiguration);
    QCOMPARE(readFile(app("view/xml/configuration.default.xml")), QByteArray("<configuration version=\"2\"/>"));
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("page loaded again: its files changed"), 10000);
    const QStringList backups = QDir(app("tupdates/backup")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(backups.size(), 1);
    QCOMPARE(readFile(app("tupdates/backup/" + backups.first() + "/xml/configuration.default.xml")),
             oldDefault);
    QVERIFY(!QFileInfo::exists(app("tupdates/backup/" + backups.first() + "/xml/configuration.xml")));

    // The firmware: written, verified by the keyboard (CRC-32) and started with its version.
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("bytes written and verified"), 40000);
    const QByteArray data = firmwareData();
    QCOMPARE(readFile(app("devsim-state/devices/ZQA300/firmware.bin")), data);
    QCOMPARE(quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()))),
             quint32(crc32(0, reinterpret_cast<const Bytef*>(readFile(app("devsim-state/devices/ZQA300/firmware.bin")).constData()),
                           uInt(data.size()))));
    QTRY_COMPARE(runtimeOf("firmwareVersion"), QString("9.9.9"));
    QCOMPARE(runtimeOf("mode"), QString("normal"));
    // The signed package stays for a recovery.
    QCOMPARE(readFile(app("tupdates/firmware/last/update.package")),
             readFile(packages + "/firmware.bin"));
    // Everything settled: the dialog is still on the screen, now offering the restart.
    QProcess visible;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            visible.start("xdotool", {"search", "--onlyvisible", "--name", "^ZQA300 Update$"});
            visible.waitForFinished(5000);
            return QString::fromUtf8(visible.readAllStandardOutput()).trimmed() == window;
        }(),
        10000);
    QTest::qWait(300);  // painted
    saveScreenshot(window, "e2e-restart-offer");

    // The program ends; the Updater applies the client and starts velk again.
    QVERIFY(writeFile(answer, R"({"code":1})"));
    velk.terminate();
    QVERIFY(velk.waitForFinished(30000));
    QTRY_VERIFY_WITH_TIMEOUT(readFile(app("updater.log")).contains("Updater: started"), 60000);
    QCOMPARE(readFile(app("notes.txt")), QByteArray("notes of client 2.0.0"));
    QCOMPARE(readFile(app("docs/changes.txt")), QByteArray("2.0.0: everything"));
    // The user's configuration keeps every value it had and gains what the new one adds.
    const QByteArray conf = readFile(app("Resources/profiles/conf.xml"));
    for (const QByteArray& kept : {QByteArray("version=\"2.0.0\""), QByteArray("closeFunc=\"hide\""),
                                   QByteArray("updateUrl=\"" + server->url(QString()).toUtf8() + "\""),
                                   QByteArray("lightsOnStart=\"true\""), QByteArray("deviceId=\"ZQA400\""),
                                   QByteArray("productCN=\"ZQA300 游戏键盘\"")})
        QVERIFY2(conf.contains(kept), conf.constData());
    QVERIFY(!QFileInfo::exists(app("tupdates/client")));
    QTRY_VERIFY_WITH_TIMEOUT(!processesRunning(app("velk")).isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(log().count("mainwindow show!") == 2, 30000);
}

void UpdateEndToEndTest::exitWaitsForPageInstall()
{
    // A page package that replaces index.html, which another program holds.
    const QString sources = work->filePath("sources/html");
    const QString packages = work->filePath("packages");
    const QByteArray newIndex = readFile(appBuild + "/view/index.html") + "\n<!-- page 2.0.0 -->\n";
    QVERIFY(copyTree(appBuild + "/view", sources));
    QVERIFY(writeFile(sources + "/index.html", newIndex));
    QVERIFY(writeFile(sources + "/style.css", "body { background: #222529; }"));
    QVERIFY(QDir().mkpath(packages));
    QVERIFY(run(ZQA_PACKAGEBUILDER, {"--kind", "html", "--key", ZQA_DEV_PRIVATE_KEY, sources,
                                     "2.0.0", packages + "/html.bin"}));
    const QString answer = work->filePath("answer.json");
    QVERIFY(startServer({"--upgrade", answer, "--packages", packages}));
    QVERIFY(writeFile(answer, QString(R"({"code":0,"ret":{"type":"0","deployment":"html",)"
                                      R"("devicePackage":"%1"}})")
                                  .arg(server->url("/pkg/html.bin"))
                                  .toUtf8()));
    ImmutableFile lock(app("view/index.html"));
    if (!lock.isLocked())
        QSKIP("this file system cannot make a file immutable");
    startVelk();
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("mainwindow show!"), 30000);
    pressUpdateInOffer();
    QVERIFY(!QTest::currentTestFailed());

    // The installer waits for the locked file and asks; meanwhile Exit (SIGTERM works like
    // the tray's Exit) is refused with a box that says why, and the program keeps running.
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindows("^Update error!$").size() == 1, 30000);
    const int namedLikeBox = visibleWindows("^ZQA300$").size();
    velk.terminate();
    QTRY_VERIFY2_WITH_TIMEOUT(
        log().contains("Application Info: exit refused while a page package is installed"),
        qPrintable(log()), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows("^ZQA300$").size(), namedLikeBox + 1, 10000);
    const QString box = visibleWindows("^ZQA300$").last();
    QTest::qWait(300);  // painted
    saveScreenshot(box, "exit-refused-page-install");
    QTest::qWait(500);
    QCOMPARE(velk.state(), QProcess::Running);
    QVERIFY(!log().contains("installation was stopped before its end"));

    // The user reads the box and presses its OK, frees the file and presses Retry (the
    // default button): the installation ends whole, and then the program ends on Exit.
    QVERIFY(pressReturnIn(box));
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows("^ZQA300$").size(), namedLikeBox, 10000);
    lock.unlock();
    QVERIFY(pressReturnIn(visibleWindows("^Update error!$").first()));
    QTRY_VERIFY2_WITH_TIMEOUT(log().contains("Update Info: page package installed"),
                              qPrintable(log()), 30000);
    QCOMPARE(readFile(app("view/index.html")), newIndex);
    QCOMPARE(readFile(app("view/style.css")), QByteArray("body { background: #222529; }"));
    QVERIFY(writeFile(answer, R"({"code":1})"));
    velk.terminate();
    QVERIFY(velk.waitForFinished(30000));
    QCOMPARE(velk.exitStatus(), QProcess::NormalExit);
    QCOMPARE(velk.exitCode(), 0);
    QCOMPARE(log().count("Application Info: exit refused"), 1);
}

void UpdateEndToEndTest::keyboardLeftInUpdateModeIsRecovered()
{
    // An update kept this package before writing; then the keyboard was left in update mode.
    QVERIFY(writeFile(work->filePath("firmware.raw"), firmwareData()));
    QVERIFY(QDir().mkpath(work->filePath("sources/firmware")));
    QVERIFY(run(ZQA_FIRMWAREBUILDER,
                {work->filePath("firmware.raw"), work->filePath("sources/firmware/update.bin")}));
    QVERIFY(QDir().mkpath(app("tupdates/firmware/last")));
    QVERIFY(run(ZQA_PACKAGEBUILDER, {"--kind", "firmware", "--key", ZQA_DEV_PRIVATE_KEY,
                                     work->filePath("sources/firmware"), "2.0.0",
                                     app("tupdates/firmware/last/update.package")}));
    // The keyboard's state, made by the control tool, then left in update mode.
    QVERIFY(run(appBuild + "/devsim-ctl", {"--state", app("devsim-state"), "list"}));
    QVERIFY(writeFile(app("devsim-state/devices/ZQA300/runtime.json"),
                      R"({"mode":"update","lastNotify":-1})"));
    QVERIFY(startServer({}));
    startVelk();
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("Firmware: keyboard recovered"), 40000);
    QCOMPARE(readFile(app("devsim-state/devices/ZQA300/firmware.bin")), firmwareData());
    QTRY_COMPARE(runtimeOf("mode"), QString("normal"));
    QCOMPARE(runtimeOf("firmwareVersion"), QString("9.9.9"));
}

ZQA_TEST_CLASS(UpdateEndToEndTest)
#include "updateendtoendtest.moc"
