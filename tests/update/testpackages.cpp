/*
 * Builds the fixtures that package tests share: two key pairs generated once per run, seeded
 * random bytes, packages signed with the main key, and packages tuned to an exact byte size.
 * buildOfSize calls build repeatedly, adjusting the length of one random file until the package
 * fits. The remaining helpers write, read and list files for test setup and checks.
 */
#include "testpackages.h"

#include "packagesigner.h"
#include "packagewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

TestPackages::KeyPair makeKeys()
{
    TestPackages::KeyPair keys;
    PackageSigner::generateKeyPair(keys.privatePem, keys.publicPem);
    return keys;
}

} // namespace

const TestPackages::KeyPair& TestPackages::mainKeys()
{
    // A function-local static, generated on the first call and returned by every later call in the
    // run.
    static const KeyPair keys = makeKeys();
    return keys;
}

const TestPackages::KeyPair& TestPackages::otherKeys()
{
    // A separate static, so this is a second, different key pair.
    static const KeyPair keys = makeKeys();
    return keys;
}

QByteArray TestPackages::randomBytes(int size, quint32 seed)
{
    // Seeded, so the same size and seed always give the same bytes.
    QRandomGenerator generator(seed);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

QByteArray TestPackages::build(const QString& kind, const QString& version,
                               const QMap<QString, QByteArray>& files)
{
    PackageWriter writer(kind, version);
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
        writer.addFile(it.key(), it.value());
    return writer.build(PackageSigner(mainKeys().privatePem), 1);
}

QByteArray TestPackages::buildOfSize(const QString& kind, const QString& version, int size)
{
    const QByteArray text = QByteArray("<html>sized package</html>\n").repeated(50);
    const auto withBlob = [&](int length) {
        return build(kind, version,
                     {{"root/view/index.html", text},
                      {"root/bin/blob.bin", randomBytes(length, 7)}});
    };
    // Random bytes do not compress: the package grows about one byte per byte added, so a few
    // corrections come close and a short scan around that length hits the size exactly.
    int length = size - 600;
    // Each round moves the length by how far the package missed. Aiming at 409600, a package of
    // 409650 lowers the length by 50.
    for (int attempt = 0; attempt < 8; ++attempt)
        length += size - withBlob(length).size();
    // Then lengths up to 63 away on either side are tried, nearest first.
    for (int offset = 0; offset < 64; ++offset) {
        for (int candidate : {length + offset, length - offset}) {
            const QByteArray package = withBlob(candidate);
            if (package.size() == size)
                return package;
        }
    }
    // Empty when no length fits.
    return QByteArray();
}

QMap<QString, QByteArray> TestPackages::readTree(const QString& folder)
{
    QMap<QString, QByteArray> tree;
    const QDir root(folder);
    // Hidden includes dot-files too; only files are listed, and folders produce no entries.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        tree.insert(root.relativeFilePath(file.fileName()), file.readAll());
    }
    return tree;
}

bool TestPackages::writeFile(const QString& path, const QByteArray& bytes)
{
    // The folders are made first, so writeFile also works on a fresh tree.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray TestPackages::readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool TestPackages::writeFreshVersionRecord()
{
    const QString relative = QStringLiteral("Resources/profiles/installed_versions.ini");
    // ZQA_APP_DIR is set at build time. The file is copied to the same relative place under the
    // running test's application directory.
    const QByteArray shipped = readFile(QStringLiteral(ZQA_APP_DIR "/") + relative);
    return shipped != "<missing>"
           && writeFile(QCoreApplication::applicationDirPath() + QLatin1Char('/') + relative, shipped);
}
