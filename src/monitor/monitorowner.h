#pragma once
#include <QObject>
#include <QString>

class ProcessMoniter;
class QThread;

// Owns the process monitor and its thread for the main window. restart() replaces both (the old
// monitor is stopped and its thread waited for before the new one starts); the destructor stops
// the current one, so neither a restart nor the program's end leaves a polling thread behind.
// Lives on the GUI thread; restart() and stop() must be called there.
class MonitorOwner : public QObject
{
    Q_OBJECT

public:
    explicit MonitorOwner(QObject* parent = nullptr);
    ~MonitorOwner() override;

    // Take effect at the next restart(). An empty path means the application's
    // "view/xml/configuration.xml"; the interval is 3000 ms unless set.
    void setDocumentPath(const QString& path);
    void setPollInterval(int milliseconds);

    // Stops the current monitor, if any, then starts a new one that reads the bindings afresh.
    void restart();
    // Stops the current monitor and waits for its thread to end; does nothing when none runs.
    void stop();

signals:
    // Emitted on the monitor thread for each bound program that started (true) or stopped.
    // Connect a thread-safe handler directly, or a GUI-thread slot (queued by default).
    void processChanged(const QString& index, bool running);
    // Emitted on the monitor thread when the current monitor has stopped polling.
    void pollingEnded();

private:
    QThread* monitorThread = nullptr;
    ProcessMoniter* monitor = nullptr;
    QString documentPath;
    int pollInterval;
};
