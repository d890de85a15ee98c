/*
 * Installs the staged client files over the application directory in phases that install runs in
 * order. collect maps each staged file to its target, or sets conf.xml aside for merging. copyAll
 * puts each new content beside its target under the ".update-new" name, creating any missing
 * folders. replaceAll keeps each old file under ".update-old" and renames the new one into place,
 * and a failure in any phase makes rollBack undo the work using the files list and createdFolders.
 * The kept files are removed and the configuration merged only after every rename has worked.
 */
#include "clientinstaller.h"

#include "confmerge.h"

#include "platform/durablefile.h"
#include "platform/filecopy.h"
#include "platform/filelink.h"
#include "userfiles/userfilerule.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString incomingSuffix = QStringLiteral(".update-new");
const QString previousSuffix = QStringLiteral(".update-old");

} // namespace

const QString ClientInstaller::confPath = QStringLiteral("Resources/profiles/conf.xml");

// Defers to UserFileRule, telling it whether the user already has the file and whether the staged
// set also holds that file's default name. The rule's relative answer is made absolute, and an
// empty answer means the file is skipped.
QString ClientInstaller::targetOf(const QString& relative, const QString& applicationDirectory,
                                  const QStringList& stagedRelatives)
{
    const QString path = QDir::cleanPath(relative);
    const bool userHasIt = QFileInfo::exists(applicationDirectory + QLatin1Char('/') + path);
    const bool incomingHasDefault = stagedRelatives.contains(UserFileRule::defaultNameOf(path));
    const QString target = UserFileRule::targetOf(path, userHasIt, incomingHasDefault);
    return target.isEmpty() ? QString() : applicationDirectory + QLatin1Char('/') + target;
}

ClientInstaller::ClientInstaller(const QString& stagedFolder, const QString& applicationDirectory)
    : stagedFolder(QDir(stagedFolder).absolutePath()),
      applicationDirectory(QDir(applicationDirectory).absolutePath())
{
}

bool ClientInstaller::install()
{
    // Each phase runs only when the one before it succeeded. rollBack can undo any partial state,
    // because it decides per file from replaced and hadTarget.
    if (!collect() || !copyAll() || !replaceAll()) {
        rollBack();
        return false;
    }
    // Removing the kept old files and merging the configuration happen only after every
    // replacement has worked.
    removeLeftovers();
    mergeConfiguration();
    return true;
}

void ClientInstaller::mergeConfiguration()
{
    // stagedConf is empty when the package has no conf.xml or the user has none; in the second
    // case collect installed the package's conf.xml as an ordinary file.
    if (stagedConf.isEmpty())
        return;
    // The program is in place; a configuration that cannot be merged stays the user's as it was.
    ConfMerge::mergeFile(stagedConf, applicationDirectory + QLatin1Char('/') + confPath, &mergeFailure);
}

bool ClientInstaller::collect()
{
    const QDir root(stagedFolder);
    if (!root.exists())
        return fail(QStringLiteral("nothing staged in '%1'").arg(stagedFolder));
    QDirIterator it(stagedFolder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    QStringList staged;
    while (it.hasNext())
        staged.append(root.relativeFilePath(it.next()));
    for (const QString& relative : qAsConst(staged)) {
        File file;
        file.staged = root.filePath(relative);
        // When the user already has conf.xml, the staged one is not copied over it but remembered
        // for the merge after installation.
        if (QDir::cleanPath(relative) == confPath
            && QFileInfo::exists(applicationDirectory + QLatin1Char('/') + confPath)) {
            stagedConf = file.staged;
            continue;
        }
        // The full staged list is passed so the rule can see whether the package also brings a
        // file's default.
        file.target = targetOf(relative, applicationDirectory, staged);
        if (file.target.isEmpty())
            continue;
        file.incoming = file.target + incomingSuffix;
        file.previous = file.target + previousSuffix;
        // hadTarget decides later whether the old file is kept aside, whether its permissions are
        // copied, and whether rollBack restores it or deletes the new file.
        file.hadTarget = QFileInfo::exists(file.target);
        files.append(file);
    }
    // Parents before children, so that the same order works for creating folders.
    std::sort(files.begin(), files.end(),
              [](const File& a, const File& b) { return a.target < b.target; });
    return true;
}

bool ClientInstaller::copyAll()
{
    for (const File& file : files) {
        // A folder standing where the file goes would make the rename fail, so it is refused here,
        // before anything has been replaced.
        if (QFileInfo(file.target).isDir())
            return fail(QStringLiteral("a folder is in the place of '%1'").arg(file.target));
        QStringList missing;
        // Walks up from the target's folder and collects every folder that does not exist yet,
        // outermost first. For a target a/b/c/f where only a exists, missing becomes [a/b, a/b/c].
        for (QString folder = QFileInfo(file.target).absolutePath(); !QFileInfo(folder).isDir();
             folder = QFileInfo(folder).absolutePath())
            missing.prepend(folder);
        for (const QString& folder : missing) {
            if (!QDir().mkdir(folder))
                return fail(QStringLiteral("cannot create '%1'").arg(folder));
            createdFolders.prepend(folder);  // deepest first, for removal
        }
        // The copy goes to the incoming name, so the installed file stays untouched until
        // replaceAll renames it.
        if (platform::copyFileReplacing(file.staged, file.incoming) != platform::CopyResult::Copied)
            return fail(QStringLiteral("cannot copy '%1' to '%2'").arg(file.staged, file.incoming));
        // The new file takes the permission bits of the file it replaces before it is renamed into
        // place.
        if (file.hadTarget && !QFile::setPermissions(file.incoming, QFile::permissions(file.target)))
            return fail(QStringLiteral("cannot set the permissions of '%1'").arg(file.incoming));
    }
    return true;
}

bool ClientInstaller::replaceAll()
{
    for (File& file : files) {
        // A kept file left by an earlier run is removed first, so the new link or copy can take
        // that name.
        QFile::remove(file.previous);
        // The old file gets a second name first and the new one takes its place in one rename,
        // so a kill at any moment leaves the program's file old or new, never missing.
        if (file.hadTarget && !platform::linkFile(file.target, file.previous)
            && platform::copyFileReplacing(file.target, file.previous) != platform::CopyResult::Copied)
            return fail(QStringLiteral("cannot keep '%1' aside").arg(file.target));
        // A hard link is tried first and a copy is used when linking fails; then the rename puts
        // the new content in place.
        const platform::FileOutcome moved = platform::renameOver(file.incoming, file.target);
        if (!moved.ok())
            return fail(QStringLiteral("cannot replace '%1': %2").arg(file.target, moved.error));
        // replaced is set only after the rename succeeds, so rollBack knows exactly which targets
        // now hold new content.
        file.replaced = true;
    }
    return true;
}

void ClientInstaller::rollBack()
{
    // For a replaced file, rollBack renames the kept old file back, or deletes the file when the
    // package added it. For a file not replaced, only its kept name is removed. The incoming copy
    // is removed in both cases.
    for (const File& file : files) {
        if (file.replaced) {
            if (!file.hadTarget)
                QFile::remove(file.target);
            else if (!platform::renameOver(file.previous, file.target).ok())
                continue;  // the kept old file stays beside it rather than be lost
        } else {
            QFile::remove(file.previous);  // a second name of the untouched file
        }
        QFile::remove(file.incoming);
    }
    // Folders are removed deepest first. rmdir fails on a folder that still holds files, so such a
    // folder stays.
    for (const QString& folder : createdFolders)
        QDir().rmdir(folder);
}

void ClientInstaller::removeLeftovers()
{
    for (const File& file : files)
        QFile::remove(file.previous);
}

// Stores the reason and returns false, so a phase can end with return fail(...).
bool ClientInstaller::fail(const QString& reason)
{
    failure = reason;
    return false;
}
