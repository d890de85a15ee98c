// queryProfile and modifyProfile from the page on generated 1 MB and 10 MB documents, against
// a bare pugixml load, select, (modify and save,) of the same file in the same run; and the
// peak memory each needs. The two alternate in rounds so that both see the same load.
//
//   bench_documents [rounds]   (default 5 rounds; needs a display: run under
//                               tests/common/xvfb-test.sh)
//
// Times are taken with the heap as the process leaves it (freed blocks are reused, as in the
// running program); the peak memory of one query and one modification each way is taken after
// giving the heap's free memory back, so that it shows what the work needs.

#include "procstatus.h"
#include "programpage.h"
#include "stats.h"

#include "bridge/bridgedispatcher.h"
#include "bridge/documentcache.h"
#include "bridge/documentcommands.h"
#include "platform/doubleclicktime.h"
#include "platform/mousesettings.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <chrono>
#include <cstdio>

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

// pugixml alone: load the file, select, set the attribute, save the file.
double referenceModify(const std::string& path, int value)
{
    const auto start = std::chrono::steady_clock::now();
    pugi::xml_document document;
    document.load_file(path.c_str());
    for (const pugi::xpath_node& match : document.select_nodes(kXpath))
        match.node().attribute("code").set_value(std::to_string(value).c_str());
    document.save_file(path.c_str());
    return elapsedUs(start);
}

QString queryRequest(const QString& file)
{
    return QStringLiteral(R"({"funcname":"queryProfile","filePath":"%1","xpath":"%2"})")
        .arg(file, QLatin1String(kXpath));
}

QString modifyRequest(const QString& file, int value)
{
    return QStringLiteral(R"({"funcname":"modifyProfile","filePath":"%1","xpath":"%2",)"
                          R"("attribute":"code","attributeValue":"%3"})")
        .arg(file, QLatin1String(kXpath))
        .arg(value);
}

struct Figures {
    std::vector<double> programQuery, referenceQuery, programModify, referenceModify;
    qint64 programPeakKiB = 0;
    qint64 referencePeakKiB = 0;
};

void append(std::vector<double>& to, const std::vector<double>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// One round: count of each request through the page, then the same with pugixml alone.
void measure(const ProgramPage& page, const QString& file, const std::string& referencePath,
             int count, Figures& figures)
{
    append(figures.programQuery, page.roundTrips(queryRequest(file), count));
    for (int i = 0; i < count; ++i)
        append(figures.programModify, page.roundTrips(modifyRequest(file, i), 1));
    for (int i = 0; i < count; ++i)
        figures.referenceQuery.push_back(referenceQuery(referencePath));
    for (int i = 0; i < count; ++i)
        figures.referenceModify.push_back(referenceModify(referencePath, i));
}

// Peak growth of the resident size while work runs, in KiB, from a heap given back first.
template <typename Work>
qint64 peakGrowth(Work work)
{
    procstatus::resetPeakMemory();
    const qint64 before = procstatus::statusKiB("VmRSS");
    work();
    return procstatus::statusKiB("VmHWM") - before;
}

// One query and one modification each way, for the memory they need.
void measureMemory(const ProgramPage& page, const QString& file, const std::string& referencePath,
                   Figures& figures)
{
    figures.programPeakKiB = peakGrowth([&] {
        page.roundTrips(queryRequest(file), 1);
        page.roundTrips(modifyRequest(file, 1), 1);
    });
    figures.referencePeakKiB = peakGrowth([&] {
        referenceQuery(referencePath);
        referenceModify(referencePath, 1);
    });
}

void printRow(const char* size, const char* command, const std::vector<double>& program,
              const std::vector<double>& reference)
{
    const double programMs = benchstats::median(program) / 1000;
    const double referenceMs = benchstats::median(reference) / 1000;
    std::printf("  %-6s %-13s page %8.2f ms   pugixml %8.2f ms   ratio %5.2f   (%zu each)\n", size,
                command, programMs, referenceMs, programMs / referenceMs, program.size());
}

} // namespace

int main(int argc, char** argv)
{
    prepareWebEngine();
    QApplication app(argc, argv);
    const int rounds = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : 5;

    QTemporaryDir appDir;
    const Size sizes[] = {{"1 MB", 1 << 20, 6}, {"10 MB", 10 << 20, 2}};
    for (const Size& size : sizes) {
        const QByteArray document = profileDocument(size.bytes);
        for (const QString& copy : {QStringLiteral("page-%1.xml"), QStringLiteral("ref-%1.xml")}) {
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
    ProgramPage page(dispatcher);
    if (!page.open()) {
        std::fprintf(stderr, "bench_documents: the page did not load\n");
        return 1;
    }

    std::printf("median time per request, %d rounds alternating page and pugixml:\n", rounds);
    for (const Size& size : sizes) {
        const QString file = QStringLiteral("page-%1.xml").arg(size.bytes);
        const std::string referencePath =
            appDir.filePath(QStringLiteral("ref-%1.xml").arg(size.bytes)).toStdString();
        Figures figures;
        page.roundTrips(queryRequest(file), 1); // reads the file into the cache
        for (int round = 0; round < rounds; ++round)
            measure(page, file, referencePath, size.requestsPerRound, figures);
        measureMemory(page, file, referencePath, figures);
        printRow(size.name, "queryProfile", figures.programQuery, figures.referenceQuery);
        printRow(size.name, "modifyProfile", figures.programModify, figures.referenceModify);
        std::printf("  %-6s peak resident growth: page road %lld KiB, pugixml %lld KiB\n", size.name,
                    figures.programPeakKiB, figures.referencePeakKiB);
    }
    std::printf("goal: every ratio at most 1.5\n");
    return 0;
}
