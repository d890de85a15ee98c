/*
 * Times DocumentCache write-outs with and without the history. For each size it writes the
 * generated document into two folders and opens a cache on each, the second with its history off.
 * Each round stores a different text in both caches and flushes each in turn, timing only the
 * flush. It prints the medians, their ratio, the median of the per-round ratios and how many
 * versions the first file's history holds.
 */
#include "historybench.h"

#include "stats.h"

#include "documents/documentcache.h"
#include "documents/documenthistory.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Only flushDocuments is timed; a failed write-out is reported, but its time still counts.
double flushUs(DocumentCache& cache)
{
    const auto start = std::chrono::steady_clock::now();
    if (!cache.flushDocuments())
        std::fprintf(stderr, "bench_documents: a write-out failed\n");
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int runHistoryBench(int rounds, DocumentMaker makeDocument)
{
    std::printf("savexml with the history against without it (median of %d write-outs each, "
                "alternating)\n", rounds);
    std::printf("%-6s %12s %12s %8s %16s %9s\n", "size", "with ms", "without ms", "ratio",
                "pair ratio med", "versions");
    const struct {
        const char* name;
        qint64 bytes;
    } sizes[] = {{"1 MB", 1 << 20}, {"10 MB", 10 << 20}};
    for (const auto& size : sizes) {
        QTemporaryDir folder;
        const QByteArray document = makeDocument(size.bytes);
        // Two versions of one document, written in turn, so every write-out replaces the file.
        QByteArray changed = document;
        // The two texts differ in one profile name; profileDocument writes "Profile 1" as the
        // second profile's name.
        changed.replace("name=\"Profile 1\"", "name=\"Profile X\"");
        const QString texts[2] = {QString::fromUtf8(document), QString::fromUtf8(changed)};
        const QString paths[2] = {folder.filePath("with/profile.xml"), folder.filePath("without/profile.xml")};
        DocumentCache caches[2];
        caches[1].setKeepsHistory(false);
        for (int side = 0; side < 2; ++side) {
            QDir().mkpath(QFileInfo(paths[side]).path());
            QFile file(paths[side]);
            if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
                return 1;
            file.close();
            caches[side].open(paths[side]);
        }
        std::vector<double> times[2];
        std::vector<double> pairs;
        for (int round = 0; round < rounds; ++round) {
            double pair[2] = {0, 0};
            // The side that writes first changes every round: both meet the same disk state.
            for (int step = 0; step < 2; ++step) {
                // Round 0 writes side 0 then side 1, round 1 side 1 then side 0, and so on.
                const int side = (round + step) % 2;
                // Round 0 stores the changed text, round 1 the original one, so each store differs
                // from the file on disk.
                caches[side].store(paths[side], texts[(round + 1) % 2]);
                pair[side] = flushUs(caches[side]);
                times[side].push_back(pair[side]);
            }
            // Ratio with / without for the two write-outs of the same round.
            pairs.push_back(pair[0] / pair[1]);
        }
        const double with = benchstats::median(times[0]) / 1000.0;
        const double without = benchstats::median(times[1]) / 1000.0;
        std::printf("%-6s %12.2f %12.2f %8.3f %16.3f %9d\n", size.name, with, without, with / without,
                    benchstats::median(pairs), int(DocumentHistory::versions(paths[0]).size()));
    }
    return 0;
}
