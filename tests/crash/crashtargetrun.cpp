/*
 * Copies the crash test program into a directory of its own, optionally with a shell script as its
 * reporter, then runs it and keeps its exit state, output and error text for the getters. The
 * program finds its reporter and writes dumps in its own directory, so each run sees only this
 * directory's contents.
 */
#include "crashtargetrun.h"

#include <QDir>
#include <QFile>

#include <csignal>

namespace {

// Limit for starting, for each wait for output and for ending.
constexpr int kRunTimeoutMs = 60000;

} // namespace

CrashTargetRun::CrashTargetRun(const QString& applicationDir)
    : m_applicationDir(applicationDir)
{
    QDir().mkpath(applicationDir);
    QFile::copy(QStringLiteral(CRASH_TARGET), QDir(applicationDir).filePath(QStringLiteral("crashtarget")));
}

bool CrashTargetRun::addStandInReporter(const QString& recordPath)
{
    QFile script(QDir(m_applicationDir).filePath(QStringLiteral("CrashReporter")));
    if (!script.open(QIODevice::WriteOnly))
        return false;
    // Single quotes keep blanks in the record path inside one shell word.
    const QString quotedRecord = QLatin1Char('\'') + recordPath + QLatin1Char('\'');
    // The script writes to <record>.part and then renames it, so a reader never sees a
    // half-written record.
    script.write(QStringLiteral(
        "#!/bin/sh\n"
        "{ echo \"$#\"; for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done; } > %1.part\n"
        "mv %1.part %1\n").arg(quotedRecord).toUtf8());
    script.close();
    // The owner must be able to run the script.
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool CrashTargetRun::run(const QString& mode, const QString& workingDir)
{
    QProcess process;
    process.setWorkingDirectory(workingDir);
    process.start(QDir(m_applicationDir).filePath(QStringLiteral("crashtarget")), {mode});
    if (!process.waitForStarted(kRunTimeoutMs))
        return false;
    if (mode == QLatin1String("wait") && !sendSignalWhenReady(process)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    bool ended = process.waitForFinished(kRunTimeoutMs);
    // Appended, because in mode wait sendSignalWhenReady has already moved the first output into
    // m_output.
    m_output += QString::fromLocal8Bit(process.readAllStandardOutput());
    m_errors = QString::fromLocal8Bit(process.readAllStandardError());
    m_exitStatus = process.exitStatus();
    m_exitCode = process.exitCode();
    return ended;
}

bool CrashTargetRun::sendSignalWhenReady(QProcess& process)
{
    while (!m_output.contains(QLatin1String("ready\n"))) {
        if (!process.waitForReadyRead(kRunTimeoutMs))
            return false;
        m_output += QString::fromLocal8Bit(process.readAllStandardOutput());
    }
    return ::kill(static_cast<pid_t>(process.processId()), SIGSEGV) == 0;
}

QStringList CrashTargetRun::dumps() const
{
    return QDir(m_applicationDir).entryList({QStringLiteral("*.dmp")}, QDir::Files);
}
