/*
 * Keeps two process-wide flags and hands the staged client package to the updater program.
 * prepareUpdater runs after staging: it copies the staged updater over the installed one, or sets
 * the elevation flag when that copy is denied. launchUpdater runs last and reads that flag to
 * choose which updater to start and whether to elevate it, so prepareUpdater must run first.
 */
#include "update/updaterhandoff.h"

#include "documents/checkedwrite.h"
#include "log/cef_log.h"
#include "platform/detachedstart.h"
#include "platform/executablename.h"
#include "platform/filecopy.h"
#include "update/updatestaging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace UpdaterHandoff {

namespace {

// Set only by setUpdateReady and cleared only by resetFlags.
bool readyFlag = false;
// True only after a denied copy in prepareUpdater; launchUpdater then starts the staged updater
// with elevation.
bool elevationFlag = false;

QString appDir()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

} // namespace

QString updaterName()
{
    return platform::executableFileName(QStringLiteral("Updater"));
}

QString stagedClientFolder()
{
    return kindFolder(QStringLiteral("client")) + QStringLiteral("ready");
}

void setUpdateReady()
{
    readyFlag = true;
}

bool updateReady()
{
    return readyFlag;
}

bool updaterNeedsElevation()
{
    return elevationFlag;
}

void resetFlags()
{
    readyFlag = false;
    elevationFlag = false;
}

bool prepareUpdater()
{
    // Without a ready folder nothing is staged, so the handoff cannot proceed.
    if (!QFileInfo(stagedClientFolder()).isDir())
        return false;
    const QString staged = stagedClientFolder() + QLatin1Char('/') + updaterName();
    // A package without its own updater keeps the installed one, and the handoff still proceeds.
    if (!QFileInfo::exists(staged))
        return true;
    // Packages carry no permission bits: the updater must be runnable wherever it starts from.
    QFile::setPermissions(staged, QFile::permissions(staged) | QFileDevice::ExeOwner
                                      | QFileDevice::ExeUser | QFileDevice::ExeGroup
                                      | QFileDevice::ExeOther);
    const QString installed = appDir() + updaterName();
    CheckedWrite::removeLeftoversOf(installed); // of a copy killed midway
    switch (platform::copyFileReplacing(staged, installed)) {
    case platform::CopyResult::Copied:
        // The handoff proceeds only once the staged copy is gone; if it cannot be removed, the
        // update is abandoned.
        if (QFile::remove(staged))
            return true;
        abandonUpdate(QStringLiteral("cannot remove the staged updater '%1'").arg(staged));
        return false;
    case platform::CopyResult::AccessDenied:
        CEF_LOG_INFO(QStringLiteral("Update Info: '%1' cannot be replaced, the staged updater "
                                    "will be started with elevation")
                         .arg(installed));
        // The staged updater stays in the ready folder, where launchUpdater starts it.
        elevationFlag = true;
        return true;
    case platform::CopyResult::Failed:
        break;
    }
    abandonUpdate(QStringLiteral("cannot copy '%1' to '%2'").arg(staged, installed));
    return false;
}

bool launchUpdater(const QString& applicationDirectory)
{
    // Paths come from the given directory, not appDir(), because the application object may
    // already be gone.
    const QString appDir = QDir(applicationDirectory).absolutePath() + QLatin1Char('/');
    const QString installed = appDir + updaterName();
    const QString staged = appDir + QStringLiteral("tupdates/client/ready");
    const QString program = elevationFlag ? staged + QLatin1Char('/') + updaterName() : installed;
    const QString parameters = QStringLiteral("-update");
    CEF_LOG_INFO(QStringLiteral("Application Info: executing %1 %2").arg(installed, parameters));
    const QString workingDirectory = QDir::toNativeSeparators(QDir(appDir).absolutePath());
    QString error;
    if (platform::startDetached(QDir::toNativeSeparators(program), {parameters},
                                workingDirectory, elevationFlag, &error))
        return true;
    CEF_LOG_INFO(QStringLiteral("Application Error: failed to execute %1, working directory: "
                                "'%2', result: %3")
                     .arg(program, workingDirectory, error));
    deleteFolder(staged);
    return false;
}

} // namespace UpdaterHandoff
