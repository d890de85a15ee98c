/*
 * Builds a throwaway application tree in a temporary folder and runs the document writer program
 * on it. The constructor copies three fixture documents into that tree and records in valid_
 * whether every step worked, so a test checks isValid() before using any path. All path helpers
 * derive from root_. run() passes the application directory and the expanded steps as arguments,
 * optionally with a fault environment, and collects the exit status and output lines. The static
 * builders produce the JSON steps the store reads, and read() and write() give tests byte access
 * to files.
 */
#include "storefixture.h"

#include "documents/documenthistory.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cstdio>

// A save request that carries only its function name, the same compact JSON request() builds for
// "savexml" with no members.
const QString StoreFixture::kSave = QStringLiteral(R"({"funcname":"savexml"})");

StoreFixture::StoreFixture()
{
    const QString fixtures = QStringLiteral(ZQA_SOURCE_DIR "/tests/documents/fixtures/");
    // The chain short-circuits: the folders are made before the copies go into them, and the first
    // failure leaves valid_ false and skips the later steps. QFile::copy also fails when the
    // destination already exists.
    valid_ = root_.isValid() && QDir().mkpath(appDir() + QStringLiteral("view/xml"))
        && QDir().mkpath(appDir() + QStringLiteral("Resources/profiles"))
        && QFile::copy(fixtures + QStringLiteral("configuration.xml"), document())
        && QFile::copy(fixtures + QStringLiteral("configuration.default.xml"),
                       appDir() + QStringLiteral("view/xml/configuration.default.xml"))
        && QFile::copy(fixtures + QStringLiteral("conf.xml"),
                       appDir() + QStringLiteral("Resources/profiles/conf.xml"));
    for (const QString& name : QDir(appDir()).entryList(QDir::Files))
        QFile::setPermissions(appDir() + name, QFile::ReadOwner | QFile::WriteOwner);
}

QString StoreFixture::historyFolder() const
{
    return DocumentHistory::folderOf(document());
}

QString StoreFixture::expand(QString text) const
{
    // chopped(1) drops the trailing slash so a step written as "%APP%/view" keeps a single
    // separator; with root "/tmp/q/", "%ROOT%/real.xml" becomes "/tmp/q/real.xml".
    return text.replace(QStringLiteral("%APP%"), appDir().chopped(1))
        .replace(QStringLiteral("%ROOT%"), root().chopped(1));
}

StoreFixture::Run StoreFixture::run(const QStringList& steps, FaultFlags* faults) const
{
    // The store's first argument is always the application directory, and each step follows as one
    // argument of its own.
    QStringList arguments{appDir()};
    for (const QString& step : steps)
        arguments.append(expand(step));
    QProcess store;
    if (faults)
        store.setProcessEnvironment(faults->environment());
    store.start(QStringLiteral(DOCUMENT_WRITER_PATH), arguments);
    Run result;
    // If the process is still running after 60 s it is killed and reaped, and the default Run
    // comes back: exitCode -1, killed false, no lines.
    if (!store.waitForFinished(60000)) {
        store.kill();
        store.waitForFinished();
        return result;
    }
    // A crash, including a kill from an injected fault, shows as CrashExit, and exitCode then
    // carries no status.
    result.killed = store.exitStatus() == QProcess::CrashExit;
    result.exitCode = store.exitCode();
    result.errors = QString::fromUtf8(store.readAllStandardError());
    std::fputs(qPrintable(result.errors), stderr);  // shown with the test's own output
    // Blank lines are dropped, so lines holds one entry for each non-empty output line.
    result.lines =
        QString::fromUtf8(store.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return result;
}

QStringList StoreFixture::versions() const
{
    QStringList names;
    // prepend reverses the order DocumentHistory::versions gives, which yields the oldest-first
    // order the header promises.
    for (const DocumentHistory::Version& version : DocumentHistory::versions(document()))
        names.prepend(version.name);
    return names;
}

bool StoreFixture::seedVersions(int count) const
{
    // With count zero this only makes sure the history folder exists.
    if (!QDir().mkpath(historyFolder()))
        return false;
    const QByteArray original = read(document());
    for (int i = 0; i < count; ++i) {
        // Distinct bytes, old times: saves of another day.
        QByteArray bytes = original;
        // Each copy swaps light="1" for light="oldN" so the versions differ in their bytes; a
        // document without that text would give identical copies.
        bytes.replace("light=\"1\"", QStringLiteral("light=\"old%1\"").arg(i).toUtf8());
        // Adding 100000 keeps the middle field six digits wide for i below 900000, so name order
        // follows i: i = 0 gives "-100000-000.xml" and i = 1 gives "-100001-000.xml".
        const QString name = QStringLiteral("20200101-%1-000.xml").arg(100000 + i);
        if (!write(historyFolder() + QLatin1Char('/') + name, bytes))
            return false;
    }
    return true;
}

QByteArray StoreFixture::read(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool StoreFixture::write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Returns true only when the open succeeds and every byte is written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString StoreFixture::modify(const QString& attribute, const QString& value, const QString& file)
{
    return request(QStringLiteral("modifyProfile"),
                   {QStringLiteral("filePath"), file, QStringLiteral("xpath"),
                    QStringLiteral("/root/profile"), QStringLiteral("attribute"), attribute,
                    QStringLiteral("attributeValue"), value});
}

QString StoreFixture::request(const QString& name, const QStringList& members)
{
    QJsonObject object{{"funcname", name}};
    // Members are taken as name, value pairs. An odd last entry has no value and is dropped, so
    // {"a","b","c"} adds only a:"b".
    for (int i = 0; i + 1 < members.size(); i += 2)
        object.insert(members.at(i), members.at(i + 1));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
