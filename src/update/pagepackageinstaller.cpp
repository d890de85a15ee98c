#include "update/pagepackageinstaller.h"

#include "log/cef_log.h"
#include "platform/errorbox.h"
#include "platform/filecopy.h"
#include "update/updatestaging.h"
#include "userfiles/userfilerule.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QQueue>
#include <QTimer>

PagePackageInstaller::Folders PagePackageInstaller::defaultFolders()
{
    const QString appDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    return Folders{kindFolder(QStringLiteral("html")) + QStringLiteral("ready"),
                   appDir + QStringLiteral("view"), updatesRoot() + QStringLiteral("backup"),
                   updatesRoot()};
}

bool PagePackageInstaller::askUser(const QString& destination)
{
    return platform::askRetryCancel(
        QCoreApplication::translate("PagePackageInstaller", "Update error!"),
        QCoreApplication::translate("PagePackageInstaller",
                                    "Failed to update velk :(\n%1 is not accessible.")
            .arg(QDir::toNativeSeparators(destination)));
}

void PagePackageInstaller::waitTurningEvents(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool PagePackageInstaller::isProfileDocument(const QString& path)
{
    return path.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive);
}

PagePackageInstaller::PagePackageInstaller(Folders folders, AskRetry askRetry, Pause pause)
    : folders(std::move(folders)), askRetry(std::move(askRetry)), pause(std::move(pause))
{
}

bool PagePackageInstaller::install()
{
    // Nothing staged: nothing to copy.
    if (!QFileInfo(folders.source).isDir())
        return true;
    QStringList newFolders;
    QList<Copy> copies;
    if (!collect(newFolders, copies))
        return false;
    // A file in use stops everything before the first change.
    for (const Copy& copy : copies) {
        if (!writableWithRetries(copy.destination))
            return fail({UpdateFailure::Reason::FileLocked,
                         QDir::toNativeSeparators(copy.destination), QString()},
                        QStringLiteral("'%1' is in use").arg(copy.destination));
    }
    if (!backUpProfiles(copies))
        return false;
    for (const QString& folder : newFolders) {
        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("cannot create '%1'").arg(folder));
    }
    for (const Copy& copy : copies) {
        if (!copyWithRetries(copy))
            return fail(QStringLiteral("'%1' was not replaced").arg(copy.destination));
    }
    clearPageStaging();
    CEF_LOG_INFO(QStringLiteral("Update Info: page package installed, %1 files").arg(copies.size()));
    return true;
}

// Walks the staged tree breadth-first: the destination folders in the order found (parents
// first) and every file with its destination.
bool PagePackageInstaller::collect(QStringList& newFolders, QList<Copy>& copies)
{
    const QDir root(folders.source);
    QQueue<QString> queue;
    queue.enqueue(folders.source);
    while (!queue.isEmpty()) {
        const QString folder = queue.dequeue();
        const QString relativeFolder = root.relativeFilePath(folder);
        if (folder != folders.source)
            newFolders.append(folders.view + QLatin1Char('/') + relativeFolder);
        const QDir dir(folder);
        if (!dir.isReadable())
            return fail(QStringLiteral("cannot list '%1'").arg(folder));
        const QFileInfoList entries = dir.entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (entry.isDir())
                queue.enqueue(entry.filePath());
            else
                copies.append({entry.filePath(), root.relativeFilePath(entry.filePath())});
        }
    }
    // Every staged file is known before any target is decided.
    QStringList staged;
    for (const Copy& copy : qAsConst(copies))
        staged.append(copy.destination);
    QList<Copy> installed;
    for (const Copy& copy : qAsConst(copies)) {
        const QString target = targetOf(copy.destination, folders.view, staged);
        if (target.isEmpty())
            CEF_LOG_INFO(QStringLiteral("Update Info: the user's %1 stays as it is").arg(copy.destination));
        else
            installed.append({copy.source, target});
    }
    copies = installed;
    return true;
}

// The page package is the application directory's "view/" folder: the one rule of the user's
// files decides, with the staged file's path below the application directory.
QString PagePackageInstaller::targetOf(const QString& relative, const QString& view,
                                       const QStringList& stagedRelatives)
{
    const QString document = QDir::cleanPath(relative);
    const QString viewPrefix = QStringLiteral("view/");
    const bool userHasIt = QFileInfo::exists(view + QLatin1Char('/') + document);
    const bool incomingHasDefault = stagedRelatives.contains(UserFileRule::defaultNameOf(document));
    const QString target = UserFileRule::targetOf(viewPrefix + document, userHasIt, incomingHasDefault);
    if (!target.startsWith(viewPrefix))
        return QString();
    return view + QLatin1Char('/') + target.mid(viewPrefix.size());
}

bool PagePackageInstaller::backUpProfiles(const QList<Copy>& copies)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = folders.backups + QLatin1Char('/') + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = folders.backups + QLatin1Char('/') + stamp + QLatin1Char('-') + QString::number(n);
    const QDir view(folders.view);
    for (const Copy& copy : copies) {
        if (!isProfileDocument(copy.destination) || !QFileInfo(copy.destination).isFile())
            continue;
        const QString backup = target + QLatin1Char('/') + view.relativeFilePath(copy.destination);
        if (!QDir().mkpath(QFileInfo(backup).absolutePath())
            || platform::copyFileReplacing(copy.destination, backup) != platform::CopyResult::Copied)
            return fail(QStringLiteral("cannot back up '%1' to '%2'").arg(copy.destination, backup));
        backupPath = target;
    }
    if (!backupPath.isEmpty())
        CEF_LOG_INFO(QStringLiteral("Update Info: replaced profile documents kept in '%1'")
                         .arg(backupPath));
    return true;
}

bool PagePackageInstaller::copyWithRetries(const Copy& copy)
{
    for (;;) {
        for (int attempt = 0; attempt < triesPerRound; ++attempt) {
            if (platform::copyFileReplacing(copy.source, copy.destination)
                == platform::CopyResult::Copied)
                return true;
            pause(pauseMs);
        }
        CEF_LOG_INFO(QStringLiteral("Update Error: '%1' is not accessible").arg(copy.destination));
        if (!askRetry(copy.destination))
            return false;
    }
}

// A file is replaced by writing a new file beside it and renaming that over it, so what must
// work is exactly that: its folder takes a new file and a rename, and the system does not
// protect the file itself. Its own mode does not matter (a read-only file is replaced without
// trouble). When the replace cannot work yet, it is tried like a copy, with the same rounds and
// question.
bool PagePackageInstaller::writableWithRetries(const QString& destination)
{
    if (!QFileInfo(destination).isFile())
        return true;
    for (;;) {
        for (int attempt = 0; attempt < triesPerRound; ++attempt) {
            if (platform::canBeReplaced(destination))
                return true;
            pause(pauseMs);
        }
        CEF_LOG_INFO(QStringLiteral("Update Error: '%1' is not accessible").arg(destination));
        if (!askRetry(destination))
            return false;
    }
}

bool PagePackageInstaller::fail(const UpdateFailure& failure, const QString& reason)
{
    const bool result = fail(reason);
    why = failure;
    return result;
}

bool PagePackageInstaller::fail(const QString& reason)
{
    why = {lacksSpace(folders.view, 1) ? UpdateFailure::Reason::DiskFull
                                       : UpdateFailure::Reason::CannotWrite,
           reason, QString()};
    CEF_LOG_INFO(QStringLiteral("Update Error: page package not installed: %1").arg(reason));
    clearPageStaging();
    return false;
}

void PagePackageInstaller::clearPageStaging()
{
    deleteFolder(folders.source);
    QDir().rmdir(folders.updatesRoot);  // only when it is empty
}
