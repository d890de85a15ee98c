#pragma once
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QWaitCondition>

#include <functional>
#include <optional>

class QThread;

// Watches the running programs on a thread of its own and reports each bound program that starts
// or stops. The bindings come from the page's mode configuration document: every
// /conf/modeSetting/modes/mode with a non-empty "bindingProcess" binds that program path to the
// mode's "index". A binding finds a running program by its canonical path (a launcher that is a
// symbolic link finds the game), by the script an interpreter runs, by the Windows program Wine
// runs (its file name, or the path Wine maps it to) and by a Flatpak application's file; Unix
// paths keep their letter case (platform::bindingKeys).
//
// The monitor's work runs inside its thread's started() and occupies the thread while there is
// something to watch; requestStop() ends it within one polling pause, after which the thread's
// event loop serves quit() and deletion.
class ProcessMoniter : public QObject
{
    Q_OBJECT

public:
    // The identities of the running programs (platform::runningProgramPaths), or nothing when
    // the process table cannot be read.
    using ProcessSource = std::function<std::optional<QSet<QString>>()>;

    static constexpr int DefaultPollInterval = 3000;

    // GUI thread: moves the monitor to `thread` and starts the work when the thread starts.
    // An empty document path means the application's "view/xml/configuration.xml".
    explicit ProcessMoniter(QThread* thread, const QString& documentPath = QString());

    static QString defaultDocumentPath();

    // Both only before the thread starts.
    void setPollInterval(int milliseconds);
    void setProcessSource(ProcessSource source);

    // Any thread: ends the polling loop at the latest after the pause under way.
    void requestStop();

    // Monitor thread.
    void loadBindings();
    void pollProcesses();
    // One polling cycle: reads the running programs and reports every change since the last
    // cycle. False when the process table could not be read: nothing changes then, and the
    // next cycle tries again.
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
    bool waitForNextCycle();
    QMap<QString, bool> stateOf(const QSet<QString>& runningPaths) const;
    void reportChanges(const QMap<QString, bool>& newState);

    QMap<QString, QString> bindings;
    QMap<QString, bool> runningState;

    QString documentPath;
    int pollInterval = DefaultPollInterval;
    ProcessSource processSource;

    QMutex stopMutex;
    QWaitCondition stopCondition;
    bool stopRequested = false;
    bool tableReadable = true;
};
