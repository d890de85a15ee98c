// The release archive from script/release as a keyboard owner uses it: what it holds, install.sh
// into a fresh home, the menu entry checked with desktop-file-validate and started through its
// Exec= line (gio launch) until the page shows the simulated keyboard, and the uninstall that
// leaves only the backup of the user's profiles. Also: installing over an installation keeps
// the user's documents, folders that are not an installation are never touched, the device
// access rule, and root asked for only for that rule.

#include "devtoolsclient.h"
#include "releasefixture.h"
#include "udevrule.h"
#include "x11windows.h"
#include "zqa_test.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Matched against top-level window titles, both when waiting for the program's window and when
// finding the one to photograph.
const QString kWindowTitle = QStringLiteral("ZQA300 gaming keyboard");
// Relative to the test home. The settings switch must create this file, and no file may remain
// there after the uninstall.
const QString kAutostartEntry = QStringLiteral(".config/autostart/varodin.desktop");

// True only when udevadm is on PATH and accepts the verify subcommand. Elsewhere deviceAccessRule
// relies on udevrule::parse alone.
bool udevadmCanVerify()
{
    return !QStandardPaths::findExecutable(QStringLiteral("udevadm")).isEmpty()
           && runProgram(QStringLiteral("udevadm"), {QStringLiteral("verify"), QStringLiteral("--help")})
                  .succeeded();
}

} // namespace

// The archive is packed and unpacked once in initTestCase. Each test then makes its own
// InstallHome from that unpacked folder, so installs never see one another's files.
class TestReleaseInstall : public QObject {
    Q_OBJECT

    QTemporaryDir work;
    QString archive;
    QString release; // the unpacked archive
    // The client version from the source's conf.xml. The archive's and the tree's names are built
    // from it.
    QString version;

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        version = sourceClientVersion();
        // Must not be empty, because the names checked below are built from it.
        QVERIFY(!version.isEmpty());
        // Packs this build folder: the programs are built already, only the archive is made.
        const ProgramRun packed = runProgram(
            QStringLiteral(ZQA_SOURCE_DIR "/script/release"),
            {QStringLiteral("--build-dir"), QStringLiteral(ZQA_BUILD_DIR), QStringLiteral("--no-updates"),
             QStringLiteral("--demo"), QStringLiteral("--output"), work.filePath(QStringLiteral("out"))},
            QProcessEnvironment::systemEnvironment(), 300000);
        QVERIFY2(packed.succeeded(), packed.output.constData());
        // The programs were built before the tests ran: packing compiles and links nothing.
        QVERIFY2(!packed.output.contains("Building C") && !packed.output.contains("Linking C"),
                 packed.output.constData());
        // The script's last output line is taken as the archive's path. Trimming first keeps a
        // final newline from making that last line empty.
        archive = QString::fromUtf8(packed.output.trimmed().split('\n').last());
        // The simulated keyboard ships only in an archive named for a demonstration.
        QVERIFY2(QFileInfo(archive).fileName().startsWith("zqa300-" + version + "-demo-linux-")
                     && archive.endsWith(QLatin1String(".tar.gz")),
                 qPrintable(archive));
        qInfo("release archive %s: %lld bytes, packed in %lld ms", qPrintable(QFileInfo(archive).fileName()),
              QFileInfo(archive).size(), packed.milliseconds);
        QDir().mkpath(work.filePath(QStringLiteral("unpacked")));
        const ProgramRun unpacked = runProgram(
            QStringLiteral("tar"), {QStringLiteral("-xzf"), archive, QStringLiteral("-C"),
                                    work.filePath(QStringLiteral("unpacked"))});
        QVERIFY2(unpacked.succeeded(), unpacked.output.constData());
        // tar creates zqa300-<version> inside unpacked, the single top folder every entry is
        // checked for below.
        release = work.filePath(QStringLiteral("unpacked/zqa300-") + version);
    }

    void archiveHoldsTheApplicationDirectory()
    {
        const ProgramRun listed = runProgram(QStringLiteral("tar"), {QStringLiteral("-tzf"), archive});
        QVERIFY(listed.succeeded());
        // Every listed entry must start with the one top folder, so unpacking never scatters files
        // beside it.
        for (const QByteArray& entry : listed.output.trimmed().split('\n'))
            QVERIFY2(entry.startsWith("zqa300-" + version.toUtf8() + "/"), entry.constData());

        // These programs must keep their executable bit through packing and unpacking.
        for (const char* program : {"velk", "CrashReporter", "Updater", "install.sh"})
            QVERIFY2(QFileInfo(release + "/" + program).isExecutable(), program);
        for (const char* file : {"libdc.so", "view/index.html", "view/xml/configuration.xml",
                                 "Resources/profiles/conf.xml", "setup/70-zqa300.rules"})
            QVERIFY2(QFileInfo(release + "/" + file).isFile(), file);
        // Development only: the simulator's control tool, the development signing key, run-time files.
        for (const char* absent : {"devsim-ctl", "Resources/profiles/update_key.pem", "web.log",
                                   "devsim-state", "tupdates"})
            QVERIFY2(!QFileInfo::exists(release + "/" + absent), absent);

        // The released configuration is the source's without the development update server.
        QString expected = QString::fromUtf8(readFile(QStringLiteral(ZQA_SOURCE_DIR "/resources/profiles/conf.xml")));
        // Drops the attribute together with its leading space. The rest must then match the
        // shipped file character for character.
        expected.remove(QRegularExpression(QStringLiteral(" updateUrl=\"[^\"]*\"")));
        const QString shipped = QString::fromUtf8(readFile(release + "/Resources/profiles/conf.xml"));
        QCOMPARE(shipped, expected);
        // The loopback address must not appear anywhere in the shipped file, not only in the
        // removed attribute.
        QVERIFY(!shipped.contains(QLatin1String("127.0.0.1")));

        // setup/files.txt names exactly what the archive holds: install.sh copies by it.
        QStringList inTree;
        // Hidden files count too. The paths are made relative and sorted, and files.txt, itself
        // part of the tree, must name itself.
        QDirIterator it(release, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            inTree << QDir(release).relativeFilePath(it.next());
        inTree.sort();
        // SkipEmptyParts drops the empty piece after the final newline. The list is compared
        // unsorted, so files.txt must be written in the same sorted order.
        QStringList listedFiles = QString::fromUtf8(readFile(release + "/setup/files.txt"))
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(listedFiles, inTree);
    }

    void installStartAndUninstall()
    {
        // If a check fails early, the InstallHome destructor still kills anything left running
        // from this home.
        InstallHome home(release);
        const ProgramRun installed = home.install();
        QVERIFY2(installed.succeeded(), installed.output.constData());
        qInfo("install.sh took %lld ms", installed.milliseconds);
        QVERIFY(QFileInfo(home.prefix("velk")).isExecutable());

        const QString entryPath = home.dataHome(QStringLiteral("applications/zqa300.desktop"));
        const ProgramRun validated = runProgram(QStringLiteral("desktop-file-validate"), {entryPath});
        // Any output from the validator fails the check, warnings included, not only a non-zero
        // exit.
        QVERIFY2(validated.succeeded() && validated.output.trimmed().isEmpty(), validated.output.constData());
        const QMap<QString, QString> entry = desktopEntry(entryPath);
        // The value must be the installed program's absolute path in double quotes. The home's
        // folder name holds a space, which an unquoted path would split at.
        QCOMPARE(entry.value("Exec"), "\"" + home.prefix("velk") + "\"");
        QCOMPARE(entry.value("Icon"), QStringLiteral("zqa300"));
        QCOMPARE(entry.value("Categories"), QStringLiteral("Settings;HardwareSettings;"));
        QVERIFY(!entry.value("Name").isEmpty() && !entry.value("Comment").isEmpty());
        // Each themed PNG must be exactly size by size pixels. A missing file loads as an empty
        // image whose size cannot match.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QImage icon(home.dataHome(QStringLiteral("icons/hicolor/%1x%1/apps/zqa300.png").arg(size)));
            QCOMPARE(icon.size(), QSize(size, size));
        }
        QVERIFY(QFileInfo::exists(home.dataHome(QStringLiteral("icons/hicolor/scalable/apps/zqa300.svg"))));

        // Started as the desktop's menu starts it: gio reads the entry and runs its Exec= line.
        const int port = DevToolsClient::freePort();
        QProcessEnvironment environment = home.environment();
        // The program's web engine serves remote debugging on this address, and the page client
        // below connects to the same port.
        environment.insert(QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"), QStringLiteral("127.0.0.1:%1").arg(port));
        // gio is given 30 s, and only its exit code is checked. The program it starts keeps
        // running after it returns.
        const ProgramRun launched = runProgram(QStringLiteral("gio"), {QStringLiteral("launch"), entryPath}, environment, 30000, true);
        QVERIFY2(launched.succeeded(), launched.output.constData());
        DevToolsClient page;
        // Waits up to 60 s for the page at this path, then for its ready flag, and then for the
        // simulated keyboard to appear by name in the device list.
        QVERIFY2(page.connectToPage(port, QStringLiteral("/view/index.html"), 60000), qPrintable(page.lastError()));
        QVERIFY2(page.waitFor(QStringLiteral("document.documentElement.dataset.ready === 'true'"), 30000),
                 qPrintable(page.lastError()));
        QVERIFY2(page.waitFor(QStringLiteral("document.querySelector('#device-list .device-name')?.textContent === 'ZQA300'")),
                 qPrintable(page.lastError()));
        // The page must be loaded from the installed prefix, not from the unpacked archive.
        QCOMPARE(QUrl(page.evaluate(QStringLiteral("location.href")).toString()).toLocalFile(),
                 home.prefix("view/index.html"));
        // Exactly one program from the home may run, and it must be the installed velk, so gio
        // started the copy in the prefix.
        const QList<qint64> running = programsRunningBelow(home.home());
        QCOMPARE(running.size(), 1);
        QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(running.first())), home.prefix("velk"));
        // Retries for up to 10 s until a viewable window with the title exists, before the picture
        // is taken.
        QTRY_VERIFY_WITH_TIMEOUT(x11windows::viewableCount(kWindowTitle) > 0, 10000);
        saveWindowPicture(QStringLiteral("installed-program"));

        // The owner changes a profile and has the program start at logon.
        QVERIFY(page.click(QStringLiteral("#nav [data-view=lighting]")));
        QVERIFY(page.click(QStringLiteral("#effect-choices [data-value=spectrum]")));
        // The change must reach the installed configuration.xml within 5 s. The backup is checked
        // later for the same attribute.
        QTRY_VERIFY_WITH_TIMEOUT(readFile(home.prefix("view/xml/configuration.xml")).contains("effect=\"spectrum\""), 5000);
        switchOnStartAtLogon(page, home);
        page.disconnectFromPage();

        // Uninstalled while the program runs: it is closed first, and only the backup stays.
        const ProgramRun removed = home.uninstall();
        QVERIFY2(removed.succeeded(), removed.output.constData());
        // The uninstall must have ended the running program, not only removed its files.
        QVERIFY(programsRunningBelow(home.home()).isEmpty());
        const QStringList left = home.files();
        QStringList backups;
        // Each remaining file must lie in the backup. In a path such as
        // .local/share/zqa300-backup/<name>/view/..., section 0 is .local, 1 is share, 2 is
        // zqa300-backup and 3 is <name>, the backup's folder.
        for (const QString& file : left) {
            // The desktop's settings store keeps a cache of its own once the program has read
            // the mouse settings through it; that cache is the desktop's, not the program's.
            if (file.startsWith(QLatin1String(".cache/dconf/")))
                continue;
            QVERIFY2(file.startsWith(QLatin1String(".local/share/zqa300-backup/")), qPrintable(file));
            backups << file.section(QLatin1Char('/'), 3, 3);
        }
        backups.removeDuplicates();
        // All kept files must come from one backup folder, so the uninstall made exactly one
        // backup.
        QCOMPARE(backups.size(), 1);
        const QString backup = home.dataHome("zqa300-backup/" + backups.first() + "/");
        // The backup folder's name must have the shape NNNN-NN-NN-NNNNNN: four, two, two and six
        // digits.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}-\\d{6}$")).match(backups.first()).hasMatch());
        // The backup holds the profile changed above and the client configuration.
        QVERIFY(readFile(backup + "view/xml/configuration.xml").contains("effect=\"spectrum\""));
        QVERIFY(readFile(backup + "Resources/profiles/conf.xml").contains("<client "));
        // Of the folders, the backup's stay and the empty base folders of the desktop's layout.
        const QStringList baseFolders{".cache", ".cache/dconf", ".config", ".config/autostart", ".local",
                                      ".local/share", ".local/share/zqa300-backup"};
        // Any other remaining folder fails the check, so the prefix and the icon and menu folders
        // must all be gone.
        for (const QString& folder : home.folders())
            QVERIFY2(baseFolders.contains(folder) || folder.startsWith(QLatin1String(".local/share/zqa300-backup/")),
                     qPrintable(folder));
    }

    void execLineQuotesOddFolderNames()
    {
        InstallHome home(release);
        // Desktops built on GLib cannot start a program from a folder named with "%".
        const QString percent = home.home(QStringLiteral("Apps 100%"));
        // The refused install must not even create the prefix folder.
        QVERIFY(!home.install({QStringLiteral("--prefix"), percent}).succeeded());
        QVERIFY(!QFileInfo::exists(percent));

        // Double quotes, $HOME, backquotes, ;, &, single quotes and a backslash in the folder
        // name. The Exec line must quote all of them for gio to run this exact path.
        const QString prefix = home.home(QStringLiteral("Apps \"2024\" $HOME `x` ; & 'q' \\ done"));
        const ProgramRun installed = home.install({QStringLiteral("--prefix"), prefix});
        QVERIFY2(installed.succeeded(), installed.output.constData());
        const QString entryPath = home.dataHome(QStringLiteral("applications/zqa300.desktop"));
        const ProgramRun validated = runProgram(QStringLiteral("desktop-file-validate"), {entryPath});
        QVERIFY2(validated.succeeded() && validated.output.trimmed().isEmpty(), validated.output.constData());
        // A stand-in program that notes the path it was started by.
        const QString startedBy = home.rootPath() + "/started-by";
        // velk is replaced by a shell script that writes $0, the path it was started by, to a file
        // beside the home.
        QVERIFY(QFile::remove(prefix + "/velk"));
        QVERIFY(writeFile(prefix + "/velk", "#!/bin/sh\nprintf '%s' \"$0\" >'" + startedBy.toUtf8() + "'\n"));
        // Owner-only read, write and execute rights are enough for gio to run it as the test's
        // user.
        QVERIFY(QFile::setPermissions(prefix + "/velk", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const ProgramRun launched = runProgram(QStringLiteral("gio"), {QStringLiteral("launch"), entryPath},
                                               home.environment(), 30000, true);
        QVERIFY(launched.succeeded());
        // An exact match shows that no character of the folder name was expanded or dropped on the
        // way. It is retried for up to 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(readFile(startedBy)), prefix + "/velk", 10000);
        // The installed copy's install.sh removes its own folder.
        const ProgramRun removed = runProgram(prefix + "/install.sh", {QStringLiteral("--uninstall"), QStringLiteral("--purge")},
                                              home.environment());
        QVERIFY2(removed.succeeded(), removed.output.constData());
        // After --purge the whole prefix folder must be gone, not only the installed files.
        QVERIFY(!QFileInfo::exists(prefix));
    }

    void reinstallKeepsProfilesAndSettings()
    {
        InstallHome home(release);
        QVERIFY(home.install().succeeded());
        const QByteArray mine = "<conf version=\"1\"><mine/></conf>\n";
        // The user's own profile file, which the reinstall must keep byte for byte.
        QVERIFY(writeFile(home.prefix("view/xml/configuration.xml"), mine));
        QString conf = QString::fromUtf8(readFile(home.prefix("Resources/profiles/conf.xml")));
        // Marks the installation as version 0.9.0 and turns autoStart on, a user setting the
        // reinstall must keep.
        conf.replace("autoStart=\"false\"", "autoStart=\"true\"").replace("version=\"" + version + "\"", "version=\"0.9.0\"");
        // An older release had no second shortcut setting.
        QVERIFY(conf.contains(" testTool=\"Ctrl+Alt+T\""));
        conf.remove(" testTool=\"Ctrl+Alt+T\"");
        QVERIFY(writeFile(home.prefix("Resources/profiles/conf.xml"), conf.toUtf8()));
        // web.log is not shipped, and the reinstall must leave it as it is.
        QVERIFY(writeFile(home.prefix("web.log"), "the program's log\n"));
        // A shipped file the user deleted must come back.
        QVERIFY(QFile::remove(home.prefix("view/js/main.js")));
        // A file an earlier version shipped and this one does not.
        QVERIFY(writeFile(home.prefix("view/js/retired.js"), "old\n"));
        // Appending retired.js to the installed files.txt makes it look shipped by the installed
        // version, so the reinstall removes it.
        QFile list(home.prefix("setup/files.txt"));
        QVERIFY(list.open(QIODevice::Append));
        list.write("view/js/retired.js\n");
        list.close();

        const ProgramRun again = home.install();
        QVERIFY2(again.succeeded(), again.output.constData());
        QCOMPARE(readFile(home.prefix("view/xml/configuration.xml")), mine);
        const QByteArray keptConf = readFile(home.prefix("Resources/profiles/conf.xml"));
        QVERIFY(keptConf.contains("autoStart=\"true\""));
        // The version becomes this release's, while autoStart keeps the user's value.
        QVERIFY2(keptConf.contains("version=\"" + version.toUtf8() + "\""), keptConf.constData());
        // The setting this release adds is there with its value; the user's file as it was is kept.
        QVERIFY2(keptConf.contains("testTool=\"Ctrl+Alt+T\""), keptConf.constData());
        // Exactly one copy of the old conf.xml is kept, named conf.xml.<something>.bak.
        QCOMPARE(QDir(home.prefix("Resources/profiles")).entryList({"conf.xml.*.bak"}, QDir::Files).size(), 1);
        QCOMPARE(readFile(home.prefix("web.log")), QByteArray("the program's log\n"));
        QVERIFY(QFileInfo::exists(home.prefix("view/js/main.js")));
        QVERIFY(!QFileInfo::exists(home.prefix("view/js/retired.js")));
        // No .zqa300-new entry may be left in the prefix after the reinstall.
        QVERIFY(!QFileInfo::exists(home.prefix(".zqa300-new")));
    }

    // Installing over an older installation: its conf.xml, one line or pretty-printed, stays a
    // valid document with the user's values and its declaration; the client's version becomes
    // this release's (written by the Updater, not by text replacement), a "fwversion" value
    // stays as it was, and the page's version goes into the version record beside what the
    // record held.
    void reinstallRecordsVersionsThroughTheUpdater_data()
    {
        QTest::addColumn<QByteArray>("conf");
        // The client element holds a development update address, a fwversion and an older version.
        // The rows differ only in layout, and the pretty-printed one carries a comment that must
        // survive.
        const QByteArray client =
            "<client updateUrl=\"http://127.0.0.1:8421\" language=\"de-DE\" fwversion=\"0.1\" "
            "version=\"0.9.0\" closeFunc=\"hide\" autoStart=\"true\"/>";
        QTest::newRow("one line") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root>" + client
                                                + "<conf deviceId=\"ZQA300\" name=\"ZQA300\"/></root>");
        QTest::newRow("pretty-printed")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n    <!-- mine -->\n    " + client
                          + "\n    <conf deviceId=\"ZQA300\" name=\"ZQA300\"/>\n</root>\n");
    }

    void reinstallRecordsVersionsThroughTheUpdater()
    {
        QFETCH(QByteArray, conf);
        InstallHome home(release);
        QVERIFY(home.install().succeeded());
        QVERIFY(writeFile(home.prefix("Resources/profiles/conf.xml"), conf));
        // A version record with a firmware section and an older html section. Only the html
        // section may change.
        QVERIFY(writeFile(home.prefix("Resources/profiles/installed_versions.ini"),
                          "[firmware]\nversion=3.0\n[html]\nversion=0.9\n"));

        const ProgramRun again = home.install();
        QVERIFY2(again.succeeded(), again.output.constData());
        const QByteArray kept = readFile(home.prefix("Resources/profiles/conf.xml"));
        // Reads the whole document, keeping the attributes of the last client element. atEnd also
        // becomes true on a parse error, which hasError reports after the loop.
        QXmlStreamReader reader(kept);
        QString clientVersion;
        QString fwversion;
        QString language;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("client")) {
                clientVersion = reader.attributes().value("version").toString();
                fwversion = reader.attributes().value("fwversion").toString();
                language = reader.attributes().value("language").toString();
            }
        }
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString() + "\n" + kept));
        // The XML declaration must stay at the very start of the file.
        QVERIFY2(kept.startsWith("<?xml version=\"1.0\""), kept.constData());
        QCOMPARE(clientVersion, version);
        QCOMPARE(fwversion, QString("0.1"));
        QCOMPARE(language, QString("de-DE"));
        if (conf.contains("<!-- mine -->"))
            QVERIFY(kept.contains("<!-- mine -->"));
        const QByteArray record = readFile(home.prefix("Resources/profiles/installed_versions.ini"));
        // The html section must now read 1.0.0, and the firmware section must keep 3.0.
        QVERIFY2(record.contains("[html]\nversion=1.0.0\n"), record.constData());
        QVERIFY2(record.contains("[firmware]\nversion=3.0\n"), record.constData());
    }

    void foldersNotInstalledAreLeftAlone_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("a folder of the user's") << QStringLiteral("Projects");
        QTest::newRow("the home itself") << QString();
    }

    void foldersNotInstalledAreLeftAlone()
    {
        QFETCH(QString, folder);
        InstallHome home(release);
        // home("") ends in a slash, e.g. <root>/home dir/. cleanPath removes it, so in the second
        // row the target is the home itself.
        const QString target = QDir::cleanPath(home.home(folder));
        // A file of the user's makes the target a non-empty folder that holds no installation.
        QVERIFY(writeFile(target + "/notes.txt", "mine\n"));
        // The --prefix=<folder> form, where other tests pass the folder as a separate argument.
        const QString prefixArgument = QStringLiteral("--prefix=") + target;

        const ProgramRun installed = home.install({prefixArgument});
        QVERIFY2(!installed.succeeded(), installed.output.constData());
        QVERIFY(!QFileInfo::exists(target + "/velk"));
        // The unpacked archive's install.sh is told to uninstall from that folder, and it must
        // refuse too.
        const ProgramRun removed = runProgram(release + "/install.sh",
                                              {QStringLiteral("--uninstall"), prefixArgument}, home.environment());
        QVERIFY2(!removed.succeeded(), removed.output.constData());
        // The user's file must survive both refusals unchanged.
        QCOMPARE(readFile(target + "/notes.txt"), QByteArray("mine\n"));
    }

    void deviceAccessRule()
    {
        InstallHome home(release);
        // A rules folder inside the temporary root, so no system folder is written to.
        const QString rules = home.rootPath() + "/rules.d";
        const ProgramRun installed = home.install({QStringLiteral("--system-rules"), QStringLiteral("--udev-dir"), rules});
        QVERIFY2(installed.succeeded(), installed.output.constData());
        const QString rule = rules + "/70-zqa300.rules";
        QVERIFY(QFileInfo(rule).isFile());
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(rule).constData(), &status), 0);
        // Masking with 07777 keeps the setuid, setgid and sticky bits, so the mode must be exactly
        // rw-r--r--.
        QCOMPARE(status.st_mode & 07777, mode_t(0644));
        // udev applies the "uaccess" tag in 73-seat-late.rules; the tag must be set before.
        QVERIFY(QFileInfo(rule).fileName() < QLatin1String("73-seat-late.rules"));

        if (udevadmCanVerify()) {
            const ProgramRun verified = runProgram(QStringLiteral("udevadm"),
                                                   {QStringLiteral("verify"), QStringLiteral("--resolve-names=never"), rule});
            QVERIFY2(verified.succeeded(), verified.output.constData());
        } else {
            qInfo("udevadm verify is not available here; the rule is checked by the test's reader only");
        }
        const udevrule::File file = udevrule::parse(QString::fromUtf8(readFile(rule)));
        // Any problem the test's own reader reports fails the test and prints the whole list.
        QVERIFY2(file.problems.isEmpty(), qPrintable(file.problems.join('\n')));
        QStringList products;
        // Every rule must match hidraw devices of the one vendor and add the uaccess tag. Only the
        // product differs between rules.
        for (const udevrule::Rule& each : file.rules) {
            QCOMPARE(each.value("SUBSYSTEM", "=="), QStringLiteral("hidraw"));
            QCOMPARE(each.value("ATTRS", "==", "idVendor"), QStringLiteral("04d9"));
            QCOMPARE(each.value("TAG", "+="), QStringLiteral("uaccess"));
            products << each.value("ATTRS", "==", "idProduct");
        }
        products.sort();
        // Both lists are sorted, so the order of the rules in the file does not matter. The
        // configured product id must appear in lower case.
        QStringList expected{QStringLiteral(ZQA_KEYBOARD_PRODUCT_ID).toLower(), QStringLiteral("b0d2")};
        expected.sort();
        QCOMPARE(products, expected);

        // The rule goes from the folder the uninstall is told, where an install would put it.
        const ProgramRun removed = home.uninstall({QStringLiteral("--purge"), QStringLiteral("--udev-dir"), rules});
        QVERIFY2(removed.succeeded(), removed.output.constData());
        // The rule must be gone from the folder the uninstall was given.
        QVERIFY(!QFileInfo::exists(rule));
    }

    // The manifest lies in the user's folder: a rule path written into it by someone else (or
    // a rule file that is not the one shipped) is not removed; the uninstall says what stays.
    void uninstallRemovesOnlyTheRuleItInstalled_data()
    {
        QTest::addColumn<QString>("forgery");
        QTest::newRow("manifest names another file") << "path";
        QTest::newRow("another file at the rule's path") << "content";
    }
    void uninstallRemovesOnlyTheRuleItInstalled()
    {
        QFETCH(QString, forgery);
        InstallHome home(release);
        const QString rules = home.rootPath() + "/rules.d";
        const ProgramRun installed = home.install({QStringLiteral("--system-rules"), QStringLiteral("--udev-dir"), rules});
        QVERIFY2(installed.succeeded(), installed.output.constData());
        // A file outside the rules folder that a changed manifest points the uninstall at.
        const QString victim = home.rootPath() + "/precious.conf";
        QVERIFY(writeFile(victim, "keep me\n"));
        if (forgery == "path") {
            // Replaces the rule's path in the installed .zqa300-install manifest with the path of
            // the file to keep.
            QByteArray manifest = readFile(home.prefix(".zqa300-install"));
            manifest.replace((rules + "/70-zqa300.rules").toUtf8(), victim.toUtf8());
            QVERIFY(writeFile(home.prefix(".zqa300-install"), manifest));
        } else {
            // The rule file keeps its name and place but loses its shipped content.
            QVERIFY(writeFile(rules + "/70-zqa300.rules", "keep me\n"));
        }

        const ProgramRun removed = home.uninstall({QStringLiteral("--purge"), QStringLiteral("--udev-dir"), rules});
        // The uninstall still ends successfully. The file outside the rules folder must keep its
        // content in both rows.
        QVERIFY2(removed.succeeded(), removed.output.constData());
        QCOMPARE(readFile(victim), QByteArray("keep me\n"));
        // For the replaced rule, the file must stay and the uninstall must print that it stays.
        if (forgery == "content") {
            QCOMPARE(readFile(rules + "/70-zqa300.rules"), QByteArray("keep me\n"));
            QVERIFY2(removed.output.contains("is not the rule this program installed, so it stays."), removed.output.constData());
        }
    }

    // A refusal is a sentence of its own, never a tool's raw error.
    void refusalsAreSentences_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("sentence");
        QTest::newRow("prefix names a file") << "file" << QByteArray("is a file, not a folder; name a folder with --prefix.");
        QTest::newRow("prefix below a file") << "below" << QByteArray("is a file, not a folder; name a folder with --prefix.");
        QTest::newRow("unknown option") << "option" << QByteArray("There is no option --colour.");
        QTest::newRow("purge without uninstall") << "purge" << QByteArray("The option --purge goes only with --uninstall.");
    }
    void refusalsAreSentences()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, sentence);
        InstallHome home(release);
        // A plain file that the refused prefixes name or lie below. It must keep its content.
        const QString file = home.rootPath() + "/a-file";
        QVERIFY(writeFile(file, "x"));
        QStringList arguments;
        // "file" names the file itself as the prefix. "below" names a folder under it in --prefix=
        // form. "option" passes an unknown option, and the last case passes --purge without
        // --uninstall.
        if (kind == "file")
            arguments = QStringList{QStringLiteral("--prefix"), file};
        else if (kind == "below")
            arguments = QStringList{QStringLiteral("--prefix=") + file + "/zqa300"};
        else if (kind == "option")
            arguments = QStringList{QStringLiteral("--colour")};
        else
            arguments = QStringList{QStringLiteral("--purge")};
        const ProgramRun run = home.install(arguments);
        QVERIFY(!run.succeeded());
        // The last output line must be the installer's own sentence after "install.sh: ", and no
        // mkdir error may appear anywhere in the output.
        const QList<QByteArray> lines = run.output.trimmed().split('\n');
        QVERIFY2(lines.last().startsWith("install.sh: ") && lines.last().endsWith(sentence), run.output.constData());
        QVERIFY2(!run.output.contains("mkdir:"), run.output.constData());
        QCOMPARE(readFile(file), QByteArray("x"));
    }

    void rootIsAskedForTheRuleOnly()
    {
        // setpriv can switch to another user only with root rights.
        if (geteuid() != 0)
            QSKIP("running the installer as another user needs root");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("setpriv (util-linux) is missing");
        InstallHome home(release);
        // The owner is "nobody"; a stand-in pkexec notes each call and runs it as that user, in
        // a rules folder it may write.
        const QString bin = home.rootPath() + "/bin";
        const QString calls = home.rootPath() + "/pkexec-calls";
        const QString rules = home.rootPath() + "/rules.d";
        QVERIFY(writeFile(bin + "/pkexec", "#!/bin/sh\necho \"pkexec $(printf '%s ' \"$@\" | tr '\\n' ' ')\" >>'"
                                               + calls.toUtf8() + "'\nexec \"$@\"\n"));
        // Readable and runnable by others, since uid 65534 runs it.
        QVERIFY(QFile::setPermissions(bin + "/pkexec", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                      | QFile::ReadOther | QFile::ExeOther));
        QVERIFY(writeFile(calls, ""));
        QVERIFY(QDir().mkpath(rules));
        // The temporary root and the work folder must be traversable by others, so uid 65534 can
        // reach the home and the unpacked release.
        for (const QString& path : {home.rootPath(), work.path()})
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadOther | QFile::ExeOther));
        // Hands the home, its temporary folder, the call log and the rules folder to uid and gid
        // 65534, so the installer runs in folders it owns.
        for (const QString& path : {home.home(), home.tempDir(), calls, rules})
            QVERIFY(runProgram(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), path}).succeeded());
        QProcessEnvironment environment = home.environment();
        environment.insert(QStringLiteral("PATH"), bin + ":/usr/sbin:/usr/bin:/sbin:/bin");
        // setpriv sets the real and effective user and group ids to 65534 and drops supplementary
        // groups before starting bash.
        const QStringList asNobody{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                   QStringLiteral("--clear-groups"), QStringLiteral("--"), QStringLiteral("/bin/bash")};

        const ProgramRun installed = runProgram(setpriv, asNobody + QStringList{
            release + "/install.sh", QStringLiteral("--system-rules"), QStringLiteral("--udev-dir"), rules}, environment);
        QVERIFY2(installed.succeeded(), installed.output.constData());
        QVERIFY(QFileInfo(rules + "/70-zqa300.rules").isFile());
        // The installed files belong to uid 65534, not to root.
        QCOMPARE(QFileInfo(home.prefix("velk")).ownerId(), 65534u);
        QList<QByteArray> asked = readFile(calls).trimmed().split('\n');
        // Exactly one pkexec call was made, a /bin/sh -c command that names the rule file.
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().startsWith("pkexec /bin/sh -c") && asked.first().contains("70-zqa300.rules"),
                 asked.first().constData());

        const ProgramRun removed = runProgram(setpriv, asNobody + QStringList{
            home.prefix("install.sh"), QStringLiteral("--uninstall"), QStringLiteral("--purge"),
            QStringLiteral("--udev-dir"), rules}, environment);
        QVERIFY2(removed.succeeded(), removed.output.constData());
        QVERIFY(!QFileInfo::exists(rules + "/70-zqa300.rules"));
        QVERIFY(!QFileInfo::exists(home.prefix()));
        asked = readFile(calls).trimmed().split('\n');
        // The uninstall adds exactly one more call to the log.
        QCOMPARE(asked.size(), 2);
    }

private:
    // A picture of the program's window for people to look at, in build/test-output/release/.
    void saveWindowPicture(const QString& name)
    {
        // Written below the build folder, so the picture outlives the temporary home.
        const QString folder = QStringLiteral(ZQA_BUILD_DIR "/test-output/release");
        QVERIFY(QDir().mkpath(folder));
        // The first window with the title is the one photographed.
        const QList<x11windows::TopLevel> windows = x11windows::withTitle(kWindowTitle);
        QVERIFY(!windows.isEmpty());
        const QString picture = folder + "/" + name + ".png";
        // import captures the window by its X id. The picture's size must equal the window's
        // geometry.
        const ProgramRun saved = runProgram(QStringLiteral("import"),
                                            {QStringLiteral("-window"), QString::number(windows.first().id), picture});
        QVERIFY2(saved.succeeded(), saved.output.constData());
        QCOMPARE(QImage(picture).size(), windows.first().geometry.size());
    }

    // As the owner does it: the switch on the settings page, which writes the autostart entry.
    void switchOnStartAtLogon(DevToolsClient& page, const InstallHome& home)
    {
        const QString entry = home.home(kAutostartEntry);
        QVERIFY(page.click(QStringLiteral("#nav [data-view=settings]")));
        // Waits for the settings view to show the switch's label before clicking it.
        QVERIFY2(page.waitFor(QStringLiteral("document.querySelector('label[for=setting-autostart]')")),
                 qPrintable(page.lastError()));
        QVERIFY(page.click(QStringLiteral("label[for=setting-autostart]")));
        // Within 5 s the autostart entry must name the installed velk.
        QTRY_VERIFY_WITH_TIMEOUT(readFile(entry).contains(home.prefix("velk").toUtf8()), 5000);
    }
};

ZQA_TEST_CLASS(TestReleaseInstall)
#include "testreleaseinstall.moc"
