#pragma once
// Small helpers of the update benchmarks: timing external programs and generated contents.
#include <QByteArray>
#include <QString>
#include <QStringList>

class BenchTools
{
public:
    // Wall time of one run of a program in seconds, its output discarded; -1 when it fails.
    static double timeProgram(const QString& program, const QStringList& arguments);
    // Output of a program, or empty when it fails.
    static QByteArray programOutput(const QString& program, const QStringList& arguments);

    static QByteArray randomBytes(qint64 size, quint32 seed);
    // Bytes drawn from 16 values: compresses to about half, like program code.
    static QByteArray codeLikeBytes(qint64 size, quint32 seed);
    static QByteArray textLikeBytes(qint64 size);
    static bool writeFile(const QString& path, const QByteArray& bytes);
    // The xz switch that decodes a package's raw LZMA stream: its lc/lp/pb byte and dictionary.
    static QString xzFilterOption(const QByteArray& package);
    static double megabytes(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }
};
