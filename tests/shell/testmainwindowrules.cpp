// Start-up rules that need no running program: the window size setting and "-autostart".

#include "zqa_test.h"

#include "shell/cefapplication.h"
#include "shell/velk.h"

#include <QtTest>

class TestMainWindowRules : public QObject {
    Q_OBJECT

private slots:
    void clientSize_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QSize>("size");
        QTest::newRow("none") << QString() << QSize(800, 600);
        QTest::newRow("1024,700") << "1024,700" << QSize(1024, 700);
        QTest::newRow("not a number") << "wide,700" << QSize(0, 700);
        QTest::newRow("no comma") << "1024" << QSize(800, 600);
        QTest::newRow("three parts") << "640,480,1" << QSize(640, 480);
    }
    void clientSize()
    {
        QFETCH(QString, value);
        QFETCH(QSize, size);
        QMap<QString, QString> settings;
        if (!value.isNull())
            settings.insert(QStringLiteral("clientSize"), value);
        QCOMPARE(velk::clientSize(settings), size);
    }

    // The start size never forces a window bigger than 800 × 600: a 1280 × 720 screen with a
    // panel still fits it.
    void minimumSize_data()
    {
        QTest::addColumn<QSize>("start");
        QTest::addColumn<QSize>("minimum");
        QTest::newRow("default") << QSize(800, 600) << QSize(800, 600);
        QTest::newRow("1024,700") << QSize(1024, 700) << QSize(800, 600);
        QTest::newRow("smaller") << QSize(640, 480) << QSize(640, 480);
        QTest::newRow("narrow and tall") << QSize(700, 900) << QSize(700, 600);
    }
    void minimumSize()
    {
        QFETCH(QSize, start);
        QFETCH(QSize, minimum);
        QCOMPARE(velk::minimumClientSize(start), minimum);
    }

    void autostartArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("plain") << QStringList{"velk"} << false;
        QTest::newRow("autostart") << QStringList{"velk", "-autostart"} << true;
        QTest::newRow("anywhere") << QStringList{"velk", "--url=x", "-autostart", "y"} << true;
        QTest::newRow("program path") << QStringList{"-autostart"} << true;
        QTest::newRow("letter case") << QStringList{"velk", "-AutoStart"} << false;
        QTest::newRow("two dashes") << QStringList{"velk", "--autostart"} << false;
    }
    void autostartArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, hidden);
        QList<QByteArray> storage;
        std::vector<char*> argv;
        for (const QString& argument : arguments)
            storage.append(argument.toLocal8Bit());
        for (QByteArray& argument : storage)
            argv.push_back(argument.data());
        QCOMPARE(cefApplication::hasAutostartArgument(int(argv.size()), argv.data()), hidden);
    }

    // A quit asked for before the event loop runs (a second copy decides so during start-up)
    // ends the loop once it runs; a second request does nothing.
    void quitIsHonouredOnceAndOnlyOnce()
    {
        QVERIFY(!quitWasRequested());
        requestQuit();
        QVERIFY(quitWasRequested());
        QCOMPARE(runEventLoop(5000), 0);

        requestQuit();
        QCOMPARE(runEventLoop(300), kTimedOut);
    }

private:
    static constexpr int kTimedOut = 7;

    // Runs the application's event loop until something quits it, or for at most timeoutMs;
    // returns its result, kTimedOut when the time ran out.
    static int runEventLoop(int timeoutMs)
    {
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, [] { QCoreApplication::exit(kTimedOut); });
        timeout.start(timeoutMs);
        return QCoreApplication::exec();
    }
};

ZQA_TEST_CLASS(TestMainWindowRules)
#include "testmainwindowrules.moc"
