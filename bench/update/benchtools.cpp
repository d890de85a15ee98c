/*
 * Runs external programs with a ten-minute limit, timing them or capturing their output, and
 * generates test contents: seeded random bytes, bytes of sixteen values and repeated markup text.
 * It also reads the LZMA parameters out of a package header as an xz switch.
 */
#include "benchtools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QtEndian>

double BenchTools::timeProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    // A time-out, crash or non-zero exit code all give -1.
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

QByteArray BenchTools::programOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

QByteArray BenchTools::randomBytes(qint64 size, quint32 seed)
{
    QByteArray bytes(int(size), '\0');
    QRandomGenerator generator(seed);
    // Only size / 4 whole words are filled, so up to three trailing bytes stay zero.
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), int(size / 4));
    return bytes;
}

QByteArray BenchTools::codeLikeBytes(qint64 size, quint32 seed)
{
    QByteArray bytes = randomBytes(size, seed);
    for (char& byte : bytes)
        byte = char((byte & 0x0f) * 3);
    return bytes;
}

QByteArray BenchTools::textLikeBytes(qint64 size)
{
    const QByteArray line("<div class=\"key\" data-code=\"0x1016\">profile entry</div>\n");
    QByteArray text;
    text.reserve(int(size));
    // Each line is prefixed by its counter, then the text is cut to exactly size bytes.
    for (int i = 0; text.size() < size; ++i)
        text += QByteArray::number(i) + line;
    text.truncate(int(size));
    return text;
}

bool BenchTools::writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString BenchTools::xzFilterOption(const QByteArray& package)
{
    // The byte at offset 148 packs lc + 9 * (lp + 5 * pb); for example 93 gives lc=3, lp=0, pb=2.
    // The dictionary size is the little-endian word right after it.
    const int properties = quint8(package.at(148));
    const quint32 dictionary = qFromLittleEndian<quint32>(package.constData() + 149);
    return QStringLiteral("--lzma1=lc=%1,lp=%2,pb=%3,dict=%4")
        .arg(properties % 9)
        .arg((properties / 9) % 5)
        .arg(properties / 45)
        .arg(dictionary);
}
