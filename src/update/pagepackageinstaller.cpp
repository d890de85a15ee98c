/*
 * Installs a staged page package into the application's view folder as a chain of steps run from
 * timers and dialog answers. install collects the staged files and their targets,
 * checkNextDestination checks that each existing target can be replaced, backUpAndMakeFolders
 * backs up replaced XML documents and creates folders, and copyNextFile copies. A step whose try
 * fails hands the rest of the chain to retryLater, which re-enters the same step with next
 * advanced. The steps share copies, newFolders and next; a set finished_ marks a running
 * installation. Every path ends in end, through succeed or fail, and both of these drop the
 * staging folder.
 */
#include "update/pagepackageinstaller.h"

#include "log/cef_log.h"
#include "platform/errorbox.h"
#include "platform/filecopy.h"
#include "update/updatestaging.h"
#include "userfiles/userfilerule.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QFileInfo>
#include <QQueue>
#include <QTimer>

PagePackageInstaller::Folders PagePackageInstaller::defaultFolders()
{
    // backups lies inside updatesRoot, so once a backup exists the rmdir in clearPageStaging
    // leaves updatesRoot in place.
    const QString appDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    return Folders{kindFolder(QStringLiteral("html")) + QStringLiteral("ready"),
                   appDir + QStringLiteral("view"), updatesRoot() + QStringLiteral("backup"),
                   updatesRoot()};
}

void PagePackageInstaller::askUser(const QString& destination,
                                   std::function<void(bool retry)> answer)
{
    platform::askRetryCancelLater(
        QCoreApplication::translate("PagePackageInstaller", "Update error!"),
        QCoreApplication::translate("PagePackageInstaller",
                                    "Failed to update velk :(\n%1 is not accessible.")
            .arg(QDir::toNativeSeparators(destination)),
        std::move(answer));
}

bool PagePackageInstaller::isProfileDocument(const QString& path)
{
    // Case-insensitive, so "Profile.XML" counts as a profile document too.
    return path.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive);
}

namespace {
// A plain counter, not atomic; the destructor and end each decrement it once, guarded by
// finished_.
int installsRunning = 0;  // GUI thread only
} // namespace

PagePackageInstaller::PagePackageInstaller(Folders folders, AskRetry askRetry, Pause pause,
                                           QObject* parent)
    : QObject(parent), folders(std::move(folders)), askRetry(std::move(askRetry)),
      pause(std::move(pause))
{
    if (!this->pause) {
        // The timer takes the installer as its context, so a pause still pending when the
        // installer is destroyed never runs its step.
        this->pause = [this](int milliseconds, std::function<void()> next) {
            QTimer::singleShot(milliseconds, this, std::move(next));
        };
    }
}

PagePackageInstaller::~PagePackageInstaller()
{
    // finished_ is still set only when end never ran, so the count is released here exactly once.
    if (finished_) {
        CEF_LOG_INFO("Update Error: a page package installation was stopped before its end");
        --installsRunning;
    }
}

bool PagePackageInstaller::isInstalling()
{
    return installsRunning > 0;
}

void PagePackageInstaller::install(Finished finished)
{
    if (!finished)
        finished = [](bool) {};
    if (finished_ || installsRunning > 0) {
        CEF_LOG_INFO("Update Error: a page package installation is already running, the second "
                     "one is refused");
        // The refusal is recorded as CannotWrite on the view folder, and neither finished_ nor the
        // counter changes.
        why = {UpdateFailure::Reason::CannotWrite, QDir::toNativeSeparators(folders.view),
               QString()};
        finished(false);
        return;
    }
    finished_ = std::move(finished);
    ++installsRunning;
    // Nothing staged: nothing to copy.
    if (!QFileInfo(folders.source).isDir()) {
        // end also decrements installsRunning, which was just raised.
        end(true);
        return;
    }
    newFolders.clear();
    copies.clear();
    // collect has already called fail, which ran end(false).
    if (!collect(newFolders, copies))
        return;
    next = 0;
    checkNextDestination();
}

// A file in use stops everything before the first change. Files that need no wait are done
// in one loop; a file that does is taken up again once its tries have ended.
void PagePackageInstaller::checkNextDestination()
{
    for (; next < copies.size(); ++next) {
        const QString destination = copies.at(next).destination;
        const Attempt replaceable = [destination] {
            return !QFileInfo(destination).isFile() || platform::canBeReplaced(destination);
        };
        if (replaceable())
            continue;
        // failedTries starts at 1 because the check just made counts as the first failed try of
        // the round.
        retryLater(replaceable, destination, 1, [this, destination](bool ready) {
            if (!ready) {
                fail({UpdateFailure::Reason::FileLocked, QDir::toNativeSeparators(destination),
                      QString()},
                     QStringLiteral("'%1' is in use").arg(destination));
                return;
            }
            // Resumes the loop after the file that became replaceable; the files before it are not
            // checked again.
            ++next;
            checkNextDestination();
        });
        return;
    }
    backUpAndMakeFolders();
}

void PagePackageInstaller::backUpAndMakeFolders()
{
    // Backups come before any folder or file is created, so a failed backup leaves the view folder
    // as it was.
    if (!backUpProfiles(copies))
        return;
    for (const QString& folder : qAsConst(newFolders)) {
        if (!QDir().mkpath(folder)) {
            fail(QStringLiteral("cannot create '%1'").arg(folder));
            return;
        }
    }
    next = 0;
    // The copies restart at the first file, since next was last used by the checking step.
    copyNextFile();
}

void PagePackageInstaller::copyNextFile()
{
    for (; next < copies.size(); ++next) {
        const Copy copy = copies.at(next);
        const Attempt copied = [copy] {
            return platform::copyFileReplacing(copy.source, copy.destination)
                   == platform::CopyResult::Copied;
        };
        if (copied())
            continue;
        retryLater(copied, copy.destination, 1, [this, copy](bool done) {
            if (!done) {
                fail(QStringLiteral("'%1' was not replaced").arg(copy.destination));
                return;
            }
            ++next;
            copyNextFile();
        });
        return;
    }
    succeed();
}

void PagePackageInstaller::succeed()
{
    clearPageStaging();
    CEF_LOG_INFO(QStringLiteral("Update Info: page package installed, %1 files").arg(copies.size()));
    end(true);
}

// The callback may delete the installer: nothing of it is touched afterwards.
void PagePackageInstaller::end(bool installed)
{
    // The callback is taken out and finished_ cleared first, so the destructor sees the
    // installation as ended even if the callback deletes the installer. A new install() started
    // from inside the callback is also accepted, because the counter is already back down.
    const Finished done = std::move(finished_);
    finished_ = nullptr;
    --installsRunning;
    done(installed);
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
        // The source root itself is never added, so newFolders holds only sub-folders, each one
        // after its parent.
        if (folder != folders.source)
            newFolders.append(folders.view + QLatin1Char('/') + relativeFolder);
        const QDir dir(folder);
        if (!dir.isReadable()) {
            fail(QStringLiteral("cannot list '%1'").arg(folder));
            return false;
        }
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
    // Files whose target is empty are dropped here, so no later step, including the backup, sees
    // them.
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
    // The rule works on paths as seen from the application directory, hence the "view/" prefix.
    const QString target = UserFileRule::targetOf(viewPrefix + document, userHasIt, incomingHasDefault);
    if (!target.startsWith(viewPrefix))
        return QString();
    // For example a rule result of "view/xml/a.xml" becomes view + "/xml/a.xml".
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
        // Only XML documents that already exist at their target are backed up; new files have
        // nothing to keep.
        if (!isProfileDocument(copy.destination) || !QFileInfo(copy.destination).isFile())
            continue;
        const QString backup = target + QLatin1Char('/') + view.relativeFilePath(copy.destination);
        if (!QDir().mkpath(QFileInfo(backup).absolutePath())
            || platform::copyFileReplacing(copy.destination, backup) != platform::CopyResult::Copied) {
            fail(QStringLiteral("cannot back up '%1' to '%2'").arg(copy.destination, backup));
            return false;
        }
        // Set only after a successful copy, so it stays empty when nothing needed backing up.
        backupPath = target;
    }
    if (!backupPath.isEmpty())
        CEF_LOG_INFO(QStringLiteral("Update Info: replaced profile documents kept in '%1'")
                         .arg(backupPath));
    return true;
}

// Every failed try is followed by a pause; after the 30th of a round the user is asked, and
// Retry starts a new round at once. A file is replaced by writing a new file beside it and
// renaming that over it, so the check before any change asks exactly that
// (platform::canBeReplaced): its folder takes a new file and a rename, and the system does not
// protect the file itself; its own mode does not matter.
void PagePackageInstaller::retryLater(const Attempt& attempt, const QString& destination,
                                      int failedTries, const std::function<void(bool)>& then)
{
    pause(pauseMs, [this, attempt, destination, failedTries, then] {
        // Tracing from failedTries 1, each pause is followed by a try until the 30th has failed;
        // the call with 30 then pauses once more and asks instead.
        if (failedTries < triesPerRound) {
            if (attempt())
                then(true);
            else
                retryLater(attempt, destination, failedTries + 1, then);
            return;
        }
        CEF_LOG_INFO(QStringLiteral("Update Error: '%1' is not accessible").arg(destination));
        // The question can outlive the installer; the guard keeps an answer after its deletion
        // from touching it.
        QPointer<PagePackageInstaller> self(this);
        askRetry(destination, [self, attempt, destination, then](bool retry) {
            if (!self)
                return;
            // Retry tries at once, and a failure there restarts the count at 1, so one round is
            // again 30 tries.
            if (!retry)
                then(false);
            else if (attempt())
                then(true);
            else
                self->retryLater(attempt, destination, 1, then);
        });
    });
}

void PagePackageInstaller::fail(const UpdateFailure& failure, const QString& reason)
{
    why = failure;
    CEF_LOG_INFO(QStringLiteral("Update Error: page package not installed: %1").arg(reason));
    clearPageStaging();
    end(false);
}

void PagePackageInstaller::fail(const QString& reason)
{
    // A view folder without even one free byte turns the failure into DiskFull; the reason text
    // doubles as the failure's detail.
    fail({lacksSpace(folders.view, 1) ? UpdateFailure::Reason::DiskFull
                                      : UpdateFailure::Reason::CannotWrite,
          reason, QString()},
         reason);
}

void PagePackageInstaller::clearPageStaging()
{
    // Failure drops the staging folder as well, so the same package cannot be installed again
    // without unpacking it anew.
    deleteFolder(folders.source);
    QDir().rmdir(folders.updatesRoot);  // only when it is empty
}
