// queryProfile and modifyProfile from the page on generated 1 MB and 10 MB documents, against
// a bare pugixml load, select, (modify and save,) of the same file in the same run; and the
// peak memory each needs. The two alternate in rounds so that both see the same load.
//
//   bench_documents [rounds] [--dispatcher-only]
//   bench_documents --history [rounds]     (historybench.h)
//   bench_documents --store [rounds]       (storebench.h)
//   bench_documents --modify-only [requests]
//
// --modify-only times nothing: it sends modifications that must parse to the 1 MB document and
// its copy in turn, then makes as many pugixml edits, for an instruction count under
// valgrind --tool=callgrind --collect-atstart=no '--toggle-collect=*DocumentCommands::modifyProfile*'
// '--toggle-collect=*referenceModify*' (per request: each function's inclusive count / requests).
//
// (default 5 rounds; the page needs a display: run under tests/common/xvfb-test.sh).
// --dispatcher-only sends the requests straight to the dispatcher, without page or display,
// for profilers (perf, valgrind).
//
// The document commands keep the document last read parsed while its text stays the same, so a
// request costs two different amounts: one that must parse the cached text does the work pugixml
// does here (the file's bytes are already in memory, the answer goes through the page), one that
// finds its document kept parsed skips the parse. Each round therefore times
//   - queries and modifications that must parse: to the document and a copy of it in turn;
//   - queries that find the document kept (the page's repeated queries), and modifications that
//     follow a query of the same document (the page's usual order), which find it kept too.
// A modification changes only the cached text; the file changes at the write-out ("savexml").
// So modifyProfile is compared with pugixml serialising the edited document into memory, and
// modifyProfile followed by savexml with pugixml saving the file.
// The goal is judged on the requests that must parse, the like-for-like comparison. The very
// first query of a document, which also reads the file into the cache, is timed once, on a heap
// just given back to the system, against one pugixml query in the same state.
//
// Times are taken with the heap as the process leaves it (freed blocks are reused, as in the
// running program). Memory, after giving the heap's free memory back: the peak resident size
// during one query and one modification (and during the first request, which reads the file),
// the resident size kept after the query, and the resident size once the page has been idle a
// while, all above what the process held before the document was first opened (so the cached
// text and a parsed document kept count).

#include "historybench.h"
#include "storebench.h"
#include "procstatus.h"
#include "programpage.h"
#include "stats.h"

#include "bridge/bridgedispatcher.h"
#include "documents/documentcache.h"
#include "bridge/documentcommands.h"
#include "bridge/pagedocuments.h"
#include "cef/cef_message_router.h"
#include "platform/doubleclicktime.h"
#include "platform/mousesettings.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <pugixml.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

const char* const kXpath = "/root/profile[@id='7']/key[@index='3']";

struct Size {
    const char* name;
    qint64 bytes;
    int requestsPerRound;
};

// A profile document of about bytes: profiles of 170 keys each, like the page keeps.
QByteArray profileDocument(qint64 bytes)
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<root>\n";
    text.reserve(bytes + 4096);
    for (int profile = 0; text.size() < bytes; ++profile) {
        text += "\t<profile id=\"" + QByteArray::number(profile) + "\" name=\"Profile "
                + QByteArray::number(profile) + "\">\n";
        for (int key = 0; key < 170 && text.size() < bytes; ++key)
            text += "\t\t<key index=\"" + QByteArray::number(key)
                    + "\" code=\"0x01,0x02,0x03,0x04\" mode=\"1\"/>\n";
        text += "\t</profile>\n";
    }
    return text + "</root>\n";
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override
    {
        text.append(static_cast<const char*>(data), size);
    }
};

double elapsedUs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// pugixml alone: load the file, select, print the matches.
double referenceQuery(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    pugi::xml_document document;
    document.load_file(path.c_str());
    StringWriter writer;
    for (const pugi::xpath_node& match : document.select_nodes(kXpath))
        match.node().print(writer);
    return elapsedUs(start);
}

// pugixml alone: load the file, select, set the attribute, save the file (or, as a document
// command does until the write-out, only serialise it, into room for the whole text).
double referenceModify(const std::string& path, int value, bool toFile = true)
{
    const auto start = std::chrono::steady_clock::now();
    pugi::xml_document document;
    document.load_file(path.c_str());
    for (const pugi::xpath_node& match : document.select_nodes(kXpath))
        match.node().attribute("code").set_value(std::to_string(value).c_str());
    if (toFile) {
        document.save_file(path.c_str());
    } else {
        StringWriter writer;
        writer.text.reserve(std::size_t(QFileInfo(QString::fromStdString(path)).size()));
        document.save(writer);
    }
    return elapsedUs(start);
}

QString queryRequest(const QString& file)
{
    return QStringLiteral(R"({"funcname":"queryProfile","filePath":"%1","xpath":"%2"})")
        .arg(file, QLatin1String(kXpath));
}

const QString kSaveRequest = QStringLiteral(R"({"funcname":"savexml"})");

QString modifyRequest(const QString& file, int value)
{
    return QStringLiteral(R"({"funcname":"modifyProfile","filePath":"%1","xpath":"%2",)"
                          R"("attribute":"code","attributeValue":"%3"})")
        .arg(file, QLatin1String(kXpath))
        .arg(value);
}

// Sends a request count times in a row; the time of each in microseconds.
using Road = std::function<std::vector<double>(const QString& request, int count)>;

// A callback that takes the answer and drops it.
class DroppedAnswer : public CefMessageRouterBrowserSide::Callback {
public:
    void Success(const CefString&) override {}
    void Failure(int, const CefString&) override {}
    IMPLEMENT_REFCOUNTING(DroppedAnswer);
};

Road dispatcherRoad(const BridgeDispatcher& dispatcher)
{
    return [&dispatcher](const QString& request, int count) {
        std::vector<double> times;
        for (int i = 0; i < count; ++i) {
            const auto start = std::chrono::steady_clock::now();
            CefRefPtr<DroppedAnswer> answer = new DroppedAnswer;
            dispatcher.handleRequest(request, answer.get());
            times.push_back(elapsedUs(start));
        }
        return times;
    };
}

struct Figures {
    std::vector<double> programReadingQuery, programParsingQuery, programKeptQuery,
        programParsingModify, programParsingModifySave, programKeptModify, referenceQuery,
        referenceEdit, referenceModify, referenceTrimmedQuery;
    qint64 programOpenPeakKiB = 0;
    qint64 programPeakKiB = 0;
    qint64 programKeptKiB = 0;
    qint64 programIdleKiB = 0;
    qint64 referencePeakKiB = 0;
    // Fresh pages taken by the modifications that must parse, and by pugixml's edits.
    long programParsingModifyFaults = 0;
    long referenceEditFaults = 0;
};

// Minor page faults of the process so far: each is a fresh page the kernel had to hand over,
// about 10 µs on these machines, and unlike wall time the count does not depend on the load.
long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void append(std::vector<double>& to, const std::vector<double>& times)
{
    to.insert(to.end(), times.begin(), times.end());
}

// One round: count of each kind of request through the page, then count of each with pugixml
// alone. file and otherFile are copies of one document, both in the cache.
void measure(const Road& road, const QString& file, const QString& otherFile,
             const std::string& referencePath, int count, Figures& figures)
{
    // In turn, so that each must parse: the request before left the other document kept.
    for (int i = 0; i < count; ++i)
        append(figures.programParsingQuery, road(queryRequest(i % 2 ? file : otherFile), 1));
    const long programFaults = minorFaults();
    for (int i = 0; i < count; ++i)
        append(figures.programParsingModify, road(modifyRequest(i % 2 ? file : otherFile, i), 1));
    figures.programParsingModifyFaults += minorFaults() - programFaults;
    // The edit on disk: each modification followed by the write-out of the document.
    for (int i = 0; i < count; ++i) {
        const double modify = road(modifyRequest(i % 2 ? file : otherFile, i), 1).front();
        figures.programParsingModifySave.push_back(modify + road(kSaveRequest, 1).front());
    }
    road(queryRequest(file), 1); // parses the text the modifications left
    append(figures.programKeptQuery, road(queryRequest(file), count));
    for (int i = 0; i < count; ++i) {
        road(queryRequest(file), 1); // parses the text the modification before left
        append(figures.programKeptModify, road(modifyRequest(file, i), 1));
    }
    for (int i = 0; i < count; ++i)
        figures.referenceQuery.push_back(referenceQuery(referencePath));
    const long referenceFaults = minorFaults();
    for (int i = 0; i < count; ++i)
        figures.referenceEdit.push_back(referenceModify(referencePath, i, false));
    figures.referenceEditFaults += minorFaults() - referenceFaults;
    for (int i = 0; i < count; ++i)
        figures.referenceModify.push_back(referenceModify(referencePath, i));
}

// The resident size in KiB after the heap's free memory was given back.
qint64 residentKiB()
{
    procstatus::resetPeakMemory();
    return procstatus::statusKiB("VmRSS");
}

// The peak resident size while work runs, in KiB, from a heap given back first.
template <typename Work>
qint64 peakKiB(Work work)
{
    procstatus::resetPeakMemory();
    work();
    return procstatus::statusKiB("VmHWM");
}

// The commands let go of a kept parsed document when the page has not used it for a while.
constexpr int kIdleMs = PageDocuments::kKeptIdleMs + 1000;

qint64 residentAfterIdle()
{
    QEventLoop idle;
    QTimer::singleShot(kIdleMs, &idle, &QEventLoop::quit);
    idle.exec();
    return residentKiB();
}

// One query and one modification each way, for the memory they need, above baseKiB: what the
// process held before the page's document was first opened.
void measureMemory(const Road& road, const QString& file, const std::string& referencePath,
                   qint64 baseKiB, Figures& figures)
{
    const qint64 queryPeakKiB = peakKiB([&] { road(queryRequest(file), 1); });
    // The most kept between requests: the text and the document parsed for the query.
    figures.programKeptKiB = residentKiB() - baseKiB;
    const qint64 modifyPeakKiB = peakKiB([&] { road(modifyRequest(file, 1), 1); });
    figures.programPeakKiB = std::max(queryPeakKiB, modifyPeakKiB) - baseKiB;
    const qint64 before = residentKiB();
    figures.referencePeakKiB = peakKiB([&] {
        referenceQuery(referencePath);
        referenceModify(referencePath, 1);
    }) - before;
}

void printRow(const char* size, const char* command, const char* road,
              const std::vector<double>& program, const std::vector<double>& reference)
{
    const double programMs = benchstats::median(program) / 1000;
    const double referenceMs = benchstats::median(reference) / 1000;
    std::printf("  %-6s %-33s %s %8.2f ms   pugixml %8.2f ms   ratio %5.2f   (%zu)\n", size,
                command, road, programMs, referenceMs, programMs / referenceMs, program.size());
}

} // namespace

int main(int argc, char** argv)
{
    int rounds = 5;
    bool dispatcherOnly = false;
    bool history = false;
    bool store = false;
    bool modifyOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dispatcher-only") == 0)
            dispatcherOnly = true;
        else if (std::strcmp(argv[i], "--history") == 0)
            history = true;
        else if (std::strcmp(argv[i], "--store") == 0)
            store = true;
        else if (std::strcmp(argv[i], "--modify-only") == 0)
            modifyOnly = dispatcherOnly = true;
        else if (atoi(argv[i]) > 0)
            rounds = atoi(argv[i]);
    }
    if (store) {
        QCoreApplication app(argc, argv);
        return runStoreBench(rounds == 5 ? 60 : rounds, &profileDocument);
    }
    if (history) {
        QCoreApplication app(argc, argv);
        return runHistoryBench(rounds == 5 ? 60 : rounds, &profileDocument);
    }
    if (!dispatcherOnly)
        prepareWebEngine();
    std::unique_ptr<QCoreApplication> app;
    if (dispatcherOnly)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);

    QTemporaryDir appDir;
    const Size sizes[] = {{"1 MB", 1 << 20, 6}, {"10 MB", 10 << 20, 2}};
    for (const Size& size : sizes) {
        const QByteArray document = profileDocument(size.bytes);
        for (const QString& copy : {QStringLiteral("page-%1.xml"), QStringLiteral("other-%1.xml"),
                                     QStringLiteral("ref-%1.xml")}) {
            QFile file(appDir.filePath(copy.arg(size.bytes)));
            if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
                return 1;
        }
    }
    BridgeDispatcher dispatcher;
    DocumentCache cache;
    // The double-click time as the main window sets it: through the desktop's settings stores.
    platform::DoubleClickTime doubleClickTime(platform::setDoubleClickTime);
    registerDocumentCommands(dispatcher, cache, appDir.path() + QLatin1Char('/'),
                             [&](int milliseconds) { doubleClickTime.apply(milliseconds); });
    std::unique_ptr<ProgramPage> page;
    Road road = dispatcherRoad(dispatcher);
    if (!dispatcherOnly) {
        page = std::make_unique<ProgramPage>(dispatcher);
        if (!page->open()) {
            std::fprintf(stderr, "bench_documents: the page did not load\n");
            return 1;
        }
        road = [&page](const QString& request, int count) { return page->roundTrips(request, count); };
    }
    const char* const roadName = dispatcherOnly ? "dispatcher" : "page";
    if (modifyOnly) {
        const qint64 bytes = sizes[0].bytes;
        const QString file = QStringLiteral("page-%1.xml").arg(bytes);
        const QString otherFile = QStringLiteral("other-%1.xml").arg(bytes);
        const std::string referencePath =
            appDir.filePath(QStringLiteral("ref-%1.xml").arg(bytes)).toStdString();
        road(queryRequest(file), 1); // both copies into the cache
        road(queryRequest(otherFile), 1);
        const long programFaults = minorFaults();
        for (int i = 0; i < rounds; ++i)
            road(modifyRequest(i % 2 ? file : otherFile, i), 1);
        const long referenceFaults = minorFaults();
        for (int i = 0; i < rounds; ++i)
            referenceModify(referencePath, i, false);
        std::printf("%d modifications of 1 MB that must parse; fresh pages per request: %s %.0f, "
                    "pugixml %.0f\n",
                    rounds, roadName, double(referenceFaults - programFaults) / rounds,
                    double(minorFaults() - referenceFaults) / rounds);
        return 0;
    }

    std::printf("median time per request, %d rounds alternating %s and pugixml:\n", rounds, roadName);
    for (const Size& size : sizes) {
        const QString file = QStringLiteral("page-%1.xml").arg(size.bytes);
        const QString otherFile = QStringLiteral("other-%1.xml").arg(size.bytes);
        const std::string referencePath =
            appDir.filePath(QStringLiteral("ref-%1.xml").arg(size.bytes)).toStdString();
        Figures figures;
        // After the size before has let go of its parsed documents.
        const qint64 baseKiB = residentAfterIdle();
        // The first request reads the file into the cache.
        figures.programOpenPeakKiB = peakKiB([&] {
            append(figures.programReadingQuery, road(queryRequest(file), 1));
        }) - baseKiB;
        // It runs on a heap just given back to the system: so does its pugixml counterpart.
        procstatus::resetPeakMemory();
        figures.referenceTrimmedQuery.push_back(referenceQuery(referencePath));
        // Memory with one document in the cache.
        measureMemory(road, file, referencePath, baseKiB, figures);
        figures.programIdleKiB = residentAfterIdle() - baseKiB;
        road(queryRequest(otherFile), 1); // reads the copy into the cache
        for (int round = 0; round < rounds; ++round)
            measure(road, file, otherFile, referencePath, size.requestsPerRound, figures);
        printRow(size.name, "queryProfile, must parse", roadName, figures.programParsingQuery,
                 figures.referenceQuery);
        printRow(size.name, "modifyProfile, must parse", roadName, figures.programParsingModify,
                 figures.referenceEdit);
        const double requests = double(rounds) * size.requestsPerRound;
        std::printf("  %-6s modifyProfile, must parse: fresh pages per request %s %.0f, "
                    "pugixml %.0f\n",
                    size.name, roadName, figures.programParsingModifyFaults / requests,
                    figures.referenceEditFaults / requests);
        printRow(size.name, "modifyProfile+savexml, must parse", roadName,
                 figures.programParsingModifySave, figures.referenceModify);
        printRow(size.name, "queryProfile, kept parsed", roadName, figures.programKeptQuery,
                 figures.referenceQuery);
        printRow(size.name, "modifyProfile after a query", roadName, figures.programKeptModify,
                 figures.referenceEdit);
        printRow(size.name, "queryProfile reading the file", roadName,
                 figures.programReadingQuery, figures.referenceTrimmedQuery);
        std::printf("  %-6s resident above the start: %s road peak %lld KiB (first request, "
                    "reading the file: %lld KiB), kept %lld KiB, %d s later %lld KiB; "
                    "pugixml peak %lld KiB\n",
                    size.name, roadName, figures.programPeakKiB, figures.programOpenPeakKiB,
                    figures.programKeptKiB, kIdleMs / 1000, figures.programIdleKiB,
                    figures.referencePeakKiB);
    }
    std::printf("goal: at most 1.5 for the requests that must parse\n");
    return 0;
}
