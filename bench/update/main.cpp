// bench_update: unpack throughput against xz + sha1sum, download throughput against curl and
// the downloader's peak memory, and the update dialog's page-package installation against
// curl + xz. Prints its figures; run by hand, never by the tests.
//   bench_update [unpack|download|install]
//   bench_update memory <url>   (used by the download figures: one download, its peak memory)
#include "downloadbench.h"
#include "installbench.h"
#include "unpackbench.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    // The dialog needs a widget application; it is never shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only == QLatin1String("memory") && argc > 2)
        return DownloadBench::measureMemory(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    bool ok = true;
    if (only.isEmpty() || only == QLatin1String("unpack"))
        ok = UnpackBench(work.path()).run() && ok;
    if (only.isEmpty() || only == QLatin1String("download"))
        ok = DownloadBench(work.path(), QStringLiteral(ZQA_UPDATESERVER)).run() && ok;
    if (only.isEmpty() || only == QLatin1String("install"))
        ok = InstallBench(work.path(), QStringLiteral(ZQA_UPDATESERVER)).run() && ok;
    if (!ok)
        std::fprintf(stderr, "bench_update: a measurement failed\n");
    return ok ? 0 : 1;
}
