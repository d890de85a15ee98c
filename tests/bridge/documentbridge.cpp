/*
 * Builds a test rig for the document and history commands and reduces each request's answers to
 * one string. The constructor copies every fixture file into the application directory inside a
 * temporary folder and puts other.xml beside that directory as outside.xml. It then registers both
 * command sets on the bridge's own dispatcher over the shared cache. request() sends a JSON text
 * and reports what the recording callback received.
 */
#include "documentbridge.h"

#include "recordingcallback.h"

#include "bridge/documentcommands.h"
#include "bridge/documenthistorycommands.h"
#include "documents/documenthistory.h"

#include <QDir>
#include <QFile>

DocumentBridge::DocumentBridge()
{
    const QString fixtures = QStringLiteral(ZQA_SOURCE_DIR "/tests/bridge/fixtures/documents/");
    // Each step is joined with &&, so after the first failure the remaining copies are skipped and
    // valid_ stays false.
    valid_ = root_.isValid() && QDir().mkpath(appDir());
    for (const QString& name : QDir(fixtures).entryList(QDir::Files))
        valid_ = valid_ && QFile::copy(fixtures + name, appDir() + name);
    valid_ = valid_ && QFile::copy(fixtures + QStringLiteral("other.xml"),
                                   root() + QStringLiteral("outside.xml"));
    registerDocumentCommands(dispatcher_, cache, appDir(),
                             [this](int milliseconds) { doubleClickTimes.append(milliseconds); });
    // Every document of these fixtures has a history; the page's own folder rule is tested
    // over the real layout (tests/documents). Each save keeps a version here: the rule that
    // joins saves moments apart is tested apart.
    registerDocumentHistoryCommands(dispatcher_, cache, appDir(), QString());
    DocumentHistory::setBurstMs(0);
}

QString DocumentBridge::request(const QString& json)
{
    CefRefPtr<RecordingCallback> callback = new RecordingCallback;
    dispatcher_.handleRequest(json, callback.get());
    // The count is checked before the lists. Zero answers give "none" and more than one gives
    // "twice", so the branches below always see exactly one answer.
    if (callback->answers() == 0)
        return QStringLiteral("none");
    if (callback->answers() > 1)
        return QStringLiteral("twice");
    if (!callback->successes.isEmpty())
        return QStringLiteral("ok:") + callback->successes.first();
    const auto failure = callback->failures.first();
    // Code 0 prints as plain "failed:<text>"; a failure with code 3 and text "x" gives
    // "failed(3):x".
    if (failure.first != 0)
        return QStringLiteral("failed(%1):%2").arg(failure.first).arg(failure.second);
    return QStringLiteral("failed:") + failure.second;
}

QByteArray DocumentBridge::readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file yields an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool DocumentBridge::writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Fails if the file cannot be opened or fewer bytes than given are written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
