// The monitor driven by the system's own events: bound programs that start, end, start twice at
// once, are replaced or deleted under it, and programs it can only find by polling. Each row is a
// short script of what happens to the programs and what the page must have heard by then; the
// page follows these notices to choose the keyboard's mode, so the last notice of each mode
// index must match what is running.
//
// Watched bindings run with an hour between polls: only events can report them in time.
#include "eventrecorder.h"
#include "monitor/processmoniter.h"
#include "programcopies.h"
#include "zqa_test.h"

#include <QThread>
#include <QtTest>

#include <memory>

namespace {
constexpr int ShortInterval = 100;
constexpr int HourInterval = 3600 * 1000;
constexpr int EventTimeout = 15000;
const QString Marker = "zz-marker";
const QString MarkerMode = "m|" + Marker;
} // namespace

class MonitorEventsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void followsTheBoundPrograms_data();
    void followsTheBoundPrograms();
    void burstOfStartsEndsInTheRightMode_data();
    void burstOfStartsEndsInTheRightMode();

private:
    void startMonitor(const QStringList& modes, int interval);
    void runStep(const QString& step);
    // Starts or ends the marker program and waits for its notice: every change made before it
    // has then been seen by the same or an earlier look at the process table.
    void mark();

    std::unique_ptr<ProgramCopies> copies = std::make_unique<ProgramCopies>();
    EventRecorder recorder;
    QThread* thread = nullptr;
    ProcessMoniter* monitor = nullptr;
    bool markerRunning = false;
};

void MonitorEventsTest::startMonitor(const QStringList& modes, int interval)
{
    thread = new QThread;
    monitor = new ProcessMoniter(thread, copies->writeDocument(modes));
    monitor->setPollInterval(interval);
    connect(monitor, &ProcessMoniter::processChanged, &recorder, &EventRecorder::recordChange);
    connect(monitor, &ProcessMoniter::pollingEnded, &recorder, &EventRecorder::recordEnd);
    thread->start();
}

void MonitorEventsTest::cleanup()
{
    if (thread) {
        monitor->requestStop();
        thread->quit();
        QVERIFY(thread->wait(EventTimeout));
    }
    QCoreApplication::sendPostedEvents(&recorder, QEvent::MetaCall);
    const int pollingEnds = recorder.pollingEnds;
    const bool monitorRan = thread != nullptr;
    delete monitor;
    delete thread;
    monitor = nullptr;
    thread = nullptr;
    copies = std::make_unique<ProgramCopies>();
    recorder.events.clear();
    recorder.pollingEnds = 0;
    markerRunning = false;
    // Watching never ends by itself: only the stop request ended the loop.
    QCOMPARE(pollingEnds, monitorRan ? 1 : 0);
}

void MonitorEventsTest::mark()
{
    markerRunning = !markerRunning;
    QVERIFY(markerRunning ? copies->start(Marker) : copies->stopOne(Marker));
    const QString notice = markerRunning ? "m|1" : "m|0";
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.events.isEmpty() && recorder.events.last() == notice,
                             EventTimeout);
}

// Steps ("monitor" starts the monitor, first unless a row places it): "start NAME", "start2 NAME" (two copies at once), "startAs NAME PROCESSNAME",
// "stop NAME" (one copy), "replace NAME", "delete NAME", "mark", and "heard E1 E2 ..." (the
// notices so far, in order, "index|1" for started and "index|0" for ended).
void MonitorEventsTest::runStep(const QString& step)
{
    const QStringList words = step.split(' ', Qt::SkipEmptyParts);
    const QString& verb = words.first();
    if (verb == "start")
        QVERIFY(copies->start(words.at(1)));
    else if (verb == "start2")
        QVERIFY(copies->startTogether(words.at(1), 2));
    else if (verb == "startAs")
        QVERIFY(copies->startNamed(words.at(1), words.at(2)));
    else if (verb == "stop")
        QVERIFY(copies->stopOne(words.at(1)));
    else if (verb == "replace")
        QVERIFY(copies->replaceFile(words.at(1)));
    else if (verb == "delete")
        QVERIFY(copies->removeFile(words.at(1)));
    else if (verb == "mark")
        mark();
    else if (verb == "heard")
        QTRY_COMPARE_WITH_TIMEOUT(recorder.events, words.mid(1), EventTimeout);
    else
        QFAIL(qPrintable("unknown step " + step));
}

void MonitorEventsTest::followsTheBoundPrograms_data()
{
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QStringList>("steps");

    const QStringList game{"2|game", MarkerMode};
    QTest::newRow("started") << game << HourInterval
                             << QStringList{"start game", "heard 2|1"};
    QTest::newRow("ended") << game << HourInterval
                           << QStringList{"start game", "heard 2|1", "stop game", "heard 2|1 2|0"};
    QTest::newRow("running before the monitor")
        << game << HourInterval
        << QStringList{"start game", "monitor", "heard 2|1", "stop game", "heard 2|1 2|0"};
    QTest::newRow("started twice at once")
        << game << HourInterval
        << QStringList{"start2 game", "heard 2|1", "stop game", "mark", "heard 2|1 m|1",
                       "stop game", "heard 2|1 m|1 2|0"};
    QTest::newRow("replaced while running")
        << game << HourInterval
        << QStringList{"start game", "heard 2|1", "replace game", "mark", "start game", "mark",
                       "stop game", "mark", "heard 2|1 m|1 m|0 m|1", "stop game",
                       "heard 2|1 m|1 m|0 m|1 2|0"};
    QTest::newRow("replaced, then started")
        << game << HourInterval
        << QStringList{"start game", "heard 2|1", "stop game", "heard 2|1 2|0", "replace game", "start game",
                       "heard 2|1 2|0 2|1"};
    QTest::newRow("deleted while bound, then put back")
        << game << HourInterval
        << QStringList{"start game", "heard 2|1", "stop game", "heard 2|1 2|0", "delete game", "mark",
                       "start game", "heard 2|1 2|0 m|1 2|1"};
    QTest::newRow("deleted while running")
        << game << HourInterval
        << QStringList{"start game", "heard 2|1", "delete game", "heard 2|1 2|0", "stop game",
                       "mark", "heard 2|1 2|0 m|1"};
    QTest::newRow("folder made after binding (poll)")
        << QStringList{"4|later/game", MarkerMode} << ShortInterval
        << QStringList{"mark", "start later/game", "heard m|1 4|1", "stop later/game",
                       "heard m|1 4|1 4|0"};
    QTest::newRow("bare name (poll) beside a watched path")
        << QStringList{"3|@Game.exe", "2|game", MarkerMode} << ShortInterval
        << QStringList{"startAs winegame Game.exe", "heard 3|1", "start game",
                       "heard 3|1 2|1", "stop winegame", "heard 3|1 2|1 3|0", "stop game",
                       "heard 3|1 2|1 3|0 2|0"};
}

void MonitorEventsTest::followsTheBoundPrograms()
{
    QFETCH(QStringList, modes);
    QFETCH(int, interval);
    QFETCH(QStringList, steps);

    if (!steps.contains("monitor"))
        steps.prepend("monitor");
    for (const QString& step : qAsConst(steps)) {
        if (step == "monitor")
            startMonitor(modes, interval);
        else if (step == "start later/game")
            QVERIFY(QDir().mkpath(copies->pathOf("later")));
        if (step != "monitor")
            runStep(step);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable("at step: " + step));
    }
}

void MonitorEventsTest::burstOfStartsEndsInTheRightMode_data()
{
    QTest::addColumn<bool>("leftRunning");
    QTest::newRow("left running") << true;
    QTest::newRow("all ended") << false;
}

// A launcher that restarts its game many times in a row: whatever the monitor saw in between,
// its notices alternate and the last one tells the state the burst ended in.
void MonitorEventsTest::burstOfStartsEndsInTheRightMode()
{
    QFETCH(bool, leftRunning);

    startMonitor({"5|game", MarkerMode}, HourInterval);
    for (int round = 0; round < 10; ++round) {
        QVERIFY(copies->start("game"));
        QVERIFY(copies->stopOne("game"));
    }
    if (leftRunning)
        QVERIFY(copies->start("game"));
    mark();
    if (leftRunning)
        QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains("5|1"), EventTimeout);

    QStringList gameNotices = recorder.events.filter(QRegularExpression("^5\\|"));
    for (int i = 0; i < gameNotices.size(); ++i)
        QCOMPARE(gameNotices.at(i), QString(i % 2 == 0 ? "5|1" : "5|0"));
    QCOMPARE(gameNotices.isEmpty() ? QString("5|0") : gameNotices.last(),
             QString(leftRunning ? "5|1" : "5|0"));
}

ZQA_TEST_CLASS(MonitorEventsTest)
#include "monitoreventstest.moc"
