#include "documenthistory.h"

#include "documents/checkedwrite.h"
#include "log/cef_log.h"
#include "platform/filelink.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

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

// The last write of a file by the program: the file as it was then, and when.
struct Written {
    QDateTime modified;
    qint64 size = 0;
    QElapsedTimer since;
};

QHash<QString, Written>& written()
{
    static QHash<QString, Written> files;
    return files;
}

QMultiHash<QString, int>& pinned()
{
    static QMultiHash<QString, int> files; // version file -> one entry per pin
    return files;
}

} // namespace

DocumentHistory::Pin::Pin(const QString& documentPath, const QString& name)
    : file_(versionPath(documentPath, name))
{
    pinned().insert(file_, 0);
}

DocumentHistory::Pin::~Pin()
{
    auto pin = pinned().find(file_);
    if (pin != pinned().end())
        pinned().erase(pin);
}

namespace {
int burstMs = DocumentHistory::kBurstMs;
} // namespace

void DocumentHistory::setBurstMs(int milliseconds)
{
    burstMs = milliseconds;
}

void DocumentHistory::noteWritten(const QString& documentPath)
{
    const QString file = CheckedWrite::realFile(documentPath);
    const QFileInfo info(file);
    Written& record = written()[file];
    record.modified = info.lastModified();
    record.size = info.size();
    record.since.start();
}

bool DocumentHistory::writtenMomentsAgo(const QString& path)
{
    const auto record = written().constFind(path);
    if (record == written().cend() || !record->since.isValid()
        || record->since.elapsed() >= burstMs)
        return false;
    const QFileInfo info(path);
    return info.lastModified() == record->modified && info.size() == record->size;
}

bool DocumentHistory::sameBytes(const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    if (a.size() != b.size() || !a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    // Small pieces: versions of one document mostly differ early, and a difference ends it.
    constexpr qint64 kChunk = 64 << 10;
    while (!a.atEnd()) {
        const QByteArray x = a.read(kChunk);
        if (x.isEmpty() || x != b.read(kChunk))
            return false;
    }
    return b.atEnd();
}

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

std::optional<QString> DocumentHistory::keep(const QString& documentPath, Coalesce coalesce,
                                             platform::FileOutcome* failure)
{
    // A link's version is a copy of the bytes it leads to, never a second link to the link.
    const QString file = CheckedWrite::realFile(documentPath);
    if (!QFileInfo(file).isFile())
        return QString();
    const QString folder = folderOf(documentPath);
    if (!QDir().mkpath(folder)) {
        CEF_LOG_INFO(QStringLiteral("cannot create the history folder %1").arg(folder));
        if (failure)
            *failure = {platform::FileFailure::Other,
                        QStringLiteral("the history folder cannot be made")};
        return std::nullopt;
    }
    const QStringList saved = names(folder, false);
    const QString newest = saved.isEmpty() ? QString() : folder + QLatin1Char('/') + saved.last();
    if (!newest.isEmpty() && (platform::isSameFile(newest, file) || sameBytes(newest, file)))
        return saved.last();
    if (coalesce == Coalesce::Bursts && writtenMomentsAgo(file))
        return saved.isEmpty() ? QString() : saved.last();
    const QString name = newName(folder, QString());
    const QString target = folder + QLatin1Char('/') + name;
    if (platform::linkFile(file, target))
        return name;
    // Where the file system cannot link: a copy, through the checked write.
    QFile source(file);
    platform::FileOutcome copied{platform::FileFailure::Other, QStringLiteral("cannot be read")};
    if (source.open(QIODevice::ReadOnly))
        copied = CheckedWrite::replace(target, source.readAll());
    if (!copied.ok()) {
        CEF_LOG_INFO(QStringLiteral("cannot keep %1 in its history").arg(documentPath));
        if (failure)
            *failure = copied;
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
    if (!CheckedWrite::replace(folder + QLatin1Char('/') + name, text).ok())
        return std::nullopt;
    return name;
}

bool DocumentHistory::prune(const QString& documentPath, int kept)
{
    const QString folder = folderOf(documentPath);
    bool removed = false;
    for (bool unsaved : {false, true}) {
        const QStringList found = names(folder, unsaved);
        for (int i = 0; i < found.size() - kept; ++i) {
            const QString file = folder + QLatin1Char('/') + found.at(i);
            if (!pinned().contains(file) && QFile::remove(file))
                removed = true;
        }
    }
    return removed;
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
