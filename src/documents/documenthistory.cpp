#include "documenthistory.h"

#include "documents/checkedwrite.h"
#include "log/cef_log.h"
#include "platform/filelink.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

const QString kUnsavedPrefix = QStringLiteral("unsaved-");
const QString kSuffix = QStringLiteral(".xml");

const QRegularExpression& versionName()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(unsaved-)?(\\d{8}-\\d{6}-\\d{3})\\.xml$"));
    return pattern;
}

// "yyyyMMdd-HHmmss-zzz" read by hand: QDateTime's format parser costs more than a write-out's
// whole history step.
QDateTime timeOf(const QString& stamp)
{
    if (stamp.size() != 19)
        return QDateTime();
    const auto number = [&stamp](int from, int length) { return stamp.midRef(from, length).toInt(); };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const QTime time(number(9, 2), number(11, 2), number(13, 2), number(16, 3));
    return date.isValid() && time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
}

// Whether name is a version's name, "[unsaved-]yyyyMMdd-HHmmss-zzz.xml", and of which kind; by
// hand, as versionName() says, since a folder of versions is read at every write-out.
bool isVersionName(const QString& name, bool* unsaved)
{
    static const QString shape = QStringLiteral("99999999-999999-999.xml");
    *unsaved = name.startsWith(kUnsavedPrefix);
    const int start = *unsaved ? kUnsavedPrefix.size() : 0;
    if (name.size() != start + shape.size())
        return false;
    for (int i = 0; i < shape.size(); ++i) {
        const QChar c = name.at(start + i);
        if (shape.at(i) == QLatin1Char('9') ? !(c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                                            : c != shape.at(i))
            return false;
    }
    return true;
}

// The other way, also by hand (QDateTime::toString builds a locale each time).
QString stampOf(const QDateTime& utc)
{
    const QDate date = utc.date();
    const QTime time = utc.time();
    return QString::asprintf("%04d%02d%02d-%02d%02d%02d-%03d", date.year(), date.month(), date.day(),
                             time.hour(), time.minute(), time.second(), time.msec());
}

struct Listing {
    QStringList saved;   // oldest first (the names sort by time)
    QStringList unsaved; // oldest first
};

// The versions in folder, both kinds, from one read of the folder.
Listing list(const QString& folder)
{
    Listing found;
    QDirIterator entries(folder, QDir::Files);
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        bool unsaved = false;
        if (isVersionName(name, &unsaved))
            (unsaved ? found.unsaved : found.saved).append(name);
    }
    std::sort(found.saved.begin(), found.saved.end());
    std::sort(found.unsaved.begin(), found.unsaved.end());
    return found;
}

// Version names of one kind in folder, oldest first.
QStringList names(const QString& folder, bool unsaved)
{
    Listing found = list(folder);
    return unsaved ? found.unsaved : found.saved;
}

// The last write of a file by the program: the file as it was then, and when.
struct Written {
    platform::FileStamp stamp;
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
    Written& record = written()[file];
    record.stamp = platform::fileStamp(file);
    record.since.start();
}

bool DocumentHistory::writtenMomentsAgo(const QString& path)
{
    const auto record = written().constFind(path);
    if (record == written().cend() || !record->since.isValid()
        || record->since.elapsed() >= burstMs)
        return false;
    return platform::fileStamp(path) == record->stamp;
}

bool DocumentHistory::sameBytes(const QString& first, const QString& second)
{
    // Unbuffered: each read asks for what is compared, no more.
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly | QIODevice::Unbuffered)
        || !b.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || a.size() != b.size())
        return false;
    // Versions of one document mostly differ early, and a difference ends it: a small first
    // piece, then larger ones.
    qint64 chunk = 4 << 10;
    while (!a.atEnd()) {
        const QByteArray x = a.read(chunk);
        if (x.isEmpty() || x != b.read(chunk))
            return false;
        chunk = 64 << 10;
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
    return newName(folder, prefix, names(folder, !prefix.isEmpty()));
}

QString DocumentHistory::newName(const QString& folder, const QString& prefix,
                                 const QStringList& existing)
{
    QDateTime time = QDateTime::currentDateTimeUtc();
    // Names sort by time: a clock set back must not put a new version before an older one.
    if (!existing.isEmpty()) {
        const QDateTime newest = timeOf(existing.last().mid(prefix.size(), 19));
        if (newest.isValid() && time <= newest)
            time = newest.addMSecs(1);
    }
    QString name = prefix + stampOf(time) + kSuffix;
    while (QFileInfo::exists(folder + QLatin1Char('/') + name)) {
        time = time.addMSecs(1);
        name = prefix + stampOf(time) + kSuffix;
    }
    return name;
}

std::optional<QString> DocumentHistory::keep(const QString& documentPath, Coalesce coalesce,
                                             platform::FileOutcome* failure)
{
    // A link's version is a copy of the bytes it leads to, never a second link to the link.
    const QString file = CheckedWrite::realFile(documentPath);
    const platform::FileStamp current = platform::fileStamp(file);
    if (!current.isFile)
        return QString();
    const QString folder = folderOf(documentPath);
    // A folder with versions in it exists: only the first version makes it.
    const QStringList saved = names(folder, false);
    if (saved.isEmpty() && !QDir().mkpath(folder)) {
        CEF_LOG_INFO(QStringLiteral("cannot create the history folder %1").arg(folder));
        if (failure)
            *failure = {platform::FileFailure::Other,
                        QStringLiteral("the history folder cannot be made")};
        return std::nullopt;
    }
    const QString newest = saved.isEmpty() ? QString() : folder + QLatin1Char('/') + saved.last();
    // The cheap answers first: a burst of the program's own saves needs no comparison of bytes.
    if (coalesce == Coalesce::Bursts && writtenMomentsAgo(file))
        return saved.isEmpty() ? QString() : saved.last();
    if (!newest.isEmpty()) {
        const platform::FileStamp previous = platform::fileStamp(newest);
        if (previous.sameFileAs(current)
            || (previous.exists && previous.size == current.size && sameBytes(newest, file)))
            return saved.last();
    }
    const QString name = newName(folder, QString(), saved);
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
    const Listing listing = list(folder);
    for (const QStringList* kind : {&listing.saved, &listing.unsaved}) {
        const QStringList& found = *kind;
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
    const Listing listing = list(folder);
    QStringList all = listing.saved + listing.unsaved;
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
