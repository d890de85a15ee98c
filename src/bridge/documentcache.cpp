/*
 * Holds document texts by path. open reads a file into the cache only on its first request. store
 * replaces the text and adds the path to the modified list the first time it changes.
 * flushDocuments writes the modified paths back to disk in that order and clears the list only
 * after every write succeeds.
 */
#include "documentcache.h"

#include "log/cef_log.h"
#include "platform/textfile.h"

#include <QCoreApplication>
#include <QThread>

bool DocumentCache::open(const QString& path)
{
    if (documentCache.contains(path))
        return true;
    const std::optional<QString> text = platform::readTextFile(path);
    if (!text)
        return false;
    documentCache.insert(path, *text);
    return true;
}

void DocumentCache::store(const QString& path, const QString& text)
{
    documentCache.insert(path, text);
    if (!modifiedDocuments.contains(path))
        modifiedDocuments.append(path);
}

bool DocumentCache::flushDocuments()
{
    Q_ASSERT(!QCoreApplication::instance()
             || QThread::currentThread() == QCoreApplication::instance()->thread());
    // An empty cache cannot have modified entries, since store always inserts the text too. So it
    // returns at once.
    if (documentCache.isEmpty())
        return true;
    for (const QString& path : qAsConst(modifiedDocuments)) {
        // The old document stays in place until the new one is complete on disk.
        if (!platform::writeTextFileAtomically(path, documentCache.value(path))) {
            CEF_LOG_INFO(QStringLiteral("flushDocuments stopped: cannot write %1").arg(path));
            return false;
        }
    }
    modifiedDocuments.clear();
    return true;
}
