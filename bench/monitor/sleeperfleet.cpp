/*
 * Starts a number of detached `sleep` processes, keeps their process ids as strings, and on end()
 * kills them all with one `kill -KILL` and polls `ps` until none remains.
 */
#include "sleeperfleet.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

SleeperFleet::SleeperFleet(int count, int lifetimeSeconds)
{
    for (int started = 0; started < count; ++started) {
        qint64 processId = 0;
        // Stops at the first start that fails, so size() can be below count.
        if (!QProcess::startDetached("sleep", {QString::number(lifetimeSeconds)}, QString(),
                                     &processId))
            break;
        processIds << QString::number(processId);
    }
}

SleeperFleet::~SleeperFleet()
{
    end();
}

int SleeperFleet::size() const
{
    return processIds.size();
}

void SleeperFleet::end()
{
    if (processIds.isEmpty())
        return;
    QProcess::execute("kill", QStringList{"-KILL"} + processIds);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        QProcess listing;
        // `pid=` suppresses the header, so empty output means none of the ids is still alive;
        // polling gives up after 10 s.
        listing.start("ps", {"-o", "pid=", "-p", processIds.join(',')});
        listing.waitForFinished();
        if (listing.readAllStandardOutput().trimmed().isEmpty())
            break;
        QThread::msleep(50);
    }
    processIds.clear();
}
