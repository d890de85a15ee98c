#include "monitor/processmoniter.h"

#include "log/cef_log.h"
#include "platform/processlist.h"
#include "platform/processtable.h"
#include "platform/processwatch.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutexLocker>
#include <QThread>

#include <pugixml.hpp>

#include <iterator>

namespace {

// Pauses between looks after a program file was opened and the table did not show the start
// yet: an exec opens the file first and shows the new program only once it has replaced the old
// one, which on a busy machine takes tens of milliseconds. Short pauses first, since a start
// told late is what the user notices; about 270 ms in all, for an open that was no start.
constexpr int kRetryDelays[] = {1, 2, 2, 3, 3, 4, 5, 5, 5, 5, 5, 10, 10, 10, 20, 20, 50, 100};


// Each process costs the machine a call or more per look (a readlink about 10 us on a virtual
// machine, listing /proc about 2 ms with 500 processes), and a start is told only after the look
// that sees it. After a program file was opened the processes are listed and only the new ones
// read (the opener forked just before); the short pauses after it read only those young
// processes' executables; the last pause reads everything, command lines included, for a process
// that ran the program without a fork. After a program file was closed or replaced every
// executable is read (a process may have run another program), and so after a bound process
// ended: a second copy started with it may have finished its exec only since the look that saw
// it as its launcher, and must not be missed when the first copy goes; a poll reads everything.
platform::ProcessTable::Depth lookDepthFor(const platform::ProcessWatch::Wake& wake, int retryStep)
{
    using Depth = platform::ProcessTable::Depth;
    const int retries = int(std::size(kRetryDelays));
    if (wake.programTouched || wake.processEnded)
        return Depth::Executables;
    if (wake.programOpened)
        return Depth::Listing;
    if (retryStep >= retries)
        return Depth::CommandLines; // a poll
    return retryStep == retries - 1 ? Depth::CommandLines : Depth::Young;
}

} // namespace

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

ProcessMoniter::~ProcessMoniter() = default;

void ProcessMoniter::setPollInterval(int milliseconds)
{
    pollInterval = milliseconds;
}

void ProcessMoniter::setProcessSource(ProcessSource source)
{
    processSource = std::move(source);
    systemTable = false;
}

void ProcessMoniter::requestStop()
{
    QMutexLocker lock(&stopMutex);
    stopRequested = true;
    if (watch)
        watch->interrupt();
}

bool ProcessMoniter::stopIsRequested()
{
    QMutexLocker lock(&stopMutex);
    return stopRequested;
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

// Looks at once, then again whenever an event says a bound program may have changed, shortly
// after a program file was touched until the start shows in the table, and every polling pause
// while something must be polled.
void ProcessMoniter::pollProcesses()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (bindings.isEmpty() || !createWatch())
        return;
    watchBindings();
    retryStep = int(std::size(kRetryDelays));
    checkProcesses();
    for (;;) {
        const platform::ProcessWatch::Wake wake = watch->wait(nextWait());
        if (stopIsRequested())
            return;
        const QList<qint64> before = boundProcesses;
        if (wake.programOpened && processTable)
            processTable->startYoungWindow();
        lookDepth = lookDepthFor(wake, retryStep);
        if (processTable)
            processTable->forget(wake.endedProcesses);
        checkProcesses();
        bool startSeen = false;
        for (qint64 processId : qAsConst(boundProcesses))
            startSeen = startSeen || !before.contains(processId);
        if (wake.programOpened)
            retryStep = startSeen ? int(std::size(kRetryDelays)) : 0;
        else if (retryStep < int(std::size(kRetryDelays)))
            retryStep = startSeen ? int(std::size(kRetryDelays)) : retryStep + 1;
    }
}

bool ProcessMoniter::createWatch()
{
    QMutexLocker lock(&stopMutex);
    if (stopRequested)
        return false;
    watch = std::make_unique<platform::ProcessWatch>();
    return true;
}

void ProcessMoniter::watchBindings()
{
    polledBindings.clear();
    for (auto binding = bindings.cbegin(); binding != bindings.cend(); ++binding) {
        if (!systemTable || !watch->watchProgram(binding.key()))
            polledBindings.append(binding.key());
    }
    if (systemTable && !polledBindings.isEmpty())
        CEF_LOG_INFO(QString("bound programs looked for every %1 ms: %2")
                         .arg(pollInterval)
                         .arg(polledBindings.join(QStringLiteral(", "))));
}

// No limit while events tell everything; a retry delay while a touched program has not shown up
// in the table (an exec is reported as it opens the file, before the process shows the new
// program); the polling pause while anything must be polled.
int ProcessMoniter::nextWait() const
{
    if (retryStep < int(std::size(kRetryDelays)))
        return kRetryDelays[retryStep];
    const bool mustPoll = !polledBindings.isEmpty() || !tableReadable || !processEndsWatched ||
                          !watch->programsWatched();
    return mustPoll ? pollInterval : -1;
}

bool ProcessMoniter::checkProcesses()
{
    Q_ASSERT(QThread::currentThread() == thread());
    const std::optional<QSet<QString>> runningPaths = readProcessTable();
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

// The identities of the running programs; from the system's table also the processes running a
// bound program, whose ends are then watched.
std::optional<QSet<QString>> ProcessMoniter::readProcessTable()
{
    if (!systemTable)
        return processSource();
    if (!processTable)
        processTable = std::make_unique<platform::ProcessTable>();
    const std::optional<QList<platform::RunningProgram>> programs = processTable->read(lookDepth);
    lookDepth = platform::ProcessTable::Depth::CommandLines;
    if (!programs)
        return std::nullopt;
    QSet<QString> boundKeys;
    for (auto binding = bindings.cbegin(); binding != bindings.cend(); ++binding) {
        for (const QString& key : platform::bindingKeys(binding.key()))
            boundKeys.insert(key);
    }
    QSet<QString> identities;
    QList<qint64> processIds;
    for (const platform::RunningProgram& program : *programs) {
        bool bound = false;
        for (const QString& identity : program.identities) {
            identities.insert(identity);
            bound = bound || boundKeys.contains(identity);
        }
        if (bound)
            processIds.append(program.processId);
    }
    watchBoundProcesses(processIds);
    return identities;
}

void ProcessMoniter::watchBoundProcesses(const QList<qint64>& processIds)
{
    boundProcesses = processIds;
    if (!watch)
        return;
    processEndsWatched = true;
    for (qint64 processId : processIds)
        processEndsWatched = watch->watchProcess(processId) && processEndsWatched;
    watch->keepProcesses(processIds);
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
