/*
 * Times two ways of writing a changed document to disk and prints their medians side by side. One
 * way is a DocumentCache store followed by a timed flush. The other links the file into its
 * history folder, writes it through QSaveFile and prunes. For each size, runStoreBench seeds two
 * separate files with the same generated document. It then alternates the text written and the
 * order of the two sides round by round, and prints the ratio of medians next to the median of
 * per-round ratios.
 */
#include "storebench.h"

#include "stats.h"

#include "documents/documentcache.h"
#include "documents/documenthistory.h"
#include "platform/filelink.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Microseconds elapsed since start on the steady clock, as a double so fractions of a microsecond
// survive.
double since(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The write-out before the store: link the replaced file into the history, write the text
// through QSaveFile, prune.
double previousWriteUs(const QString& path, const QByteArray& text, int round)
{
    // The clock covers the whole write-out: folder creation, link, write and prune.
    const auto start = Clock::now();
    const QString folder = DocumentHistory::folderOf(path);
    QDir().mkpath(folder);
    // The history name comes from the round number taken as seconds since the epoch in UTC, so
    // each round gets its own name: round 3 gives 19700101-000003-000.xml.
    const QString name = QDateTime::fromMSecsSinceEpoch(qint64(round) * 1000, Qt::UTC)
                             .toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))
        + QStringLiteral(".xml");
    // The link is made before QSaveFile replaces path, so the history entry refers to the contents
    // being replaced.
    platform::linkFile(path, folder + QLatin1Char('/') + name);
    QSaveFile file(path);
    // A failure is only printed; the time is still returned and counted.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(text) != text.size()
        || !file.commit())
        std::fprintf(stderr, "bench_documents: the previous write-out failed\n");
    DocumentHistory::prune(path);
    return since(start);
}

// The store and the QString conversion done by the caller happen before the clock starts, so only
// flushDocuments is timed.
double storeWriteUs(DocumentCache& cache, const QString& path, const QString& text)
{
    cache.store(path, text);
    const auto start = Clock::now();
    if (!cache.flushDocuments())
        std::fprintf(stderr, "bench_documents: a write-out through the store failed\n");
    return since(start);
}

} // namespace

int runStoreBench(int rounds, DocumentMaker makeDocument)
{
    // Every write-out keeps a version on both sides: the rule that joins saves moments apart
    // would spare the store most of its work here.
    DocumentHistory::setBurstMs(0);
    std::printf("savexml through the store against the previous write-out (median of %d each, "
                "alternating)\n", rounds);
    std::printf("%-6s %12s %12s %8s %16s\n", "size", "store ms", "previous ms", "ratio",
                "pair ratio med");
    // 1 << 20 is 1048576 bytes and 10 << 20 is 10485760.
    const struct {
        const char* name;
        qint64 bytes;
    } sizes[] = {{"1 MB", 1 << 20}, {"10 MB", 10 << 20}};
    for (const auto& size : sizes) {
        QTemporaryDir folder;
        const QByteArray document = makeDocument(size.bytes);
        QByteArray changed = document;
        // If the pattern is absent, replace leaves the copy unchanged and both texts are equal.
        changed.replace("name=\"Profile 1\"", "name=\"Profile X\"");
        const QByteArray texts[2] = {document, changed};
        const QString paths[2] = {folder.filePath("store/profile.xml"),
                                  folder.filePath("previous/profile.xml")};
        // Both sides start from the same document on disk; a failed seed ends the bench with 1.
        for (const QString& path : paths) {
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
                return 1;
        }
        DocumentCache cache;
        cache.open(paths[0]);
        std::vector<double> times[2];
        std::vector<double> pairs;
        for (int round = 0; round < rounds; ++round) {
            // Round 0 writes the changed text and round 1 the original, and so on, so every
            // write-out replaces different contents.
            const QByteArray& text = texts[(round + 1) % 2];
            double pair[2] = {0, 0};
            // The side that writes first changes every round: both meet the same disk state.
            for (int step = 0; step < 2; ++step) {
                // Round 0 runs the store, then the previous write-out; round 1 runs them in the
                // reverse order.
                const int side = (round + step) % 2;
                pair[side] = side == 0 ? storeWriteUs(cache, paths[0], QString::fromUtf8(text))
                                       : previousWriteUs(paths[1], text, round);
                times[side].push_back(pair[side]);
            }
            // Per-round ratio of store time over previous time; above 1 means the store was slower
            // in that round.
            pairs.push_back(pair[0] / pair[1]);
        }
        // Medians are in microseconds; dividing by 1000 gives the milliseconds printed.
        const double store = benchstats::median(times[0]) / 1000.0;
        const double previous = benchstats::median(times[1]) / 1000.0;
        std::printf("%-6s %12.2f %12.2f %8.3f %16.3f\n", size.name, store, previous,
                    store / previous, benchstats::median(pairs));
    }
    return 0;
}
