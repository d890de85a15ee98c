#include "eventrecorder.h"
#include "monitor/monitorowner.h"
#include "programcopies.h"
#include "zqa_test.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
constexpr int ShortInterval = 100;
constexpr int HourInterval = 3600 * 1000;
constexpr int EventTimeout = 15000;

// Threads of this process carrying the monitor thread's name.
int monitorThreadCount()
{
    int count = 0;
    // Each thread of the process has a folder here whose comm file holds the thread's name.
    const QStringList tasks = QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile name("/proc/self/task/" + task + "/comm");
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "ProcessMoniter")
            ++count;
    }
    return count;
}
} // namespace

class MonitorOwnerTest : public QObject
{
    Q_OBJECT

private slots:
    void restartsLeaveOneMonitorThread();
    void restartReadsTheBindingsAgain();
    void stopIsSafeWithoutMonitor();
};

// An hour between cycles: each replacement must cut the pause of the monitor it replaces.
void MonitorOwnerTest::restartsLeaveOneMonitorThread()
{
    ProgramCopies copies;
    QVERIFY(copies.start("game"));
    const QString document = copies.writeDocument({"1|game"});
    {
        MonitorOwner owner;
        owner.setDocumentPath(document);
        owner.setPollInterval(HourInterval);
        // Ten restarts in a row; with an hour between polls, an old monitor left in its pause
        // would keep its thread and the count would stay above one.
        for (int restart = 0; restart < 10; ++restart)
            owner.restart();
        QTRY_COMPARE_WITH_TIMEOUT(monitorThreadCount(), 1, EventTimeout);
    }
    // Destroying the owner must end its last monitor thread as well.
    QTRY_COMPARE_WITH_TIMEOUT(monitorThreadCount(), 0, EventTimeout);
}

void MonitorOwnerTest::restartReadsTheBindingsAgain()
{
    ProgramCopies copies;
    QVERIFY(copies.start("game"));
    QVERIFY(copies.start("tool"));
    EventRecorder recorder;
    MonitorOwner owner;
    connect(&owner, &MonitorOwner::processChanged, &recorder, &EventRecorder::recordChange);
    owner.setDocumentPath(copies.writeDocument({"1|game"}));
    owner.setPollInterval(ShortInterval);

    owner.restart();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events, QStringList{"1|1"}, EventTimeout);

    // The second document binds only "tool", so the new monitor reports 2|1 and says nothing of
    // game; the expected list holds the first monitor's 1|1 followed by 2|1.
    copies.writeDocument({"2|tool"});
    owner.restart();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events, (QStringList{"1|1", "2|1"}), EventTimeout);
}

void MonitorOwnerTest::stopIsSafeWithoutMonitor()
{
    MonitorOwner owner;
    owner.stop();
    owner.setPollInterval(HourInterval);
    // A document in a folder that does not exist; restarting with it must not leave a monitor
    // thread behind.
    owner.setDocumentPath(QDir::temp().filePath("no-such-folder/configuration.xml"));
    owner.restart();
    owner.stop();
    owner.stop();
    QTRY_COMPARE_WITH_TIMEOUT(monitorThreadCount(), 0, EventTimeout);
}

ZQA_TEST_CLASS(MonitorOwnerTest)
#include "monitorownertest.moc"
