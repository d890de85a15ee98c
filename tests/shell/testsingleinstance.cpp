// The single-instance protocol: segments and replies, clients at once, the second copy's
// reading of the reply, a socket file left behind by a crashed copy, and copies that find that
// file together.

#include "zqa_test.h"

#include "platform/runtimefolders.h"
#include "shell/singleinstance.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// A socket file at path, bound and not yet listening; -1 when it cannot be made.
int bindSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof(address.sun_path));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What a crashed copy leaves behind: a socket file nobody listens on.
bool leaveStaleSocket(const QString& path)
{
    const int fd = bindSocket(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return ::access(QFile::encodeName(path).constData(), F_OK) == 0;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void segments_data()
    {
        const QByteArray reply = QStringLiteral("RES:%1;").arg(QCoreApplication::applicationPid()).toUtf8();
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<int>("replies");
        QTest::addColumn<int>("shows");
        QTest::addColumn<QByteArray>("rest");
        QTest::newRow("show") << QByteArray("CMD:show;") << 1 << 1 << QByteArray();
        QTest::newRow("two in one write") << QByteArray("CMD:show;CMD:show;") << 2 << 2 << QByteArray();
        QTest::newRow("first piece") << QByteArray("CMD:sh") << 0 << 0 << QByteArray("CMD:sh");
        QTest::newRow("complete and partial") << QByteArray("CMD:show;CMD:s") << 1 << 1 << QByteArray("CMD:s");
        QTest::newRow("not a command") << QByteArray("hello;") << 0 << 0 << QByteArray();
        QTest::newRow("other name") << QByteArray("CMD:hide;") << 1 << 0 << QByteArray();
        QTest::newRow("lower-case prefix") << QByteArray("cmd:show;") << 0 << 0 << QByteArray();
    }
    void segments()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(int, replies);
        QFETCH(int, shows);
        QFETCH(QByteArray, rest);
        int showCount = 0;
        const QList<QByteArray> answers =
            SingleInstance::takeCommands(buffer, [&] { ++showCount; });
        QCOMPARE(answers.size(), replies);
        for (const QByteArray& answer : answers)
            QCOMPARE(answer, QStringLiteral("RES:%1;").arg(QCoreApplication::applicationPid()).toUtf8());
        QCOMPARE(showCount, shows);
        QCOMPARE(buffer, rest);
    }

    void replyProcessId_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<quint64>("id");
        QTest::newRow("one reply") << "RES:4242;" << quint64(4242);
        QTest::newRow("two replies") << "RES:1;RES:2;" << quint64(0);
        QTest::newRow("not a number") << "RES:x1;" << quint64(0);
    }
    void replyProcessId()
    {
        QFETCH(QString, buffer);
        QFETCH(quint64, id);
        QCOMPARE(SingleInstance::replyProcessId(buffer), id);
    }

    // The first copy listens; a second one sends show, reads the id and quits.
    void secondCopyHandsOver()
    {
        const QString name = uniqueName();
        SingleInstance running(nullptr, name);
        QSignalSpy becameRunning(&running, &SingleInstance::becameRunningInstance);
        QSignalSpy shown(&running, &SingleInstance::showRequested);
        running.start();
        QTRY_COMPARE(becameRunning.count(), 1);

        SingleInstance second(nullptr, name);
        QSignalSpy found(&second, &SingleInstance::runningInstanceFound);
        QSignalSpy quit(&second, &SingleInstance::quitRequested);
        second.start();
        QTRY_VERIFY(quit.count() >= 1);
        QVERIFY(second.connectedAsClient());
        QCOMPARE(shown.count(), 1);
        QCOMPARE(found.count(), 1);
        QCOMPARE(found.at(0).at(0).value<quint64>(), quint64(QCoreApplication::applicationPid()));
    }

    // "velk --toggle-popup": the second copy asks the running one to toggle its pop-up, which
    // neither shows the main window nor is taken for a show.
    void secondCopyTogglesThePopup()
    {
        const QString name = uniqueName();
        SingleInstance running(nullptr, name);
        QSignalSpy becameRunning(&running, &SingleInstance::becameRunningInstance);
        QSignalSpy shown(&running, &SingleInstance::showRequested);
        QSignalSpy toggled(&running, &SingleInstance::togglePopupRequested);
        running.start();
        QTRY_COMPARE(becameRunning.count(), 1);

        for (int copy = 1; copy <= 2; ++copy) {
            SingleInstance second(nullptr, name);
            second.setRequest("togglePopup");
            QSignalSpy quit(&second, &SingleInstance::quitRequested);
            second.start();
            QTRY_VERIFY(quit.count() >= 1);
            QTRY_COMPARE(toggled.count(), copy);
        }
        QCOMPARE(shown.count(), 0);
    }

    void toggleSegments_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<int>("shows");
        QTest::addColumn<int>("toggles");
        QTest::newRow("toggle") << QByteArray("CMD:togglePopup;") << 0 << 1;
        QTest::newRow("show and toggle") << QByteArray("CMD:show;CMD:togglePopup;") << 1 << 1;
        QTest::newRow("other letter case") << QByteArray("CMD:togglepopup;") << 0 << 0;
    }
    void toggleSegments()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(int, shows);
        QFETCH(int, toggles);
        int showCount = 0;
        int toggleCount = 0;
        SingleInstance::takeCommands(buffer, [&] { ++showCount; }, [&] { ++toggleCount; });
        QCOMPARE(showCount, shows);
        QCOMPARE(toggleCount, toggles);
    }

    // Two clients at once are served independently; a show split over two writes is answered
    // once, after its second piece; disconnected clients are forgotten.
    void clientsAtOnce()
    {
        const QString name = uniqueName();
        SingleInstance running(nullptr, name);
        QSignalSpy becameRunning(&running, &SingleInstance::becameRunningInstance);
        QSignalSpy shown(&running, &SingleInstance::showRequested);
        running.start();
        QTRY_COMPARE(becameRunning.count(), 1);

        QLocalSocket first, second;
        first.connectToServer(name);
        second.connectToServer(name);
        QVERIFY(first.waitForConnected(2000) && second.waitForConnected(2000));
        QTRY_COMPARE(running.clientCount(), 2);

        first.write("CMD:sh");
        first.flush();
        second.write("CMD:show;");
        second.flush();
        QTRY_COMPARE(second.bytesAvailable() > 0, true);
        QTest::qWait(100);
        QCOMPARE(first.bytesAvailable(), qint64(0));
        first.write("ow;");
        first.flush();
        QTRY_VERIFY(first.bytesAvailable() > 0);
        const QByteArray expected = QStringLiteral("RES:%1;").arg(QCoreApplication::applicationPid()).toUtf8();
        QCOMPARE(first.readAll(), expected);
        QCOMPARE(second.readAll(), expected);
        QCOMPARE(shown.count(), 2);

        second.disconnectFromServer();
        QTRY_COMPARE(running.clientCount(), 1);
    }

    // A copy that crashed left its socket file; nobody answers on it, so the new copy takes
    // the name over.
    void staleSocketIsReplaced()
    {
        const QString path = uniqueName();
        QVERIFY(leaveStaleSocket(path));

        SingleInstance copy(nullptr, path);
        QSignalSpy becameRunning(&copy, &SingleInstance::becameRunningInstance);
        QSignalSpy quit(&copy, &SingleInstance::quitRequested);
        copy.start();
        QTRY_COMPARE(becameRunning.count(), 1);
        QCOMPARE(quit.count(), 0);

        QLocalSocket client;
        client.connectToServer(path);
        QVERIFY(client.waitForConnected(2000));
    }

    // Copies started together all find the same stale socket. While one replaces it, the
    // others wait; then they find it answering and end, instead of removing its new socket
    // and becoming a second running instance.
    void staleSocketIsReplacedByOneCopyOnly()
    {
        const QString path = uniqueName();
        QVERIFY(leaveStaleSocket(path));
        QLockFile otherCopy(SingleInstance::lockFilePath(path));
        QVERIFY(otherCopy.lock());
        int otherServer = -1;
        std::thread replacing([&] {
            QThread::msleep(300);
            ::unlink(QFile::encodeName(path).constData());
            otherServer = bindSocket(path);
            if (otherServer >= 0)
                ::listen(otherServer, 4);
            otherCopy.unlock();
        });

        SingleInstance copy(nullptr, path);
        QSignalSpy becameRunning(&copy, &SingleInstance::becameRunningInstance);
        QSignalSpy quit(&copy, &SingleInstance::quitRequested);
        copy.start();
        replacing.join();
        QVERIFY(otherServer >= 0);
        QTRY_COMPARE(quit.count(), 1);
        QCOMPARE(becameRunning.count(), 0);
        ::close(otherServer);
    }

    // The user is part of the server name, so copies of two users never meet.
    void serverNameIsTheUsers()
    {
        const QString name = SingleInstance::userServerName();
        QVERIFY(name.startsWith(QLatin1String(SingleInstance::kServerName)));
        QVERIFY(name.endsWith(QStringLiteral("-%1").arg(::getuid())));
        QCOMPARE(SingleInstance().serverName(), platform::userRuntimeFolder() + QLatin1Char('/') + name);
    }

private:
    QString uniqueName() { return socketDir.filePath(QStringLiteral("instance%1").arg(++names)); }

    QTemporaryDir socketDir;
    int names = 0;
};

ZQA_TEST_CLASS(TestSingleInstance)
#include "testsingleinstance.moc"
