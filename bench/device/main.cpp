// readByAddr and writeByAddr round trips from the page through the simulated keyboard, against
// the same calls made directly on the device binding: requests per second and median latency.
// Both use a private copy of the simulator with its own state folder and alternate in rounds.
//
//   bench_device [requests]   (default 2000 of each kind; needs a display: run under
//                              tests/common/xvfb-test.sh)

#include "programpage.h"
#include "stats.h"

#include "bridge/bridgedispatcher.h"
#include "bridge/devicecommands.h"
#include "device/datablock.h"
#include "device/devices_handler.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <numeric>

namespace {

const QString kHardwareId = QStringLiteral("HID\\Vid_04d9&Pid_a0d1\\ZQA300");
// Bytes per request, both as PARAMSIZE in the page requests and in the direct calls.
const int kSize = 64;
// Sent to the page as the hex text "100" in PARAMADDRESS through arg(kAddress, 0, 16).
const qint32 kAddress = 0x100;
// Also the smallest request count accepted on the command line, so each round gets at least one
// request.
const int kRounds = 4;

// For kSize 64 this gives "0x00,0x01,...,0x3f": the PARAMDATA of the page writes and the data of
// the block for the direct writes.
QString byteList()
{
    QStringList bytes;
    for (int i = 0; i < kSize; ++i)
        bytes << QStringLiteral("0x%1").arg(i, 2, 16, QLatin1Char('0'));
    return bytes.join(QLatin1Char(','));
}

QString request(const QString& funcname, const QString& extra = QString())
{
    // The hardware ID goes through literal so its backslashes are escaped in the JSON; extra goes
    // before the closing brace and must start with a comma.
    return QStringLiteral(R"({"funcname":"%1","HardwareID":%2,"DevicePath":"","PARAMSIZE":%3,)"
                          R"("PARAMADDRESS":"%4"%5})")
        .arg(funcname, BenchPage::literal(kHardwareId))
        .arg(kSize)
        .arg(kAddress, 0, 16)
        .arg(extra);
}

// Each call's wall time in microseconds on steady_clock, comparable with the per-request times the
// page reports.
template <typename Call>
std::vector<double> timeCalls(int count, Call call)
{
    std::vector<double> times;
    times.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        call();
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    return times;
}

struct Series {
    std::vector<double> page, direct;
};

void append(std::vector<double>& to, const std::vector<double>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

double perSecond(const std::vector<double>& times)
{
    const double totalUs = std::accumulate(times.begin(), times.end(), 0.0);
    // Throughput when the requests run back to back: 2000 requests totalling 0.5 s give 4000 per
    // second; no samples or zero time give 0.
    return totalUs > 0 ? double(times.size()) / (totalUs / 1e6) : 0;
}

void printRow(const char* name, const Series& series)
{
    const double pageMedian = benchstats::median(series.page);
    const double directMedian = benchstats::median(series.direct);
    std::printf("  %-11s page %7.0f/s median %7.1f us   binding %8.0f/s median %7.1f us   "
                "latency ratio %.1f\n",
                name, perSecond(series.page), pageMedian, perSecond(series.direct), directMedian,
                pageMedian / directMedian);
}

} // namespace

int main(int argc, char** argv)
{
    prepareWebEngine();
    QApplication app(argc, argv);
    // A value below kRounds, or one atoi cannot read, gives 2000.
    const int requests = argc > 1 && atoi(argv[1]) >= kRounds ? atoi(argv[1]) : 2000;

    // A copy of the simulator keeps its state beside itself, away from the build's.
    QTemporaryDir simulatorDir;
    const QString library = simulatorDir.filePath(QStringLiteral("libdc.so"));
    // Done before devices_handler loads the copy, so the variable cannot steer it.
    qunsetenv("DEVSIM_STATE");
    if (!QFile::copy(QStringLiteral(ZQA_APP_DIR "/libdc.so"), library))
        return 1;
    devices_handler device(library);
    if (!device.isLoaded()) {
        std::fprintf(stderr, "bench_device: the simulator did not load\n");
        return 1;
    }
    BridgeDispatcher dispatcher;
    // The getter hands out the local device, so the page commands and the direct calls use the
    // same loaded library and its state.
    registerDeviceCommands(dispatcher, DeviceCommandContext{[&device] { return &device; }, {}});
    ProgramPage page(dispatcher);
    if (!page.open()) {
        std::fprintf(stderr, "bench_device: the page did not load\n");
        return 1;
    }

    const QString read = request(QStringLiteral("readByAddr"));
    const QString write = request(QStringLiteral("writeByAddr"),
                                  QStringLiteral(R"(,"PARAMDATA":"%1")").arg(byteList()));
    DataBlock block;
    block.fillFromByteList(byteList(), kSize);
    // 100 requests of each kind, discarded; a failed warm-up ends the run with status 1 and no
    // message.
    if (page.roundTrips(read, 100).empty() || page.roundTrips(write, 100).empty())
        return 1;
    Series reads, writes;
    const int perRound = requests / kRounds;
    for (int round = 0; round < kRounds; ++round) {
        // In every round: page reads, direct reads, page writes, direct writes, perRound of each.
        append(reads.page, page.roundTrips(read, perRound));
        append(reads.direct, timeCalls(perRound, [&] {
            DataBlock readBack;
            device.read(readBack, kHardwareId, kSize, kAddress);
        }));
        append(writes.page, page.roundTrips(write, perRound));
        append(writes.direct, timeCalls(perRound, [&] { device.write(kHardwareId, block, kSize, kAddress); }));
    }
    std::printf("%d sequential requests of %d bytes each, %d rounds alternating page and binding:\n",
                perRound * kRounds, kSize, kRounds);
    printRow("readByAddr", reads);
    printRow("writeByAddr", writes);
    // Only the page reads are checked for a full count.
    return reads.page.size() == size_t(perRound * kRounds) ? 0 : 1;
}
