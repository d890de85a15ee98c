/*
 * Tests ProcessMoniter on its own thread. It reads a bindings document written from mode strings
 * such as "1|game", looks at the process table at the set interval and emits processChanged(index,
 * running) for bound programs, and pollingEnded when polling stops. Each test starts one monitor
 * through startMonitor; cleanup stops it, delivers pending reports to the EventRecorder and resets
 * the shared state for the next test. A ProcessSource can replace the system table with one that
 * fails or reads a fixture.
 */
#include "eventrecorder.h"
#include "monitor/processmoniter.h"
#include "platform/processlist.h"
#include "programcopies.h"
#include "zqa_test.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {
constexpr int ShortInterval = 100;
constexpr int HourInterval = 3600 * 1000;
constexpr int EventTimeout = 15000;
// Bound in every table row and running from the start: its event closes the first cycle.
const QString MarkerMode = "m|zz-marker";
const QString MarkerEvent = "m|1";
} // namespace

class ProcessMoniterTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void firstCycleReportsRunningBoundPrograms_data();
    void firstCycleReportsRunningBoundPrograms();
    void reportsStartAndStopAtTheRealInterval();
    void copiesCountAsOneProgram();
    void documentWithoutBindingsEndsAtOnce_data();
    void documentWithoutBindingsEndsAtOnce();
    void failedReadsOfTheProcessTableDoNotStopPolling();
    void unreadableProcessEntryDoesNotStopReporting();

private:
    // An empty source keeps the monitor's own reading of the process table.
    void startMonitor(const QString& documentPath, int interval,
                      ProcessMoniter::ProcessSource source = {});

    // Replaced in cleanup, so each test starts with a fresh set of copies.
    std::unique_ptr<ProgramCopies> copies = std::make_unique<ProgramCopies>();
    EventRecorder recorder;
    QThread* thread = nullptr;
    ProcessMoniter* monitor = nullptr;
};

void ProcessMoniterTest::startMonitor(const QString& documentPath, int interval,
                                      ProcessMoniter::ProcessSource source)
{
    thread = new QThread;
    monitor = new ProcessMoniter(thread, documentPath);
    monitor->setPollInterval(interval);
    if (source)
        monitor->setProcessSource(std::move(source));
    // Connected before the thread starts, so reports of the first cycle cannot be missed.
    connect(monitor, &ProcessMoniter::processChanged, &recorder, &EventRecorder::recordChange);
    connect(monitor, &ProcessMoniter::pollingEnded, &recorder, &EventRecorder::recordEnd);
    thread->start();
}

void ProcessMoniterTest::cleanup()
{
    if (thread) {
        // The stop request must come first: with an hour between polls the monitor would otherwise
        // stay in its pause and the wait would time out.
        monitor->requestStop();
        thread->quit();
        QVERIFY(thread->wait(EventTimeout));
    }
    // Delivers reports still queued for the recorder before it is cleared, so they cannot appear
    // in the next test.
    QCoreApplication::sendPostedEvents(&recorder, QEvent::MetaCall);
    delete monitor;
    delete thread;
    monitor = nullptr;
    thread = nullptr;
    copies = std::make_unique<ProgramCopies>();
    recorder.events.clear();
    recorder.pollingEnds = 0;
}

void ProcessMoniterTest::firstCycleReportsRunningBoundPrograms_data()
{
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<QStringList>("runningNames");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("running program") << QStringList{"1|game"} << QStringList{"game"}
                                     << QStringList{"1|1", MarkerEvent};
    QTest::newRow("bound program not running")
        << QStringList{"1|game"} << QStringList{} << QStringList{MarkerEvent};
    // A path bound by two modes is reported once, under the later index 2.
    QTest::newRow("same path twice takes the later index")
        << QStringList{"1|game", "2|game"} << QStringList{"game"}
        << QStringList{"2|1", MarkerEvent};
    // Binding paths match letter case exactly: neither GAME nor Game matches the running "game".
    QTest::newRow("letter case differs")
        << QStringList{"1|GAME", "2|Game"} << QStringList{"game"} << QStringList{MarkerEvent};
    // Reports come in ascending path order (a-game 2, b-game 1, c-game 3), whatever the start
    // order or the mode indexes.
    QTest::newRow("ascending path order")
        << QStringList{"1|b-game", "2|a-game", "3|c-game"}
        << QStringList{"c-game", "a-game", "b-game"}
        << QStringList{"2|1", "1|1", "3|1", MarkerEvent};
    QTest::newRow("two copies count once")
        << QStringList{"1|game"} << QStringList{"game", "game"}
        << QStringList{"1|1", MarkerEvent};
    // Mode 1 has an empty binding and is skipped without hiding mode 2.
    QTest::newRow("mode without binding")
        << QStringList{"1|", "2|game"} << QStringList{"game"}
        << QStringList{"2|1", MarkerEvent};
}

void ProcessMoniterTest::firstCycleReportsRunningBoundPrograms()
{
    QFETCH(QStringList, modes);
    QFETCH(QStringList, runningNames);
    QFETCH(QStringList, expected);

    // Every program, the marker included, runs before the monitor starts, so all of them fall in
    // its first cycle.
    for (const QString& name : runningNames + QStringList{"zz-marker"})
        QVERIFY(copies->start(name));
    startMonitor(copies->writeDocument(modes + QStringList{MarkerMode}), ShortInterval);

    // Waits for the marker, then compares the whole list, so both the order and the absence of
    // extra events are checked.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains(MarkerEvent), EventTimeout);
    QCOMPARE(recorder.events, expected);
}

void ProcessMoniterTest::reportsStartAndStopAtTheRealInterval()
{
    QVERIFY(copies->start("game"));
    // At the default interval both changes must still arrive within EventTimeout.
    startMonitor(copies->writeDocument({"7|game"}), ProcessMoniter::DefaultPollInterval);

    QTRY_COMPARE_WITH_TIMEOUT(recorder.events, QStringList{"7|1"}, EventTimeout);
    QVERIFY(copies->stopOne("game"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events, (QStringList{"7|1", "7|0"}), EventTimeout);
    // Polling is still going: pollingEnded comes only when polling stops.
    QCOMPARE(recorder.pollingEnds, 0);
}

void ProcessMoniterTest::copiesCountAsOneProgram()
{
    QVERIFY(copies->start("game"));
    // Two copies of one path give a single 1|1.
    QVERIFY(copies->start("game"));
    startMonitor(copies->writeDocument({"1|game", MarkerMode}), ShortInterval);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events, QStringList{"1|1"}, EventTimeout);

    // The marker starts after one copy has ended, so its event comes from a cycle that already
    // saw the ended copy.
    QVERIFY(copies->stopOne("game"));
    QVERIFY(copies->start("zz-marker"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events, (QStringList{"1|1", MarkerEvent}), EventTimeout);

    // Only when the last copy ends does 1|0 follow.
    QVERIFY(copies->stopOne("game"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events, (QStringList{"1|1", MarkerEvent, "1|0"}),
                              EventTimeout);
}

void ProcessMoniterTest::documentWithoutBindingsEndsAtOnce_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");

    // Mode 1 has an empty bindingProcess attribute and mode 2 has none, so no mode binds a
    // program.
    const QByteArray emptyBindings = "<conf><modeSetting><modes><mode index=\"1\" bindingProcess=\"\"/>"
                                     "<mode index=\"2\"/></modes></modeSetting></conf>";
    QTest::newRow("missing") << QString() << QByteArray();
    QTest::newRow("empty file") << "empty.xml" << QByteArray();
    QTest::newRow("not XML") << "broken.xml" << QByteArray("<conf><modeSetting><modes><mode");
    QTest::newRow("no binding") << "nobinding.xml" << emptyBindings;
    // A document under another root element is not read, even though it binds /bin/sh.
    QTest::newRow("other root")
        << "otherroot.xml"
        << QByteArray("<config><modeSetting><modes><mode index=\"1\" bindingProcess=\"/bin/sh\"/>"
                      "</modes></modeSetting></config>");
}

// With an hour between cycles, polling can only end this soon if it never began.
void ProcessMoniterTest::documentWithoutBindingsEndsAtOnce()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);

    // The "missing" row gives a path in the copies folder that is never written.
    const QString path = fileName.isEmpty() ? copies->pathOf("missing.xml")
                                            : copies->writeFile(fileName, content);
    startMonitor(path, HourInterval);

    QTRY_COMPARE_WITH_TIMEOUT(recorder.pollingEnds, 1, EventTimeout);
    // No bound program, so no change was reported before polling ended.
    QVERIFY(recorder.events.isEmpty());
}

// Every other read of the process table fails: the monitor still reports both changes.
void ProcessMoniterTest::failedReadsOfTheProcessTableDoNotStopPolling()
{
    QVERIFY(copies->start("game"));
    // The shared_ptr gives every copy of the lambda the same counter.
    auto reads = std::make_shared<std::atomic<int>>(0);
    const auto flakyTable = [reads]() -> std::optional<QSet<QString>> {
        // Reads 1, 3, 5 and so on fail; reads 2, 4 and so on return the real table.
        if (++*reads % 2 == 1)
            return std::nullopt;
        return platform::runningProgramPaths();
    };
    startMonitor(copies->writeDocument({"1|game"}), ShortInterval, flakyTable);

    QTRY_COMPARE_WITH_TIMEOUT(recorder.events, QStringList{"1|1"}, EventTimeout);
    QVERIFY(copies->stopOne("game"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events, (QStringList{"1|1", "1|0"}), EventTimeout);
    QCOMPARE(recorder.pollingEnds, 0);
}

// A process table laid out like /proc whose entries are broken in the ways a real one is while
// processes come and go: the table itself missing for a while, an entry without an "exe" link,
// one whose files are folders, one whose link points nowhere. The good entry is still reported.
void ProcessMoniterTest::unreadableProcessEntryDoesNotStopReporting()
{
    // The fixture table's folder is not created yet, so the first reads find no table at all.
    const QString root = copies->pathOf("proc");
    QVERIFY(!copies->writeFile("game", "program").isEmpty());
    const auto fixtureTable = [root] { return platform::runningProgramPaths(root); };
    startMonitor(copies->writeDocument({"1|game"}), ShortInterval, fixtureTable);
    // Three intervals with the table missing, before any entry exists.
    QTest::qWait(3 * ShortInterval);

    QDir folder;
    // Entry 17 is empty; 18 has folders in place of exe and cmdline and a dangling cwd; 19's exe
    // points at nothing; only 20 links to the bound file.
    QVERIFY(folder.mkpath(root + "/17"));
    QVERIFY(folder.mkpath(root + "/18/exe"));
    QVERIFY(folder.mkpath(root + "/18/cmdline"));
    QVERIFY(QFile::link(root + "/nowhere", root + "/18/cwd"));
    QVERIFY(folder.mkpath(root + "/19"));
    QVERIFY(QFile::link(root + "/gone", root + "/19/exe"));
    QVERIFY(folder.mkpath(root + "/20"));
    QVERIFY(QFile::link(copies->pathOf("game"), root + "/20/exe"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events, QStringList{"1|1"}, EventTimeout);

    // Removing entry 20 is how the fixture shows the program ending, which must give 1|0.
    QVERIFY(QDir(root + "/20").removeRecursively());
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events, (QStringList{"1|1", "1|0"}), EventTimeout);
    QCOMPARE(recorder.pollingEnds, 0);
}

ZQA_TEST_CLASS(ProcessMoniterTest)
#include "processmonitertest.moc"
