#pragma once
// Download throughput from the development server against curl from the same server, and the
// downloader's peak memory for growing package sizes.
#include <QString>

class QProcess;

class DownloadBench
{
public:
    DownloadBench(const QString& workFolder, const QString& serverProgram);
    // Prints its figures; false when a step fails.
    bool run();
    // One download in this process, which must be fresh: prints "peak <MiB>" for the parent.
    static int measureMemory(const QString& url);

private:
    struct Measure {
        double seconds = -1;
        double peakMiB = -1;  // peak resident size above the size before the download
        qint64 bytes = 0;     // bytes in the package file when the download finished
    };
    bool startServer(QProcess& server);
    static Measure downloadOnce(const QString& url);
    double peakInFreshProcess(const QString& url);
    double curlOnce(const QString& url);

    QString workFolder;
    QString serverProgram;
    quint16 port = 0;
};
