#pragma once
// One run of the crash test program from an application directory of its own: a copy of the
// program, optionally a stand-in "CrashReporter" beside it that records its arguments.

#include <QProcess>
#include <QString>
#include <QStringList>

class CrashTargetRun {
public:
    // Creates `applicationDir` with a copy of the crash test program in it.
    explicit CrashTargetRun(const QString& applicationDir);

    // A shell script named CrashReporter that writes its argument count and then each
    // argument, one a line, to `recordPath` (renamed into place when complete).
    bool addStandInReporter(const QString& recordPath);

    // Runs the program with `mode` from `workingDir` until it ends. In mode "wait" the run
    // sends SIGSEGV once the program is ready. False when the program did not end.
    bool run(const QString& mode, const QString& workingDir);

    QString applicationDir() const { return m_applicationDir; }
    QProcess::ExitStatus exitStatus() const { return m_exitStatus; }
    int exitCode() const { return m_exitCode; }
    QString output() const { return m_output; }
    QString errors() const { return m_errors; }
    QStringList dumps() const;

private:
    bool sendSignalWhenReady(QProcess& process);

    QString m_applicationDir;
    QProcess::ExitStatus m_exitStatus = QProcess::NormalExit;
    int m_exitCode = -1;
    QString m_output;
    QString m_errors;
};
