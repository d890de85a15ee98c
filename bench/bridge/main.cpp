// The page's round trip of a cheap command against a bare Qt WebChannel echo in the same kind
// of page, both in this process, run in alternating rounds so that both see the same load; and
// the events per second each page receives.
//
//   bench_bridge [requests [events]]   (default 10000 and 20000; needs a display: run under
//                                       tests/common/xvfb-test.sh)
//   bench_bridge --program-only N      only the program's road, for a profiler
//   bench_bridge --bare-only N         only the bare echo

#include "barepage.h"
#include "programpage.h"
#include "stats.h"

#include "bridge/bridgedispatcher.h"
#include "bridge/devicecommands.h"
#include "browser/clienthandler.h"

#include <QApplication>

#include <cstdio>

namespace {

// readByAddr of one byte without a device library: a real command that answers at once.
const char* const kCheapRequest =
    R"({"funcname":"readByAddr","HardwareID":"HID\\Vid_04d9&Pid_a0d1\\ZQA300","DevicePath":"",)"
    R"("PARAMSIZE":1,"PARAMADDRESS":"0"})";
// The requests are split into this many rounds; a request count below it falls back to the
// default, so each round gets at least one, e.g. 10000 gives 500 per round.
const int kRounds = 20;
// How many event-rate measurements each page gets; the median of them is printed.
const int kEventTrials = 3;

void append(std::vector<double>& to, const std::vector<double>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

void printRoundTrips(const char* name, const std::vector<double>& times)
{
    std::printf("  %-28s median %7.1f us  p99 %7.1f us  (%zu requests)\n", name,
                benchstats::median(times), benchstats::p99(times), times.size());
}

// All count events go through the client handler's onDeviceData at once on the GUI thread, without
// waiting; the page's callbacks set by kSend count them through bench.event.
double programEventRate(const ProgramPage& page, int count)
{
    page.resetEvents();
    CefRefPtr<ClientHandler> handler = ClientHandler::instance();
    for (int i = 0; i < count; ++i)
        handler->onDeviceData(QStringLiteral("0011aabbccddeeff"));
    return page.eventRate(count);
}

// Each emission of the echo object's signal reaches bench.event through the WebChannel.
double bareEventRate(BarePage& page, int count)
{
    page.resetEvents();
    for (int i = 0; i < count; ++i)
        emit page.object().event(QStringLiteral("0011aabbccddeeff"));
    return page.eventRate(count);
}

} // namespace

int main(int argc, char** argv)
{
    prepareWebEngine();
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool programOnly = args.value(0) == QLatin1String("--program-only");
    const bool bareOnly = args.value(0) == QLatin1String("--bare-only");
    if (programOnly || bareOnly)
        args.removeFirst();
    // A count below kRounds, or a non-number which toInt turns into 0, gives 10000. Events must
    // exceed 1 because eventRate divides by count - 1 intervals.
    const int requests = args.value(0).toInt() >= kRounds ? args.value(0).toInt() : 10000;
    const int events = args.value(1).toInt() > 1 ? args.value(1).toInt() : 20000;

    if (bareOnly) {
        BarePage bare;
        const std::vector<double> times =
            bare.open() ? bare.roundTrips(QString::fromUtf8(kCheapRequest), requests)
                        : std::vector<double>();
        printRoundTrips("bare WebChannel echo", times);
        // Exit status 1 when the page did not load or the run did not finish, both of which leave
        // times empty.
        return times.empty() ? 1 : 0;
    }
    BridgeDispatcher dispatcher;
    // The commands are registered with a default context, so the program page goes through the
    // real dispatcher and readByAddr.
    registerDeviceCommands(dispatcher, DeviceCommandContext{});
    ProgramPage program(dispatcher);
    if (!program.open()) {
        std::fprintf(stderr, "bench_bridge: the program's page did not load\n");
        return 1;
    }
    if (programOnly) {
        const std::vector<double> times = program.roundTrips(QString::fromUtf8(kCheapRequest), requests);
        printRoundTrips("program page, cefQuery", times);
        return times.empty() ? 1 : 0;
    }
    BarePage bare;
    if (!bare.open()) {
        std::fprintf(stderr, "bench_bridge: the bare page did not load\n");
        return 1;
    }
    const QString request = QString::fromUtf8(kCheapRequest);
    // 500 requests on each side, discarded, so first-call costs stay out of the rounds.
    if (program.roundTrips(request, 500).empty() || bare.roundTrips(request, 500).empty()) {
        std::fprintf(stderr, "bench_bridge: a warm-up run did not finish\n");
        return 1;
    }
    std::vector<double> programTimes, bareTimes, roundRatios;
    // The remainder is dropped: 10050 requests give 502 per round, 10040 in all.
    const int perRound = requests / kRounds;
    for (int round = 0; round < kRounds; ++round) {
        // Alternating which goes first keeps a drift in the load from favouring one side.
        std::vector<double> programRound, bareRound;
        if (round % 2 == 0) {
            programRound = program.roundTrips(request, perRound);
            bareRound = bare.roundTrips(request, perRound);
        } else {
            bareRound = bare.roundTrips(request, perRound);
            programRound = program.roundTrips(request, perRound);
        }
        append(programTimes, programRound);
        append(bareTimes, bareRound);
        // One ratio per round, so the spread between rounds shows beside the pooled figures.
        roundRatios.push_back(benchstats::median(programRound) / benchstats::median(bareRound));
    }
    std::printf("sequential round trips, %d rounds of %d each, alternating:\n", kRounds, perRound);
    printRoundTrips("program page, cefQuery", programTimes);
    printRoundTrips("bare WebChannel echo", bareTimes);
    // Ratios of the pooled medians and of the pooled p99s, not the median of the round ratios.
    std::printf("  ratio program / bare: median %.2f (goal at most 1.3), p99 %.2f (goal at most 1.5)\n",
                benchstats::median(programTimes) / benchstats::median(bareTimes),
                benchstats::p99(programTimes) / benchstats::p99(bareTimes));
    // Quantile 0 is the lowest value, and quantile 1 the highest because its rank is clamped to
    // the last sample.
    std::printf("  median ratio of the single rounds: lowest %.2f, median %.2f, highest %.2f\n",
                benchstats::quantile(roundRatios, 0), benchstats::median(roundRatios),
                benchstats::quantile(roundRatios, 1));

    std::vector<double> programRates, bareRates;
    for (int trial = 0; trial < kEventTrials; ++trial) {
        programRates.push_back(programEventRate(program, events));
        bareRates.push_back(bareEventRate(bare, events));
    }
    const double programRate = benchstats::median(programRates);
    const double bareRate = benchstats::median(bareRates);
    std::printf("events received by the page, %d sent at once from the GUI thread, median of %d:\n"
                "  program page, \"onDeviceData\" %9.0f per second\n"
                "  bare WebChannel signal        %9.0f per second\n"
                "  ratio program / bare %.2f\n",
                events, kEventTrials, programRate, bareRate, programRate / bareRate);
    // Success only when every program round returned its full count; a round that timed out adds
    // nothing and shortens programTimes.
    return programTimes.size() == size_t(perRound * kRounds) ? 0 : 1;
}
