// The program as a user meets it: started on a display, its window, hide on close, a second
// start handing over to the first, a copy that can neither reach nor become the running
// instance, a start at logon that stays hidden, and an application folder whose name is no
// plain word.

#include "programfixture.h"
#include "x11windows.h"
#include "zqa_test.h"

#include "shell/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kTitle = QStringLiteral("ZQA300 gaming keyboard");

// A page that names itself once it has loaded and native code has answered its query.
const char* const kAnsweringPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8">
<title>loading</title></head><body><script>
window.addEventListener('load', function () {
  cefQuery({request: '{"funcname":"getDevicesList"}',
            onSuccess: function () { document.title = 'answered'; },
            onFailure: function () { document.title = 'failed'; }});
});
</script></body></html>)";

} // namespace

class TestProgram : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        program = std::make_unique<ProgramFixture>();
        QVERIFY(program->isReady());
    }

    void cleanup() { program.reset(); }

    void startsShowsHidesAndHandsOver()
    {
        QProcess* first = program->start();
        QTRY_VERIFY_WITH_TIMEOUT(program->log().contains("mainwindow show!"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(x11windows::viewableCount(kTitle), 1, 15000);
        const x11windows::TopLevel window = x11windows::withTitle(kTitle).value(0);
        QCOMPARE(window.geometry.size(), QSize(1024, 700));
        // The page's dark background shows beside its sidebar once view/index.html has loaded.
        const QPoint besideSidebar(window.geometry.x() + 192, window.geometry.center().y());
        QTRY_VERIFY_WITH_TIMEOUT(pixelAt(besideSidebar) == QColor(0x22, 0x25, 0x29), 20000);

        QVERIFY(x11windows::requestClose(window.id));
        QTRY_COMPARE_WITH_TIMEOUT(x11windows::viewableCount(kTitle), 0, 10000);
        QTest::qWait(500);
        QCOMPARE(first->state(), QProcess::Running);

        QProcess* second = program->start();
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(x11windows::viewableCount(kTitle), 1, 10000);
        QCOMPARE(x11windows::withTitle(kTitle).size(), 1);
        QCOMPARE(first->state(), QProcess::Running);
    }

    // Nobody answers on the instance socket and this copy cannot listen there either: it ends
    // by itself, without a window, instead of waiting for a quit that never comes.
    void copyThatCannotListenEnds_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("socket path too long") << "long";
        QTest::newRow("unremovable file at the socket path") << "directory";
    }
    void copyThatCannotListenEnds()
    {
        QFETCH(QString, obstacle);
        QString tempDir = program->tempDir();
        if (obstacle == QLatin1String("long")) {
            tempDir += QLatin1Char('/') + QString(120, QLatin1Char('x'));
            QVERIFY(QDir().mkpath(tempDir));
        } else {
            // A folder is neither a socket to connect to nor a file that can be removed.
            QVERIFY(QDir().mkpath(tempDir + QLatin1Char('/') + SingleInstance::userServerName()));
        }
        QProcess* copy = program->start({}, tempDir);
        QVERIFY2(copy->waitForFinished(10000), "the copy did not end by itself");
        QCOMPARE(copy->exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy->exitCode(), 0);
        QVERIFY(!program->log().contains("mainwindow show!"));
    }

    // Another user got to the shared temporary folder first: the old cache folder, the socket
    // name, the fallback folder of this user's name, and (second row) the runtime folder the
    // session names, all theirs. The program starts, takes a second start's hand-over, and keeps
    // its socket and cache in folders of this user's own.
    void foreignRuntimeFilesDoNotStopTheProgram_data()
    {
        QTest::addColumn<bool>("foreignRuntimeFolder");
        QTest::newRow("no runtime folder") << false;
        QTest::newRow("runtime folder of another user") << true;
    }
    void foreignRuntimeFilesDoNotStopTheProgram()
    {
        QFETCH(bool, foreignRuntimeFolder);
        const QString temp = program->tempDir();
        const QString otherUsersFolder = temp + "/zqa300-" + QString::number(::getuid());
        QVERIFY(QDir().mkpath(temp + "/Cache"));
        QVERIFY(QDir().mkpath(otherUsersFolder));
        QVERIFY(QDir().mkpath(temp + "/run-other"));
        QFile squatter(temp + '/' + SingleInstance::userServerName());
        QVERIFY(squatter.open(QIODevice::WriteOnly));
        squatter.close();
        QVERIFY(::chmod(QFile::encodeName(otherUsersFolder).constData(), 0777) == 0);
        // As root the files become another user's; otherwise the folders open to everyone do.
        if (::geteuid() == 0) {
            for (const QString& path : {temp + "/Cache", otherUsersFolder, temp + "/run-other", squatter.fileName()})
                QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        } else {
            QVERIFY(::chmod(QFile::encodeName(temp + "/run-other").constData(), 0777) == 0);
        }
        program->setEnvironment("XDG_RUNTIME_DIR", foreignRuntimeFolder ? temp + "/run-other" : QString());
        program->setEnvironment("XDG_CACHE_HOME", temp + "/cache-home");

        QProcess* first = program->start();
        QTRY_VERIFY_WITH_TIMEOUT(program->log().contains("mainwindow show!"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(x11windows::viewableCount(kTitle), 1, 15000);
        const QString socket = temp + "/cache-home/zqa300/run/" + SingleInstance::userServerName();
        QVERIFY2(QFileInfo::exists(socket), qPrintable(socket));
        QVERIFY(!QFileInfo::exists(otherUsersFolder + '/' + SingleInstance::userServerName()));

        QVERIFY(x11windows::requestClose(x11windows::withTitle(kTitle).value(0).id));
        QTRY_COMPARE_WITH_TIMEOUT(x11windows::viewableCount(kTitle), 0, 10000);
        QProcess* second = program->start();
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(x11windows::viewableCount(kTitle), 1, 10000);
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY(QFileInfo(temp + "/cache-home/zqa300/Cache").isDir());
        QVERIFY(QDir(temp + "/Cache").isEmpty());
    }

    void autostartStaysHidden()
    {
        program->start({QStringLiteral("-autostart")});
        QTRY_VERIFY_WITH_TIMEOUT(program->log().contains("mainwindow show!"), 30000);
        QTest::qWait(1500);
        QCOMPARE(x11windows::viewableCount(kTitle), 0);
    }

    // "#", "?" and "%" in the application folder's name are part of the path, not of the URL:
    // the page loads and counts as the program's own.
    void pageLoadsFromAnyFolderName_data()
    {
        QTest::addColumn<QString>("folderName");
        QTest::newRow("hash and percent") << QStringLiteral("app #1 %41");
        QTest::newRow("question mark") << QStringLiteral("app?x=1");
    }
    void pageLoadsFromAnyFolderName()
    {
        QFETCH(QString, folderName);
        program = std::make_unique<ProgramFixture>(folderName);
        QVERIFY(program->isReady());
        QVERIFY(program->writeFile(QStringLiteral("view/index.html"), kAnsweringPage));
        program->start();
        QTRY_COMPARE_WITH_TIMEOUT(program->pageTitle(), QString::fromLatin1("answered"), 30000);
    }

private:
    static QColor pixelAt(const QPoint& point)
    {
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1);
        return shot.toImage().pixelColor(0, 0);
    }

    std::unique_ptr<ProgramFixture> program;
};

ZQA_TEST_CLASS(TestProgram)
#include "testprogram.moc"
