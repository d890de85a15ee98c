#pragma once
// The store's news about the user's files, sent to the page as events: a failed write (with its
// reason, so the page can say what happened and offer Retry), the first write that succeeds
// after one failed (so the page clears its message), and a change of a document's history.
// Files are named as the page names them, relative to the application directory
// ("view/xml/configuration.xml", "Resources/profiles/conf.xml").

#include "documents/documentcache.h"
#include "platform/durablefile.h"

#include <QString>

class DocumentNotices {
public:
    // The notices a document cache sends.
    static DocumentCache::Notices forCache();

    // After a write of a file outside the cache (the client configuration): a failure, or a
    // success that follows a failure of the same file, reaches the page.
    static void fileWritten(const QString& path, const platform::FileOutcome& outcome);

    static void writeFailed(const QString& path, const platform::FileOutcome& outcome);
    static void writeSucceeded(const QString& path);
    static void historyChanged(const QString& path);

    // The path as the page names it.
    static QString pagePath(const QString& path);
    // The JSON text of documentWriteFailed.
    static QString failureText(const QString& path, const platform::FileOutcome& outcome);
};
