#include "documenthistory.h"

#include "log/cef_log.h"
#include "platform/filecopy.h"
#include "platform/filelink.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString kTimeFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");
const QString kUnsavedPrefix = QStringLiteral("unsaved-");
const QString kSuffix = QStringLiteral(".xml");

const QRegularExpression& versionName()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(unsaved-)?(\\d{8}-\\d{6}-\\d{3})\\.xml$"));
    return pattern;
}

QDateTime timeOf(const QString& stamp)
{
    QDateTime time = QDateTime::fromString(stamp, kTimeFormat);
    time.setTimeSpec(Qt::UTC);
    return time;
}

// Version names of one kind in folder, oldest first (the names sort by time).
QStringList names(const QString& folder, bool unsaved)
{
    QStringList found;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        const QRegularExpressionMatch match = versionName().match(name);
        if (match.hasMatch() && (match.capturedLength(1) > 0) == unsaved)
            found.append(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

QString DocumentHistory::folderOf(const QString& documentPath)
{
    const QFileInfo document(documentPath);
    return document.path() + QStringLiteral("/history/") + document.fileName();
}

QString DocumentHistory::versionPath(const QString& documentPath, const QString& name)
{
    if (!versionName().match(name).hasMatch())
        return QString();
    return folderOf(documentPath) + QLatin1Char('/') + name;
}

QString DocumentHistory::newName(const QString& folder, const QString& prefix)
{
    QDateTime time = QDateTime::currentDateTimeUtc();
    // Names sort by time: a clock set back must not put a new version before an older one.
    const QStringList existing = names(folder, !prefix.isEmpty());
    if (!existing.isEmpty()) {
        const QDateTime newest = timeOf(versionName().match(existing.last()).captured(2));
        if (newest.isValid() && time <= newest)
            time = newest.addMSecs(1);
    }
    QString name = prefix + time.toString(kTimeFormat) + kSuffix;
    while (QFileInfo::exists(folder + QLatin1Char('/') + name)) {
        time = time.addMSecs(1);
        name = prefix + time.toString(kTimeFormat) + kSuffix;
    }
    return name;
}

std::optional<QString> DocumentHistory::keep(const QString& documentPath)
{
    if (!QFileInfo(documentPath).isFile())
        return QString();
    const QString folder = folderOf(documentPath);
    if (!QDir().mkpath(folder)) {
        CEF_LOG_INFO(QStringLiteral("cannot create the history folder %1").arg(folder));
        return std::nullopt;
    }
    const QStringList saved = names(folder, false);
    if (!saved.isEmpty()
        && platform::isSameFile(folder + QLatin1Char('/') + saved.last(), documentPath))
        return saved.last();
    const QString name = newName(folder, QString());
    const QString target = folder + QLatin1Char('/') + name;
    if (!platform::linkFile(documentPath, target)
        && platform::copyFileReplacing(documentPath, target) != platform::CopyResult::Copied) {
        CEF_LOG_INFO(QStringLiteral("cannot keep %1 in its history").arg(documentPath));
        return std::nullopt;
    }
    return name;
}

std::optional<QString> DocumentHistory::keepUnsaved(const QString& documentPath,
                                                    const QByteArray& text)
{
    const QString folder = folderOf(documentPath);
    if (!QDir().mkpath(folder))
        return std::nullopt;
    const QString name = newName(folder, kUnsavedPrefix);
    QSaveFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return std::nullopt;
    return name;
}

void DocumentHistory::prune(const QString& documentPath, int kept)
{
    const QString folder = folderOf(documentPath);
    for (bool unsaved : {false, true}) {
        const QStringList found = names(folder, unsaved);
        for (int i = 0; i < found.size() - kept; ++i)
            QFile::remove(folder + QLatin1Char('/') + found.at(i));
    }
}

QList<DocumentHistory::Version> DocumentHistory::versions(const QString& documentPath)
{
    const QString folder = folderOf(documentPath);
    QStringList all = names(folder, false) + names(folder, true);
    QList<Version> found;
    for (const QString& name : qAsConst(all)) {
        const QRegularExpressionMatch match = versionName().match(name);
        found.append(Version{name, timeOf(match.captured(2)),
                             QFileInfo(folder + QLatin1Char('/') + name).size(),
                             match.capturedLength(1) > 0});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Version& a, const Version& b) { return a.time > b.time; });
    return found;
}
