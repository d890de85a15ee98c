/*
 * Builds a sandbox for the bridge fuzz test and runs each request through it. The constructor
 * copies the fixture documents into the sandbox's application directory, writes damaged export
 * files, puts the device, document and echo commands on one dispatcher, and takes a first snapshot
 * of every file. handle() runs one request with the export directory as working directory and
 * counts its answers through a wrapping callback. It then compares a new snapshot with the stored
 * one; only a successful savexml may change files, and checkSavedDocuments with acceptKeptVersions
 * decide which changes it may make. The snapshot is renewed after each request, oversized cached
 * documents are put back, and broken rules are kept as short texts naming the request.
 */
#include "fuzztarget.h"

#include "bridge/devicecommands.h"
#include "bridge/documentcommands.h"
#include "documents/documenthistory.h"
#include "device/devices_handler.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <sys/stat.h>

namespace {

// 1536 * 1024 = 1,572,864 QString code units; the limit is on the cached text, not on the file on
// disk.
const int kLargestDocument = 1536 * 1024; // characters; larger ones are put back
// Only the first ten broken rules are kept, so a rule broken by thousands of requests cannot flood
// the report.
const int kProblemsKept = 10;

// Counts the answers of one request and passes them on.
class CountingCallback : public CefMessageRouterBrowserSide::Callback {
public:
    // inner_ may be null when the dispatcher is driven directly; then answers are only counted.
    explicit CountingCallback(QueryCallbackPtr inner) : inner_(inner) {}
    void Success(const CefString& response) override
    {
        // Every answer counts, success or failure, so two answers of either kind show up as
        // answers > 1.
        ++answers;
        // Only the last success text is kept; handle() compares it with the savexml success text.
        lastSuccess = response;
        if (inner_)
            inner_->Success(response);
    }
    void Failure(int errorCode, const CefString& errorMessage) override
    {
        ++answers;
        if (inner_)
            inner_->Failure(errorCode, errorMessage);
    }

    int answers = 0;
    QString lastSuccess;

private:
    QueryCallbackPtr inner_;
    IMPLEMENT_REFCOUNTING(CountingCallback);
};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Export files for the import command, each damaged in its own way; the magic is right.
bool writeDamagedExports(const QString& dir)
{
    // Each file starts with these four bytes; only what follows them differs from file to file.
    const QByteArray magic = QByteArray::fromHex("0a0b0c0d");
    // 50000 "<a>" and 50000 "</a>" give 350000 bytes of nesting 50000 deep.
    const QByteArray deep = QByteArray("<a>").repeated(50000) + QByteArray("</a>").repeated(50000);
    const QByteArray deepBase64 = deep.toBase64();
    // 350000 bytes become 466668 base64 characters; that is 0x71eec, padded to "00071eec", and
    // fromHex turns it into the four bytes 00 07 1e ec, most significant first.
    const QByteArray deepLength = QByteArray::fromHex(
        QByteArray::number(deepBase64.size(), 16).rightJustified(8, '0'));
    // truncated.pfd announces 0x100 = 256 bytes and carries four; hugelength.pfd announces
    // 0xfffffff0; notbase64.pfd carries four bytes that are not base64; empty.pfd stops after the
    // magic. The && chain stops at the first write that fails.
    return writeFile(dir + QStringLiteral("/truncated.pfd"), magic + QByteArray::fromHex("00000100") + "PGE+")
           && writeFile(dir + QStringLiteral("/hugelength.pfd"), magic + QByteArray::fromHex("fffffff0") + "PGE+")
           && writeFile(dir + QStringLiteral("/notbase64.pfd"), magic + QByteArray::fromHex("00000004") + QByteArray("\0\xff<>", 4))
           && writeFile(dir + QStringLiteral("/deep.pfd"), magic + deepLength + deepBase64)
           && writeFile(dir + QStringLiteral("/empty.pfd"), magic);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing document compares like an empty
    // one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isSaveRequest(const QString& text)
{
    // Text that is not JSON, or not an object, gives an empty object, and the test below is then
    // false.
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    return object.value(QStringLiteral("funcname")).toString() == QLatin1String("savexml");
}

// The start of a request text with every code unit outside printable ASCII escaped.
QString shown(const QString& text)
{
    QString head;
    for (const QChar c : text.left(160)) {
        const char16_t u = c.unicode();
        head += u >= 0x20 && u < 0x7F ? QString(c)
                                      : QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
    }
    if (text.size() > 160)
        head += QStringLiteral("... (%1 characters)").arg(text.size());
    return head;
}

} // namespace

FuzzTarget::FuzzTarget()
{
    const QString fixtures = QStringLiteral(ZQA_SOURCE_DIR "/tests/bridge/fixtures/documents/");
    // Once valid_ is false, the && chains skip the remaining copies, but originals_ is still
    // filled.
    valid_ = sandbox_.isValid() && simulator_.isReady() && QDir().mkpath(appDir())
             && QDir().mkpath(exportDir());
    for (const QString& name : QDir(fixtures).entryList(QDir::Files)) {
        valid_ = valid_ && QFile::copy(fixtures + name, appDir() + name);
        // Originals are keyed by bare file name; keepDocumentsSmall looks them up with the same
        // key.
        originals_.insert(name, QString::fromUtf8(readFile(fixtures + name)));
    }
    // outside.xml lies in the sandbox but outside appDir(), so a request that escapes the
    // application directory and writes it is caught by the snapshot.
    valid_ = valid_
             && QFile::copy(fixtures + QStringLiteral("other.xml"),
                            sandbox_.filePath(QStringLiteral("outside.xml")))
             && writeDamagedExports(exportDir());
    device_ = std::make_unique<devices_handler>(simulator_.libraryPath());
    // The configuration text is read once here, and the lambda hands out this copy on every call.
    const QString confText =
        QString::fromUtf8(readFile(QStringLiteral(ZQA_APP_DIR "/Resources/profiles/conf.xml")));
    devices_handler* device = device_.get();
    registerDeviceCommands(dispatcher_,
                           DeviceCommandContext{[device] { return device; }, [confText] { return confText; }});
    // The lambda passed here ignores its int argument.
    registerDocumentCommands(dispatcher_, cache_, appDir(), [](int) {});
    // The page test ends each batch with an echo and waits for its answer.
    dispatcher_.add(QStringLiteral("echo"), {QStringLiteral("text")},
                    [](const QString&, const QVariantMap& args, BridgeCallback callback) {
                        bridge::answerSuccess(callback, args.value(QStringLiteral("text")).toString());
                    });
    // This is the baseline that the first request's changes are measured against.
    files_ = snapshot();
}

FuzzTarget::~FuzzTarget() = default;

void FuzzTarget::handle(const QString& text, QueryCallbackPtr inner)
{
    // Taken before dispatch because checkSavedDocuments needs the keys that were modified before
    // this request ran.
    const QStringList modifiedBefore = cache_.modified();
    CefRefPtr<CountingCallback> callback = new CountingCallback(inner);
    const QString previousDir = QDir::currentPath();
    // Relative names, such as saveXmlAs's plain file names, resolve into exportDir(), which
    // snapshot() skips. The previous directory is restored right after.
    QDir::setCurrent(exportDir());
    dispatcher_.handleRequest(text, callback.get());
    QDir::setCurrent(previousDir);
    // requests_ rises before problem() runs, so reported request numbers start at 1.
    ++requests_;
    // Only answers given before handleRequest returns are counted here.
    if (callback->answers > 1) {
        ++doubleAnswers_;
        problem(QStringLiteral("answered %1 times").arg(callback->answers), text);
    }
    if (callback->answers > 0)
        ++answered_;
    // Both conditions are needed: the success text alone could come from another command, and the
    // funcname alone says nothing about the outcome.
    const bool saved = callback->lastSuccess == QLatin1String("save xml success") && isSaveRequest(text);
    if (saved)
        checkSavedDocuments(modifiedBefore, text);
    else
        checkUnchanged(files_, text);
    // Renewed after the checks so that a change already reported is not reported again by the next
    // request.
    files_ = snapshot();
    keepDocumentsSmall();
}

FuzzTarget::Snapshot FuzzTarget::snapshot() const
{
    Snapshot files;
    // The walk includes hidden and system files and subdirectories, so files in history folders
    // are recorded too.
    QDirIterator it(sandbox_.path(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Exports land here by design and are never compared.
        if (path.startsWith(exportDir() + QLatin1Char('/')))
            continue;
        struct stat status {};
        // lstat records a symbolic link itself rather than its target. A path that vanished
        // between listing and stat is left out.
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            continue;
        // The nanosecond time, for example 5 s and 7 ns, becomes 5000000007.
        files.insert(path, FileState{qint64(status.st_ino), qint64(status.st_size),
                                     qint64(status.st_mtim.tv_sec) * 1000000000
                                         + status.st_mtim.tv_nsec});
    }
    return files;
}

// After a successful "savexml": each document that was modified holds its cached text (of
// two keys naming one file, the later one written wins); nothing else changed.
void FuzzTarget::checkSavedDocuments(const QStringList& written, const QString& text)
{
    QMap<QString, QString> expected;
    // Keys are cleaned, so "app/./a.xml" and "app/a.xml" become one entry. QMap::insert
    // overwrites, so the later key's cached text is the one expected.
    for (const QString& key : written)
        expected.insert(QDir::cleanPath(key), cache_.text(key));
    // Starts from the state before the request; the written documents are taken out because their
    // new state is checked by content.
    Snapshot unchanged = files_;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        unchanged.remove(it.key());
        // The file's bytes must equal the UTF-8 of the cached text exactly.
        if (readFile(it.key()) != it.value().toUtf8())
            problem(QStringLiteral("%1 does not hold its cached text after savexml").arg(it.key()),
                    text);
    }
    Snapshot now = snapshot();
    for (const QString& path : expected.keys()) {
        now.remove(path);
        // writes counts how many keys named this path; 2 or more lets acceptKeptVersions accept
        // versions it cannot tie to the replaced file.
        const auto writes = std::count_if(written.cbegin(), written.cend(), [&](const QString& key) {
            return QDir::cleanPath(key) == path;
        });
        acceptKeptVersions(path, int(writes), unchanged, now, text);
    }
    // What is left must match exactly: the same paths with the same inode, size and time.
    if (now != unchanged)
        problem(QStringLiteral("savexml changed files it was not asked to write"), text);
}

// A write keeps the file it replaces in the document's history folder (a second name of that
// very file) and drops the oldest versions beyond those kept: such changes are the write's own.
// Two keys naming one file write it twice, so the second write keeps what the first wrote.
void FuzzTarget::acceptKeptVersions(const QString& document, int writes, Snapshot& before,
                                    Snapshot& now, const QString& text)
{
    // The trailing '/' keeps a sibling folder that merely shares the prefix from matching.
    const QString folder = DocumentHistory::folderOf(document) + QLatin1Char('/');
    const auto replaced = files_.constFind(document);
    for (auto it = now.begin(); it != now.end();) {
        // Only files that are new in the history folder are examined; files that were already
        // there stay in both maps and are compared later.
        if (!it.key().startsWith(folder) || before.contains(it.key())) {
            ++it;
            continue;
        }
        // A kept version must be the very file that stood at the document's path before the
        // request, which is recognised by its inode.
        const bool replacedFile =
            replaced != files_.cend() && it.value().inode == replaced.value().inode;
        if (!replacedFile && writes < 2)
            problem(QStringLiteral("%1 is not the version savexml replaced").arg(it.key()), text);
        // Each new history file is removed from now whether or not it passed, so it is not
        // reported a second time as an unrequested change.
        it = now.erase(it);
    }
    // Old versions that the write dropped from the folder are taken out of before, so their
    // absence is accepted.
    for (auto it = before.begin(); it != before.end();) {
        if (it.key().startsWith(folder) && !now.contains(it.key()))
            it = before.erase(it);
        else
            ++it;
    }
}

void FuzzTarget::checkUnchanged(const Snapshot& before, const QString& text)
{
    const Snapshot now = snapshot();
    if (now == before)
        return;
    QStringList changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // A path missing from before compares against a zeroed FileState, so new files are listed
        // as changed.
        if (!(before.value(it.key()) == it.value()))
            changed << it.key();
    }
    for (const QString& path : before.keys()) {
        if (!now.contains(path))
            changed << path + QStringLiteral(" (gone)");
    }
    problem(QStringLiteral("changed on disk: %1").arg(changed.join(QStringLiteral(", "))), text);
}

// Edits like adding a child to every node double a document; such a document is put back to
// its original text so that the run keeps its pace.
void FuzzTarget::keepDocumentsSmall()
{
    const QMap<QString, QString> documents = cache_.documents();
    for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
        // The size is counted in QString code units. A document without an original of the same
        // file name becomes "<root/>".
        if (it.value().size() > kLargestDocument)
            cache_.store(it.key(), originals_.value(QFileInfo(it.key()).fileName(),
                                                    QStringLiteral("<root/>")));
    }
}

void FuzzTarget::problem(const QString& what, const QString& text)
{
    // Problems past the tenth are dropped.
    if (problems_.size() < kProblemsKept)
        problems_ << QStringLiteral("request %1: %2: %3").arg(requests_).arg(what, shown(text));
}
