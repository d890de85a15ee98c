/*
 * Holds each document's text in UTF-8 by path, with a revision from one counter shared by all
 * entries, and lists the paths with unsaved edits in order of first change. Reads go through
 * readDocument; every edit funnels into replace, which bumps the revision and marks the path.
 * flushDocuments and flushDocument pass marked texts to write, which keeps the file on disk in the
 * history first, then replaces it through CheckedWrite and reports the outcome to the notices.
 * writeOut adds a fallback for exit: texts that could not be written are kept aside as unsaved
 * versions.
 */
#include "documentcache.h"

#include "documents/checkedwrite.h"
#include "documents/documenthistory.h"
#include "documents/utf8text.h"
#include "log/cef_log.h"
#include "platform/textfile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace {

// utf8 returns a reference, so the answer for an uncached path must be an object that outlives
// every caller.
const std::string kNoText;

} // namespace

std::optional<std::string> DocumentCache::readDocument(const QString& path)
{
    std::optional<std::string> text = platform::readFileBytes(path);
    if (!text)
        return std::nullopt;
    if (utf8text::isPlain(*text)) {
        // The text file reader decodes, then drops every carriage return; in well-formed UTF-8
        // a carriage return byte is always the character, so dropping the bytes is the same.
        text->erase(std::remove(text->begin(), text->end(), '\r'), text->end());
    } else {
        // What is no UTF-8, and byte order marks, are read as the text file reader reads them.
        const std::optional<QString> decoded = platform::readTextFile(path);
        if (!decoded)
            return std::nullopt;
        // QString::toStdString gives UTF-8, so both branches leave the cache in the same form.
        text = decoded->toStdString();
    }
    return text;
}

bool DocumentCache::open(const QString& path)
{
    // A cached path is not read again even if the file changed on disk; reload is the way to do
    // that.
    if (documentCache.contains(path))
        return true;
    std::optional<std::string> text = readDocument(path);
    if (!text)
        return false;
    // The counter is incremented before use: with lastRevision_ at 5 this entry gets 6, so no
    // entry ever gets 0.
    documentCache[path] = Entry{std::move(*text), ++lastRevision_};
    return true;
}

bool DocumentCache::reload(const QString& path)
{
    std::optional<std::string> text = readDocument(path);
    if (!text)
        return false;
    documentCache[path] = Entry{std::move(*text), ++lastRevision_};
    // The text now matches the disk, so the path no longer waits for a write.
    modifiedDocuments.removeAll(path);
    return true;
}

void DocumentCache::forgetUnmodified()
{
    // erase returns the following entry, so the iterator is advanced only when the entry is kept.
    for (auto entry = documentCache.begin(); entry != documentCache.end();) {
        if (modifiedDocuments.contains(entry.key()))
            ++entry;
        else
            entry = documentCache.erase(entry);
    }
}

QString DocumentCache::text(const QString& path) const
{
    return utf8text::decode(utf8(path));
}

const std::string& DocumentCache::utf8(const QString& path) const
{
    const auto entry = documentCache.constFind(path);
    return entry == documentCache.cend() ? kNoText : entry->text;
}

quint64 DocumentCache::revision(const QString& path) const
{
    const auto entry = documentCache.constFind(path);
    // 0 works as "not cached" because every real revision is at least 1.
    return entry == documentCache.cend() ? 0 : entry->revision;
}

void DocumentCache::store(const QString& path, const QString& text)
{
    replace(path, text.toStdString());
}

void DocumentCache::storeUtf8(const QString& path, std::string text)
{
    replace(path, utf8text::viaQString(std::move(text)));
}

void DocumentCache::copy(const QString& source, const QString& target)
{
    // replace takes its text by value, so source's text is copied before target's entry is
    // touched, even when both paths are the same. An uncached source gives target an empty text,
    // still marked modified.
    replace(target, utf8(source));
}

void DocumentCache::replace(const QString& path, std::string utf8)
{
    Entry& entry = documentCache[path]; // QMap::insert would copy the text
    entry.text = std::move(utf8);
    entry.revision = ++lastRevision_;
    if (!modifiedDocuments.contains(path))
        modifiedDocuments.append(path);
}

bool DocumentCache::flushDocuments()
{
    Q_ASSERT(!QCoreApplication::instance()
             || QThread::currentThread() == QCoreApplication::instance()->thread());
    if (documentCache.isEmpty())
        return true;
    // A copy, because flushDocument removes written paths from modifiedDocuments while this loop
    // runs.
    const QList<QString> pending = modifiedDocuments;
    for (const QString& path : pending)
        flushDocument(path);
    return modifiedDocuments.isEmpty();
}

QStringList DocumentCache::writeOut(QStringList* unkept)
{
    QStringList kept;
    if (flushDocuments())
        return kept;
    // Only the documents that stayed unwritten are left in the list; they stay marked modified.
    for (const QString& path : qAsConst(modifiedDocuments)) {
        const std::string& text = utf8(path);
        const std::optional<QString> version = DocumentHistory::keepUnsaved(
            path, QByteArray::fromRawData(text.data(), int(text.size())));
        CEF_LOG_INFO(version ? QStringLiteral("%1 could not be written at exit; its text is kept as "
                                              "%2 in %3")
                                   .arg(path, *version, DocumentHistory::folderOf(path))
                             : QStringLiteral("%1 could not be written at exit, nor kept aside")
                                   .arg(path));
        if (version) {
            kept.append(QFileInfo(path).fileName());
            noteHistoryChanged(path);
        } else if (unkept) {
            unkept->append(QFileInfo(path).fileName());
        }
    }
    return kept;
}

bool DocumentCache::flushDocument(const QString& path)
{
    if (!modifiedDocuments.contains(path))
        return true;
    const std::string& text = utf8(path);
    // Bursts lets a quick run of saves of this document share one kept version instead of one per
    // save.
    if (!write(path, QByteArray::fromRawData(text.data(), int(text.size())),
               DocumentHistory::Coalesce::Bursts))
        return false;
    modifiedDocuments.removeAll(path);
    return true;
}

std::optional<QString> DocumentCache::restore(const QString& path, const QByteArray& bytes)
{
    // Never keeps the file being replaced even when a save wrote it a moment ago, so the restore
    // itself can be undone. reload also drops the modified mark.
    std::optional<QString> kept = write(path, bytes, DocumentHistory::Coalesce::Never);
    if (kept && !reload(path))
        CEF_LOG_INFO(QStringLiteral("%1 restored but cannot be read again").arg(path));
    return kept;
}

void DocumentCache::noteHistoryChanged(const QString& path)
{
    if (notices_.historyChanged)
        notices_.historyChanged(path);
}

std::optional<QString> DocumentCache::write(const QString& path, const QByteArray& bytes,
                                            DocumentHistory::Coalesce coalesce)
{
    // The version on disk gets its name in the history before anything replaces it.
    std::optional<QString> kept = QString();
    // An empty name, not nullopt: with the history off a successful write still returns a value.
    if (keepsHistory_) {
        platform::FileOutcome failure;
        kept = DocumentHistory::keep(path, coalesce, &failure);
        // The document is not replaced when its current version cannot be kept first.
        if (!kept) {
            CEF_LOG_INFO(QStringLiteral("%1 not written: its old version cannot be kept (%2)")
                             .arg(path, failure.error));
            reportWrite(path, failure);
            return std::nullopt;
        }
    }
    // The old document stays in place until the new one is complete on disk.
    const platform::FileOutcome outcome = CheckedWrite::replace(path, bytes);
    if (!outcome.ok()) {
        reportWrite(path, outcome);
        return std::nullopt;
    }
    if (keepsHistory_) {
        // noteWritten records the file's stamp so the next Bursts write within the burst time
        // skips keeping a version.
        DocumentHistory::noteWritten(path);
        DocumentHistory::prune(path);
        noteHistoryChanged(path);
    }
    reportWrite(path, outcome);
    return kept;
}

void DocumentCache::reportWrite(const QString& path, const platform::FileOutcome& outcome)
{
    if (!outcome.ok()) {
        failed_.insert(path);
        if (notices_.writeFailed)
            notices_.writeFailed(path, outcome);
    } else if (failed_.remove(path) && notices_.writeSucceeded) {
        notices_.writeSucceeded(path);
    }
}

QMap<QString, QString> DocumentCache::documents() const
{
    QMap<QString, QString> texts;
    for (auto entry = documentCache.cbegin(); entry != documentCache.cend(); ++entry)
        texts.insert(entry.key(), utf8text::decode(entry->text));
    return texts;
}
