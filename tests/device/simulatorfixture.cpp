/*
 * Builds a private copy of the simulated libdc.so in a temporary folder and runs devsim-ctl
 * against the devsim-state folder beside it. The constructor's copy has to succeed for isReady().
 * ctl() adds --state with that folder to each command line.
 */
#include "simulatorfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>

SimulatorFixture::SimulatorFixture()
{
    // The state folder must be the one beside this copy, not one from the environment.
    qunsetenv("DEVSIM_STATE");
    // Ready only if the temporary folder exists, lib/ was created and the copy succeeded.
    ready = dir.isValid() && QDir().mkpath(dir.filePath(QStringLiteral("lib")))
            && QFile::copy(QStringLiteral(ZQA_APP_DIR "/libdc.so"), libraryPath());
}

QString SimulatorFixture::libraryPath() const
{
    return dir.filePath(QStringLiteral("lib/libdc.so"));
}

QString SimulatorFixture::stateDir() const
{
    return dir.filePath(QStringLiteral("lib/devsim-state"));
}

bool SimulatorFixture::ctl(const QStringList& arguments, QString* output) const
{
    QProcess process;
    process.start(QStringLiteral(ZQA_APP_DIR "/devsim-ctl"),
                  QStringList{QStringLiteral("--state"), stateDir()} + arguments);
    // A run still going after 30 seconds counts as failed and leaves output unset. Otherwise the
    // result is true only for a normal exit with code 0.
    if (!process.waitForFinished(30000))
        return false;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
