// The program as a user meets it: started on a display, its window, hide on close, a second
// start handing over to the first, and a start at logon that stays hidden.

#include "x11windows.h"
#include "zqa_test.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kTitle = QStringLiteral("ZQA300 gaming keyboard");

bool copyTree(const QString& from, const QString& to)
{
    QDir source(from);
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyTree(entry.filePath(), target)
                          : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

} // namespace

class TestProgram : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        appDir = std::make_unique<QTemporaryDir>();
        socketDir = std::make_unique<QTemporaryDir>();
        const QString built = QStringLiteral(ZQA_APP_DIR);
        QVERIFY(QFile::copy(built + "/velk", appDir->filePath("velk")));
        QVERIFY(copyTree(built + "/view", appDir->filePath("view")));
        QVERIFY(copyTree(built + "/Resources", appDir->filePath("Resources")));
    }

    void cleanup()
    {
        for (QProcess* process : processes) {
            process->kill();
            process->waitForFinished(10000);
            delete process;
        }
        processes.clear();
    }

    void startsShowsHidesAndHandsOver()
    {
        QProcess* first = start();
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("mainwindow show!"), 30000);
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

        QProcess* second = start();
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(x11windows::viewableCount(kTitle), 1, 10000);
        QCOMPARE(x11windows::withTitle(kTitle).size(), 1);
        QCOMPARE(first->state(), QProcess::Running);
    }

    void autostartStaysHidden()
    {
        start({QStringLiteral("-autostart")});
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("mainwindow show!"), 30000);
        QTest::qWait(1500);
        QCOMPARE(x11windows::viewableCount(kTitle), 0);
    }

private:
    QProcess* start(const QStringList& arguments = {})
    {
        auto* process = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), socketDir->path());
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(appDir->path());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(appDir->filePath("velk"), arguments);
        processes.append(process);
        return process;
    }

    QByteArray log() const
    {
        QFile file(appDir->filePath("web.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QColor pixelAt(const QPoint& point)
    {
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1);
        return shot.toImage().pixelColor(0, 0);
    }

    std::unique_ptr<QTemporaryDir> appDir;
    std::unique_ptr<QTemporaryDir> socketDir;
    QList<QProcess*> processes;
};

ZQA_TEST_CLASS(TestProgram)
#include "testprogram.moc"
