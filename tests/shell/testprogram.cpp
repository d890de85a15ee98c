// The program as a user meets it: started on a display, its window, hide on close, a second
// start handing over to the first, a copy that can neither reach nor become the running
// instance, a start at logon that stays hidden, and an application folder whose name is no
// plain word.

#include "programfixture.h"
#include "x11windows.h"
#include "zqa_test.h"

#include "shell/singleinstance.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QtTest>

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
