/*
 * Installs the process crash handler from Qt-level settings: it resolves the dump folder and
 * reporter to absolute paths, converts them to the file-name encoding, and passes them with a
 * short text of program name and version to the signal layer, logging the outcome either way.
 */
#include "crash/crashhandler.h"

#include "log/cef_log.h"
#include "crash/crashsignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace crash {

bool CrashHandler::install(const QString& dumpFolder, const QString& reporterName)
{
    Q_ASSERT(!QCoreApplication::instance()
             || QThread::currentThread() == QCoreApplication::instance()->thread());
    // A second call changes nothing and returns false.
    if (CrashSignals::isInstalled())
        return false;
    const QString folder = QDir(dumpFolder).absolutePath();
    const QString reporter = reporterPath(reporterName, QCoreApplication::applicationDirPath());
    QString error;
    if (!CrashSignals::install(QFile::encodeName(folder), QFile::encodeName(reporter),
                               annotations(), &error)) {
        CEF_LOG_INFO(QStringLiteral("Crash handler not installed: %1").arg(error));
        return false;
    }
    CEF_LOG_INFO(QStringLiteral("Crash handler installed: dumps in %1, reporter %2").arg(folder, reporter));
    return true;
}

bool CrashHandler::isInstalled()
{
    return CrashSignals::isInstalled();
}

QString CrashHandler::reporterPath(const QString& name, const QString& applicationDir)
{
    if (QDir::isAbsolutePath(name))
        return name;
    // Made absolute now: the program that runs after a crash must not depend on a later
    // change of the working directory.
    const QString path = QDir().exists(name) ? QDir::current().absoluteFilePath(name)
                                             : QDir::cleanPath(applicationDir + "/" + name);
    qDebug("BreakpadQt: setReporter: %s -> %s", name.toLocal8Bit().constData(),
           path.toLocal8Bit().constData());
    return path;
}

// Lines the crash reporter reads back from the dump.
QByteArray CrashHandler::annotations()
{
    QString version = QCoreApplication::applicationVersion();
    // An empty application version or name falls back to a version fixed at build time and to the
    // executable's file name.
    if (version.isEmpty())
        version = QStringLiteral(ZQA_VERSION);
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty())
        program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // E.g. program "app" and version "1.2" give "program=app\nversion=1.2\n".
    return QStringLiteral("program=%1\nversion=%2\n").arg(program, version).toUtf8();
}

} // namespace crash
