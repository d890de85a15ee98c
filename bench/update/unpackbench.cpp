/*
 * Times PsUpdateDownloader::unpackPackage on a freshly signed package of three large files against
 * xz decoding the same stream plus sha1sum over the same bytes. run writes two slices of the
 * package for the external tools and takes the best of three rounds of each. timeOurUnpack puts
 * the whole package at the downloader's package path, so nothing is downloaded, and removes the
 * staged result afterwards.
 */
#include "unpackbench.h"

#include "benchtools.h"
#include "packagesigner.h"
#include "packagewriter.h"
#include "update/psupdatedownloader.h"
#include "update/updatestaging.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int runs = 3;

} // namespace

UnpackBench::UnpackBench(const QString& workFolder) : workFolder(workFolder)
{
}

bool UnpackBench::run()
{
    QByteArray privateKey;
    QByteArray publicKey;
    if (!PackageSigner::generateKeyPair(privateKey, publicKey))
        return false;
    PackageWriter writer(QStringLiteral("client"), QStringLiteral("7.0.0"));
    writer.addFile(QStringLiteral("client/lib/libdata.so"),
                   BenchTools::randomBytes(40 * 1024 * 1024, 1));
    writer.addFile(QStringLiteral("client/bin/velk"),
                   BenchTools::codeLikeBytes(20 * 1024 * 1024, 2));
    writer.addFile(QStringLiteral("client/view/index.html"),
                   BenchTools::textLikeBytes(10 * 1024 * 1024));
    std::printf("unpack: building the package...\n");
    std::fflush(stdout);
    // Built once and reused by every round, so building is in no figure.
    const QByteArray package = writer.build(PackageSigner(privateKey), 1);
    if (package.isEmpty())
        return false;

    const QString streamFile = workFolder + QStringLiteral("/stream.lzma");
    const QString hashedFile = workFolder + QStringLiteral("/hashed.bin");
    if (!BenchTools::writeFile(streamFile, package.mid(157))
        || !BenchTools::writeFile(hashedFile, package.mid(148)))
        return false;

    double ours = 1e9;
    double xz = 1e9;
    double sha1 = 1e9;
    // Each tool keeps its own minimum, so the baseline can add an xz and a sha1sum from different
    // rounds.
    for (int i = 0; i < runs; ++i) {
        ours = std::min(ours, timeOurUnpack(package, publicKey));
        xz = std::min(xz, BenchTools::timeProgram(
                              "xz", {"--format=raw", BenchTools::xzFilterOption(package), "-d", "-c", streamFile}));
        sha1 = std::min(sha1, BenchTools::timeProgram("sha1sum", {hashedFile}));
    }
    // A failed step returns -1, which std::min keeps, so any failed round fails the run here.
    if (ours <= 0 || xz <= 0 || sha1 <= 0)
        return false;
    const double size = BenchTools::megabytes(package.size());
    std::printf("unpack: package %.1f MiB, payload %.1f MiB (best of %d)\n", size,
                BenchTools::megabytes(qFromLittleEndian<qint32>(package.constData() + 153)), runs);
    std::printf("unpack: unpackPackage %.3f s (%.1f MiB/s)\n", ours, size / ours);
    std::printf("unpack: xz --format=raw -d %.3f s + sha1sum %.3f s = %.3f s (%.1f MiB/s)\n", xz,
                sha1, xz + sha1, size / (xz + sha1));
    // Example: ours 1.2 s against xz 0.8 s plus sha1sum 0.3 s prints 1.2 / 1.1 = 1.09.
    std::printf("unpack: time ratio ours / (xz + sha1sum) = %.2f (goal <= 1.1)\n", ours / (xz + sha1));
    return true;
}

double UnpackBench::timeOurUnpack(const QByteArray& package, const QByteArray& publicKey)
{
    PsUpdateDownloader downloader(QThread::currentThread(),
                                  QStringLiteral("http://127.0.0.1:9/pkg/bench.bin"),
                                  QStringLiteral("client"), publicKey);
    bool unpacked = false;
    // With no context object the lambda runs directly on the emitting thread, so unpacked is true
    // only if the signal is emitted before unpackPackage returns.
    QObject::connect(&downloader, &PsUpdateDownloader::unpressFinished,
                     [&unpacked](const QString&) { unpacked = true; });
    if (!BenchTools::writeFile(downloader.packageFilePath(), package))
        return -1;
    QElapsedTimer timer;
    timer.start();
    downloader.unpackPackage();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // Removes what unpacking staged so the next round starts empty.
    deleteFolder(updatesRoot());
    return unpacked ? seconds : -1;
}
