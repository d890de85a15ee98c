#include "monitor/processmoniter.h"

#include "log/cef_log.h"
#include "platform/processlist.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMutexLocker>
#include <QThread>

#include <pugixml.hpp>

ProcessMoniter::ProcessMoniter(QThread* thread, const QString& documentPath)
    : QObject(nullptr)
    , documentPath(documentPath.isEmpty() ? defaultDocumentPath() : documentPath)
    , processSource([] { return platform::runningProgramPaths(); })
{
    moveToThread(thread);
    connect(thread, &QThread::started, this, &ProcessMoniter::start, Qt::DirectConnection);
}

QString ProcessMoniter::defaultDocumentPath()
{
    return QCoreApplication::applicationDirPath() + "/" + "view/xml/configuration.xml";
}

void ProcessMoniter::setPollInterval(int milliseconds)
{
    pollInterval = milliseconds;
}

void ProcessMoniter::setProcessSource(ProcessSource source)
{
    processSource = std::move(source);
}

void ProcessMoniter::requestStop()
{
    QMutexLocker lock(&stopMutex);
    stopRequested = true;
    stopCondition.wakeAll();
}

void ProcessMoniter::start()
{
    Q_ASSERT(QThread::currentThread() == thread());
    loadBindings();
    pollProcesses();
    emit pollingEnded();
}

void ProcessMoniter::loadBindings()
{
    Q_ASSERT(QThread::currentThread() == thread());
    bindings.clear();
    runningState.clear();
    pugi::xml_document document;
    if (!document.load_file(QFile::encodeName(documentPath).constData()))
        return;
    for (const pugi::xpath_node& mode : document.select_nodes("/conf/modeSetting/modes/mode")) {
        const QString path = QString::fromUtf8(mode.node().attribute("bindingProcess").value());
        if (path.isEmpty())
            continue;
        bindings.insert(path, QString::fromUtf8(mode.node().attribute("index").value()));
        runningState.insert(path, false);
    }
}

void ProcessMoniter::pollProcesses()
{
    Q_ASSERT(QThread::currentThread() == thread());
    // A cycle that cannot read the process table changes nothing; the next one tries again.
    while (!bindings.isEmpty() && waitForNextCycle())
        checkProcesses();
}

// Sleeps one polling pause; a stop request cuts it short. False when the monitor is to stop.
bool ProcessMoniter::waitForNextCycle()
{
    const QDeadlineTimer pauseEnd(pollInterval);
    QMutexLocker lock(&stopMutex);
    while (!stopRequested && !pauseEnd.hasExpired())
        stopCondition.wait(&stopMutex, pauseEnd);
    return !stopRequested;
}

bool ProcessMoniter::checkProcesses()
{
    Q_ASSERT(QThread::currentThread() == thread());
    const std::optional<QSet<QString>> runningPaths = processSource();
    if (!runningPaths) {
        if (tableReadable)
            CEF_LOG_INFO("the running programs could not be read; trying again next cycle");
        tableReadable = false;
        return false;
    }
    tableReadable = true;
    const QMap<QString, bool> newState = stateOf(*runningPaths);
    if (newState != runningState)
        reportChanges(newState);
    runningState = newState;
    return true;
}

QMap<QString, bool> ProcessMoniter::stateOf(const QSet<QString>& runningPaths) const
{
    QMap<QString, bool> state;
    for (auto binding = bindings.cbegin(); binding != bindings.cend(); ++binding) {
        bool running = false;
        for (const QString& key : platform::bindingKeys(binding.key()))
            running = running || runningPaths.contains(key);
        state.insert(binding.key(), running);
    }
    return state;
}

// Both maps hold the same paths in ascending order, so they are walked side by side.
void ProcessMoniter::reportChanges(const QMap<QString, bool>& newState)
{
    for (auto now = newState.cbegin(), before = runningState.cbegin(); now != newState.cend();
         ++now, ++before) {
        if (now.value() == before.value())
            continue;
        CEF_LOG_INFO("current process status changed!");
        CEF_LOG_INFO(QString("%1  become %2").arg(now.key()).arg(now.value() ? 1 : 0));
        emit processChanged(bindings.value(now.key()), now.value());
    }
}
