/*
 * Turns the store's write outcomes and history changes into page events sent through the client
 * handler, each naming its file relative to the application directory. fileWritten keeps a
 * process-wide set of files whose last write failed, so that only a failure, or the first success
 * after one, reaches the page. forCache hands a cache these same notices as plain function
 * pointers.
 */
#include "shell/documentnotices.h"

#include "browser/clienthandler.h"
#include "documents/checkedwrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

// Without a client handler instance the event is dropped, not queued.
void send(const char* name, const QString& argument)
{
    if (auto handler = ClientHandler::instance())
        handler->documentEvent(QLatin1String(name), argument);
}

// A function-local static, created on first use and shared by every caller.
QSet<QString>& failedFiles()
{
    static QSet<QString> files;
    return files;
}

} // namespace

DocumentCache::Notices DocumentNotices::forCache()
{
    DocumentCache::Notices notices;
    notices.historyChanged = &DocumentNotices::historyChanged;
    notices.writeFailed = &DocumentNotices::writeFailed;
    notices.writeSucceeded = &DocumentNotices::writeSucceeded;
    return notices;
}

void DocumentNotices::fileWritten(const QString& path, const platform::FileOutcome& outcome)
{
    if (!outcome.ok()) {
        failedFiles().insert(path);
        writeFailed(path, outcome);
    } else if (failedFiles().remove(path)) {
        writeSucceeded(path);
    }
}

void DocumentNotices::writeFailed(const QString& path, const platform::FileOutcome& outcome)
{
    send("documentWriteFailed", failureText(path, outcome));
}

void DocumentNotices::writeSucceeded(const QString& path)
{
    send("documentWriteSucceeded", pagePath(path));
}

void DocumentNotices::historyChanged(const QString& path)
{
    send("profileHistoryChanged", pagePath(path));
}

QString DocumentNotices::pagePath(const QString& path)
{
    // For example, /opt/app/view/./xml/configuration.xml with application directory /opt/app
    // becomes "view/xml/configuration.xml".
    return QDir(QCoreApplication::applicationDirPath()).relativeFilePath(QDir::cleanPath(path));
}

QString DocumentNotices::failureText(const QString& path, const platform::FileOutcome& outcome)
{
    const QJsonObject failure{{"filePath", pagePath(path)},
                              {"reason", CheckedWrite::reasonName(outcome.failure)},
                              {"error", outcome.error}};
    return QString::fromUtf8(QJsonDocument(failure).toJson(QJsonDocument::Compact));
}
