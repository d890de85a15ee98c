#include "documents/checkedwrite.h"

#include "log/cef_log.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

platform::FileOutcome CheckedWrite::replace(const QString& path, const QByteArray& bytes)
{
    const QString target = realFile(path);
    // What a killed write of another process left beside the file is looked for once per file
    // and process: after that, every write of it here is this process's own and cleans up after
    // itself (a folder listing per save was a tenth of a 1 MB write-out).
    static QMutex lock;
    static QSet<QString> cleaned;
    bool first = false;
    {
        QMutexLocker locked(&lock);
        first = !cleaned.contains(target);
        if (first)
            cleaned.insert(target);
    }
    if (first)
        removeLeftoversOf(target);
    const platform::FileOutcome outcome = platform::replaceFile(target, bytes);
    if (!outcome.ok())
        CEF_LOG_INFO(QStringLiteral("cannot write %1: %2 (%3)")
                         .arg(target, outcome.error, reasonName(outcome.failure)));
    return outcome;
}

QString CheckedWrite::realFile(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isSymbolicLink())
        return path;
    // A link that leads nowhere yet is written where it leads.
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.symLinkTarget() : canonical;
}

QString CheckedWrite::reasonName(platform::FileFailure failure)
{
    switch (failure) {
    case platform::FileFailure::None:
        return QString();
    case platform::FileFailure::NoSpace:
        return QStringLiteral("noSpace");
    case platform::FileFailure::IoError:
        return QStringLiteral("ioError");
    case platform::FileFailure::ReadOnly:
        return QStringLiteral("readOnly");
    case platform::FileFailure::Denied:
        return QStringLiteral("denied");
    case platform::FileFailure::Other:
        break;
    }
    return QStringLiteral("other");
}

void CheckedWrite::removeLeftoversOf(const QString& path)
{
    // Only the temporary files of this very file: the folder may be any folder of the user's.
    const QFileInfo file(path);
    const QString own = ownMarker();
    const QDir folder = file.dir();
    const QStringList found =
        folder.entryList({QLatin1Char('.') + file.fileName() + QStringLiteral(".*.new")},
                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : found) {
        if (platform::isTemporaryName(name) && !name.contains(own)
            && QFile::remove(folder.filePath(name)))
            CEF_LOG_INFO(QStringLiteral("removed %1, left by a write that did not finish")
                             .arg(folder.filePath(name)));
    }
}

QString CheckedWrite::ownMarker()
{
    return QLatin1Char('.') + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-');
}

int CheckedWrite::removeLeftovers(const QString& folder, bool recursive)
{
    // Names of this process's own writes carry its id; those may be under way right now.
    const QString own = ownMarker();
    int removed = 0;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System,
                       recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString name = files.fileName();
        if (!platform::isTemporaryName(name) || name.contains(own))
            continue;
        if (QFile::remove(path)) {
            ++removed;
            CEF_LOG_INFO(QStringLiteral("removed %1, left by a write that did not finish").arg(path));
        }
    }
    return removed;
}
