/*
 * Implements the page's document history commands: list, read, keep and restore the saved versions
 * of a page document. Each command first joins filePath onto the application directory and refuses
 * any path outside the page's document folder. It then resolves the named version to a file
 * through DocumentHistory. Restoring pins the version, writes pending cached edits to disk, and
 * has the cache put the version's bytes in place. It answers with the names of the restored
 * version and of the version that keeps the replaced document. One HistoryCommands object, shared
 * by all four registered lambdas, holds the cache and both folders.
 */
#include "documenthistorycommands.h"

#include "bridge/bridgedispatcher.h"
#include "documents/documentcache.h"
#include "documents/documenthistory.h"
#include "bridge/pagedocuments.h"
#include "log/cef_log.h"
#include "platform/textfile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString isoTime(const QDateTime& time)
{
    // Times are sent in UTC as ISO 8601 with milliseconds, so the page gets one form whatever the
    // local time zone.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

class HistoryCommands {
public:
    HistoryCommands(DocumentCache& cache, const QString& applicationDir,
                    const QString& documentFolder)
        : cache_(cache), applicationDir_(applicationDir),
          documentFolder_(applicationDir + QLatin1Char('/') + documentFolder)
    {
    }

    void list(const QVariantMap& args, const BridgeCallback& callback);
    void query(const QVariantMap& args, const BridgeCallback& callback);
    void keep(const QVariantMap& args, const BridgeCallback& callback);
    void restore(const QVariantMap& args, const BridgeCallback& callback);

private:
    // The document's path, or empty (with the failure answered) when it lies outside the page's
    // document folder: only the page's documents have a history.
    QString document(const QVariantMap& args, const BridgeCallback& callback, const char* failure);
    // The version's file, or empty (with the failure answered) when there is no such version.
    QString version(const QString& document, const QVariantMap& args,
                    const BridgeCallback& callback, const char* failure);
    // Replaces the document with the version; the name of the version that keeps the document
    // it replaced, or nothing.
    std::optional<QString> restoreVersion(const QString& document, const QString& name,
                                          const QString& versionFile);

    DocumentCache& cache_;
    QString applicationDir_;
    QString documentFolder_;
};

QString HistoryCommands::document(const QVariantMap& args, const BridgeCallback& callback,
                                  const char* failure)
{
    // filePath is appended with no separator added. Only a path that isBelowFolder accepts for the
    // document folder goes on.
    const QString path = applicationDir_ + args.value(QStringLiteral("filePath")).toString();
    if (PageDocuments::isBelowFolder(path, documentFolder_))
        return path;
    CEF_LOG_INFO(QStringLiteral("history of a file outside the page's documents refused: %1")
                     .arg(path));
    bridge::answerFailure(callback, QString::fromLatin1(failure));
    return QString();
}

QString HistoryCommands::version(const QString& document, const QVariantMap& args,
                                 const BridgeCallback& callback, const char* failure)
{
    const QString name = args.value(QStringLiteral("version")).toString();
    const QString path = DocumentHistory::versionPath(document, name);
    // An empty path from versionPath, or a path that is not a regular file, both count as no such
    // version.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return path;
    CEF_LOG_INFO(QStringLiteral("no version \"%1\" of %2").arg(name, document));
    bridge::answerFailure(callback, QString::fromLatin1(failure));
    return QString();
}

void HistoryCommands::list(const QVariantMap& args, const BridgeCallback& callback)
{
    const QString path = document(args, callback, "listProfileHistory failed!");
    if (path.isEmpty())
        return;
    QJsonArray versions;
    // Each version goes out as an object with its name, time, size and unsaved flag, in the order
    // DocumentHistory::versions gives them.
    for (const DocumentHistory::Version& version : DocumentHistory::versions(path))
        versions.append(QJsonObject{{"version", version.name},
                                    {"time", isoTime(version.time)},
                                    {"size", double(version.size)},
                                    {"unsaved", version.unsaved}});
    const QFileInfo file(path);
    // A document that is missing on disk is answered as null under "document", while its versions
    // are still listed.
    const QJsonValue current = file.isFile()
        ? QJsonValue(QJsonObject{{"time", isoTime(file.lastModified())}, {"size", double(file.size())}})
        : QJsonValue();
    bridge::answerSuccess(callback,
                          QString::fromUtf8(QJsonDocument(QJsonObject{{"document", current},
                                                                      {"versions", versions}})
                                                .toJson(QJsonDocument::Compact)));
}

void HistoryCommands::query(const QVariantMap& args, const BridgeCallback& callback)
{
    const char* const failure = "queryProfileHistory failed!";
    const QString path = document(args, callback, failure);
    // A refused document skips the version lookup, so only one failure answer is sent.
    const QString file = path.isEmpty() ? QString() : version(path, args, callback, failure);
    if (file.isEmpty())
        return;
    const std::optional<QString> text = platform::readTextFile(file);
    // The version file's full text is the answer. A file that cannot be read answers the failure
    // text.
    if (text)
        bridge::answerSuccess(callback, *text);
    else
        bridge::answerFailure(callback, QString::fromLatin1(failure));
}

void HistoryCommands::keep(const QVariantMap& args, const BridgeCallback& callback)
{
    const QString path = document(args, callback, "keepProfileHistory failed!");
    if (path.isEmpty())
        return;
    const std::optional<QString> kept = DocumentHistory::keep(path, DocumentHistory::Coalesce::Never);
    if (!kept) {
        bridge::answerFailure(callback, QStringLiteral("keepProfileHistory failed!"));
        return;
    }
    DocumentHistory::prune(path);
    cache_.noteHistoryChanged(path);
    // Answers with the name DocumentHistory gives the newly kept version.
    bridge::answerSuccess(callback, *kept);
}

void HistoryCommands::restore(const QVariantMap& args, const BridgeCallback& callback)
{
    const char* const failure = "restoreProfileHistory failed!";
    const QString path = document(args, callback, failure);
    const QString file = path.isEmpty() ? QString() : version(path, args, callback, failure);
    if (file.isEmpty())
        return;
    const QString name = args.value(QStringLiteral("version")).toString();
    const std::optional<QString> kept = restoreVersion(path, name, file);
    if (!kept) {
        bridge::answerFailure(callback, QString::fromLatin1(failure));
        return;
    }
    // Members in this order ("restored" first), as the page reads them.
    const auto quoted = [](const QString& text) {
        const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.mid(1, array.size() - 2));
    };
    bridge::answerSuccess(callback, QStringLiteral("{\"restored\":%1,\"kept\":%2}")
                                        .arg(quoted(name), quoted(*kept)));
}

std::optional<QString> HistoryCommands::restoreVersion(const QString& document,
                                                       const QString& name,
                                                       const QString& versionFile)
{
    // The version is read, and held from pruning, before anything else is written: writing the
    // pending edits below may prune the oldest versions, and this one may be among them.
    const DocumentHistory::Pin pin(document, name);
    const std::optional<std::string> bytes = platform::readFileBytes(versionFile);
    if (!bytes) {
        CEF_LOG_INFO(QStringLiteral("cannot read %1 to restore %2").arg(versionFile, document));
        return std::nullopt;
    }
    // Edits not yet on disk become a version of their own first, so nothing is lost.
    if (!cache_.flushDocuments())
        return std::nullopt;
    // The cache receives the version's raw bytes, and the name it returns is the one the page gets
    // back as "kept".
    const std::optional<QString> kept =
        cache_.restore(document, QByteArray::fromStdString(*bytes));
    if (!kept) {
        CEF_LOG_INFO(QStringLiteral("cannot restore %1 from %2").arg(document, versionFile));
        return std::nullopt;
    }
    CEF_LOG_INFO(QStringLiteral("%1 restored from %2; the document it replaced is kept as %3")
                     .arg(document, versionFile, *kept));
    return kept;
}

using Method = void (HistoryCommands::*)(const QVariantMap&, const BridgeCallback&);

} // namespace

void registerDocumentHistoryCommands(BridgeDispatcher& dispatcher, DocumentCache& cache,
                                     const QString& applicationDir, const QString& documentFolder)
{
    auto commands = std::make_shared<HistoryCommands>(cache, applicationDir, documentFolder);
    // Each entry gives a command name, the members it is registered with, and the handler that
    // serves it.
    const struct {
        const char* name;
        QStringList required;
        Method method;
    } entries[] = {
        {"listProfileHistory", {"filePath"}, &HistoryCommands::list},
        {"queryProfileHistory", {"filePath", "version"}, &HistoryCommands::query},
        {"keepProfileHistory", {"filePath"}, &HistoryCommands::keep},
        {"restoreProfileHistory", {"filePath", "version"}, &HistoryCommands::restore},
    };
    for (const auto& entry : entries) {
        // The method pointer is copied into the lambda, so the lambda does not refer to the
        // entries array, which ends with this function.
        const Method method = entry.method;
        dispatcher.add(QLatin1String(entry.name), entry.required,
                       [commands, method](const QString&, const QVariantMap& args,
                                          BridgeCallback callback) {
                           ((*commands).*method)(args, callback);
                       });
    }
}
