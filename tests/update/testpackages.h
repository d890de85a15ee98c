#pragma once
// Fixtures for package tests: key pairs, random contents and signed packages.
#include <QByteArray>
#include <QMap>
#include <QString>

class TestPackages
{
public:
    struct KeyPair {
        QByteArray privatePem;
        QByteArray publicPem;
    };
    // Two key pairs made once per run: the one packages are signed with, and a stranger.
    static const KeyPair& mainKeys();
    static const KeyPair& otherKeys();

    static QByteArray randomBytes(int size, quint32 seed);
    // A package signed with mainKeys() holding files (name -> content).
    static QByteArray build(const QString& kind, const QString& version,
                            const QMap<QString, QByteArray>& files);
    // A package of exactly size bytes (a random file's length is tuned until it fits).
    static QByteArray buildOfSize(const QString& kind, const QString& version, int size);
    // The files below a folder, relative path -> content.
    static QMap<QString, QByteArray> readTree(const QString& folder);
    // Writes a file, making its folders; false when it cannot.
    static bool writeFile(const QString& path, const QByteArray& bytes);
    // Puts the version record of a fresh application directory, as the build wrote it, into
    // the test's application directory (the page at its shipped version).
    static bool writeFreshVersionRecord();
    // A file's bytes, or "<missing>" when it cannot be read.
    static QByteArray readFile(const QString& path);
};
