#pragma once
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "platform/processtable.h"

#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace platform {
class ProcessWatch;
}

// Watches the running programs on a thread of its own and reports each bound program that starts
// or stops. The bindings come from the page's mode configuration document: every
// /conf/modeSetting/modes/mode with a non-empty "bindingProcess" binds that program path to the
// mode's "index". A binding finds a running program by its canonical path (a launcher that is a
// symbolic link finds the game), by the script an interpreter runs, by the Windows program Wine
// runs (its file name, or the path Wine maps it to) and by a Flatpak application's file; Unix
// paths keep their letter case (platform::bindingKeys).
//
// It learns of changes from events where it can (platform::ProcessWatch): a bound program's file
// being opened or closed, or a process that ran it ending, makes it look at the process table
// at once. Bindings that cannot be watched (a bare file name, a Windows path, a folder that does
// not exist) are polled every polling pause, and only while they exist; with nothing bound
// nothing runs, and with only watched bindings nothing is polled.
//
// The monitor's work runs inside its thread's started() and occupies the thread while there is
// something to watch; requestStop() ends it at once, after which the thread's event loop serves
// quit() and deletion.
class ProcessMoniter : public QObject
{
    Q_OBJECT

public:
    // The identities of the running programs (platform::runningProgramPaths), or nothing when
    // the process table cannot be read.
    using ProcessSource = std::function<std::optional<QSet<QString>>()>;

    static constexpr int DefaultPollInterval = 3000;

    ~ProcessMoniter() override;

    // GUI thread: moves the monitor to `thread` and starts the work when the thread starts.
    // An empty document path means the application's "view/xml/configuration.xml".
    explicit ProcessMoniter(QThread* thread, const QString& documentPath = QString());

    static QString defaultDocumentPath();

    // Both only before the thread starts. A process source of the caller's replaces the system's
    // process table, whose events then mean nothing: every binding is polled.
    void setPollInterval(int milliseconds);
    void setProcessSource(ProcessSource source);

    // Any thread: ends the monitor's loop at once.
    void requestStop();

    // Monitor thread.
    void loadBindings();
    void pollProcesses();
    // One look at the process table: reads the running programs and reports every change since
    // the last look. False when the process table could not be read: nothing changes then, and
    // the next look (one polling pause later at the latest) tries again.
    bool checkProcesses();

public slots:
    void start();

signals:
    // Emitted on the monitor thread, once per bound program that started (true) or stopped.
    void processChanged(const QString& index, bool running);
    // Emitted on the monitor thread when polling has ended: nothing to watch, or a stop was
    // requested.
    void pollingEnded();

private:
    bool createWatch();
    void watchBindings();
    bool stopIsRequested();
    int nextWait() const;
    std::optional<QSet<QString>> readProcessTable();
    void watchBoundProcesses(const QList<qint64>& processIds);
    QMap<QString, bool> stateOf(const QSet<QString>& runningPaths) const;
    void reportChanges(const QMap<QString, bool>& newState);

    QMap<QString, QString> bindings;
    QMap<QString, bool> runningState;

    QString documentPath;
    int pollInterval = DefaultPollInterval;
    ProcessSource processSource;
    bool systemTable = true;
    // The system's process table, read again only where processes changed.
    std::unique_ptr<platform::ProcessTable> processTable;
    // How closely the next look reads it.
    platform::ProcessTable::Depth lookDepth = platform::ProcessTable::Depth::CommandLines;

    // Made on the monitor thread once there is something to watch; requestStop() interrupts it.
    std::unique_ptr<platform::ProcessWatch> watch;
    QStringList polledBindings;
    bool processEndsWatched = true;
    // The processes that ran a bound program at the last look; one more of them after a program
    // file was touched means the start has been seen.
    QList<qint64> boundProcesses;
    int retryStep = 0;

    QMutex stopMutex;
    bool stopRequested = false;
    bool tableReadable = true;
};
