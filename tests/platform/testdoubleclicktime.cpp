// The double-click time the program applies: an unchanged time is not written again, a changed
// one is written on a worker thread, the synchronous path answers with the store's result, and
// two writes never run at once, whichever path asked for them.

#include "zqa_test.h"

#include "platform/doubleclicktime.h"

#include <QMutex>
#include <QThread>
#include <QtTest>
#include <atomic>

namespace {

// A settings store that records what was written, on which thread, and how many writes ran
// at the same time. Each write takes a little while, as the real stores' programs do.
class RecordingStore {
public:
    platform::DoubleClickTime::StoreWrite writer()
    {
        return [this](int milliseconds) {
            const int running = ++inFlight;
            int seen = mostAtOnce.load();
            while (running > seen && !mostAtOnce.compare_exchange_weak(seen, running)) {
            }
            QThread::msleep(writeMs);
            {
                QMutexLocker lock(&mutex);
                written.append(milliseconds);
                threads.append(QThread::currentThread());
            }
            --inFlight;
            return takes;
        };
    }

    QList<int> writes()
    {
        QMutexLocker lock(&mutex);
        return written;
    }
    QList<QThread*> writingThreads()
    {
        QMutexLocker lock(&mutex);
        return threads;
    }

    bool takes = true;
    int writeMs = 20;
    std::atomic<int> inFlight{0};
    std::atomic<int> mostAtOnce{0};

private:
    QMutex mutex;
    QList<int> written;
    QList<QThread*> threads;
};

} // namespace

class TestDoubleClickTime : public QObject {
    Q_OBJECT

private slots:
    // The page's profile edits ask for the same time again and again; only the first reaches
    // the store, and never on the caller's thread.
    void unchangedTimeIsWrittenOnce()
    {
        RecordingStore store;
        platform::DoubleClickTime time(store.writer());
        for (int i = 0; i < 100; ++i)
            time.apply(970);
        time.waitForWrites();
        QCOMPARE(store.writes(), QList<int>{970});
        QVERIFY(store.writingThreads().value(0) != QThread::currentThread());
    }

    // A time that no store took is not tried again for every request either.
    void timeNoStoreTookIsNotRetried()
    {
        RecordingStore store;
        store.takes = false;
        platform::DoubleClickTime time(store.writer());
        time.apply(970);
        time.waitForWrites();
        time.apply(970);
        time.waitForWrites();
        QCOMPARE(store.writes(), QList<int>{970});
    }

    // The synchronous path writes on the caller's thread, always, and answers with the store's
    // result; afterwards the same time through apply() writes nothing.
    void applyNowAnswersWithTheResult_data()
    {
        QTest::addColumn<bool>("takes");
        QTest::newRow("taken") << true;
        QTest::newRow("not taken") << false;
    }
    void applyNowAnswersWithTheResult()
    {
        QFETCH(bool, takes);
        RecordingStore store;
        store.takes = takes;
        platform::DoubleClickTime time(store.writer());
        QCOMPARE(time.applyNow(410), takes);
        QCOMPARE(time.applyNow(410), takes);
        time.apply(410);
        time.waitForWrites();
        QCOMPARE(store.writes(), (QList<int>{410, 410}));
        QCOMPARE(store.writingThreads().value(0), QThread::currentThread());
    }

    // Times asked for in a burst, through both paths, are written one at a time, and the store
    // ends up holding the last one asked for.
    void writesNeverOverlapAndTheLastWins()
    {
        RecordingStore store;
        platform::DoubleClickTime time(store.writer());
        for (int i = 0; i < 10; ++i) {
            time.apply(970 - 70 * (i % 3));
            if (i % 4 == 0)
                time.applyNow(200 + i);
        }
        time.apply(970);
        time.waitForWrites();
        QCOMPARE(store.mostAtOnce.load(), 1);
        QCOMPARE(store.writes().last(), 970);
    }
};

ZQA_TEST_CLASS(TestDoubleClickTime)
#include "testdoubleclicktime.moc"
