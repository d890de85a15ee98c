/*
 * Builds random request texts to throw at a request handler. next() picks one generator by weight,
 * and each generator builds JSON-like text from the command table and the value lists above. Every
 * random choice goes through below(), which draws from random_, and std::shuffle uses the same
 * engine. So a fixed seed, whether from ZQA_FUZZ_SEED or passed in, replays the same sequence of
 * requests on the same build. wellFormed() is the base shape that wrongTypes() and mutated() start
 * from, and memberValue() gives each named member a value of its own kind.
 */
#include "fuzzrequests.h"

#include <QMap>

#include <algorithm>

#include <chrono>

namespace {

// repeated() stops at the first whole piece that reaches this count of UTF-16 code units, so huge
// texts run slightly past 1048576 units.
const int kHugeLength = 1 << 20; // about 1 MB of text

// Each command with the members it reads, required or not.
const QMap<QString, QStringList>& commands()
{
    // QMap keeps the keys sorted, so commandName() picks from a stable order for a given seed. A
    // name that is not in the table gets an empty member list from value(), so such requests carry
    // only funcname.
    static const QMap<QString, QStringList> table = {
        {"getDevicesList", {}},
        {"readDevicesProp", {"HardwareID", "DevicePath", "PARAMSIZE", "PARAMID"}},
        {"writeDevicesProp", {"HardwareID", "DevicePath", "PARAMSIZE", "PARAMID", "PARAMDATA"}},
        {"readByAddr", {"HardwareID", "DevicePath", "PARAMSIZE", "PARAMADDRESS"}},
        {"writeByAddr", {"HardwareID", "DevicePath", "PARAMSIZE", "PARAMADDRESS", "PARAMDATA"}},
        {"notifyDevice", {"HardwareID", "NotifyType", "NotifyData"}},
        {"isPropEmpty", {"HardwareID", "DevicePath", "PARAMSIZE", "PARAMADDRESS"}},
        {"cleanMacroByAddr", {"HardwareID", "DevicePath", "PARAMSIZE", "PARAMADDRESS"}},
        {"writeMacroByAddr",
         {"HardwareID", "DevicePath", "PARAMSIZE", "PARAMADDRESS", "PARAMDATA"}},
        {"queryProfile", {"filePath", "xpath"}},
        {"nodeCounterProfile", {"filePath", "xpath"}},
        {"modifyProfile", {"filePath", "xpath", "attribute", "attributeValue"}},
        {"modifyProfileEx", {"filePath", "xpath", "subTreeString"}},
        {"modifyRemoveProfile", {"filePath", "xpath"}},
        {"modifyAddProfile", {"filePath", "xpath", "attribute", "attributeValue", "addNodeName"}},
        {"modifyReplaceProfile", {"srcFilePath", "desFilePath", "srcXpath", "desXpath"}},
        {"modifyReplaceProfileEx", {"srcFilePath", "desFilePath", "srcXpath", "desXpath"}},
        {"resetProfile", {"srcFilePath", "desFilePath"}},
        {"queryHexByte", {"filePath", "xpath", "args"}},
        {"savexml", {}},
        {"saveXmlAs", {"srcFilePath", "desFilePath", "xpath"}},
        {"echo", {"text"}},
    };
    return table;
}

// The same ID exact and lower-cased, plus an empty one and an unknown one, to test how IDs are
// matched.
const QStringList kHardwareIds = {"HID\\Vid_04d9&Pid_a0d1\\ZQA300", "", "hid\\vid_04d9&pid_a0d1\\zqa300",
                                  "nobody"};
// Names relative to the view folder: the three documentNames(), a missing file, traversal out of
// the folder, dot and slash variants, the empty name, and a case change.
const QStringList kPagePaths = {"profile.xml", "other.xml", "broken.xml", "missing.xml",
                                "../outside.xml", "./profile.xml", ".//other.xml",
                                "sub/../profile.xml", "", "/", "..", "../../../../etc/hostname",
                                "profile.xml/", "PROFILE.XML"};
// Valid paths and predicates mixed with a function expression, the empty path and unclosed
// brackets.
const QStringList kXpaths = {"/root/profile", "//key", "/root/lights/light[@id='1']", "/", "//*",
                             "//@code", "/root/macro", "/library/profile", "count(//*)", "",
                             "(((", "//key[", "/root/profile/key[@index=1]", "//light[@a]",
                             "/root/*[last()]", "//text()", "//node()"};
const QStringList kSubTrees = {"<key index=\"9\"/>", "<a><b c=\"d\"/></a><e/>", "", "<broken",
                               "<?xml version=\"1.0\"?><x/>", "text only", "<!-- c --><y/>",
                               "<a>&undefined;</a>"};
// Targets for saveXmlAs, including the empty name, dot names and a digits-only name.
const QStringList kExportNames = {"a.pfd", "b.pfd", "5", "", ".", "..", "..x", "-", "export"};
// Export files the fuzz target lays out, damaged in different ways.
const QStringList kDamagedExports = {"truncated.pfd", "hugelength.pfd", "notbase64.pfd",
                                     "deep.pfd", "empty.pfd"};

// Appends whole pieces until the size reaches length, so the result can be up to piece.size() - 1
// longer: piece "ff," with length 4 gives "ff,ff," of size 6. A length of 0 or less gives an empty
// text.
QString repeated(const QString& piece, int length)
{
    QString text;
    text.reserve(length + piece.size());
    while (text.size() < length)
        text += piece;
    return text;
}

} // namespace

FuzzRequests::FuzzRequests(quint64 seed) : random_(seed) {}

quint64 FuzzRequests::seedFromEnvironment()
{
    bool ok = false;
    // Base 0 accepts decimal, a 0x hexadecimal prefix or a leading-zero octal, so "0x10" gives
    // seed 16. If the text does not parse, clock ticks mixed with random_device give a seed that
    // differs between runs.
    const quint64 seed = qEnvironmentVariable("ZQA_FUZZ_SEED").toULongLong(&ok, 0);
    if (ok)
        return seed;
    return quint64(std::chrono::steady_clock::now().time_since_epoch().count())
           ^ quint64(std::random_device{}());
}

int FuzzRequests::countFromEnvironment(int fallback)
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("ZQA_FUZZ_COUNT", &ok);
    // A value that is unset, unparsable, zero or negative falls back, so "0" and "-3" both give
    // fallback.
    return ok && count > 0 ? count : fallback;
}

QStringList FuzzRequests::documentNames()
{
    return {"profile.xml", "other.xml", "broken.xml"};
}

QString FuzzRequests::next()
{
    // Out of 1000 draws: 0–4 huge (0.5%), 5–299 wellFormed (29.5%), 300–499 wrongTypes (20%),
    // 500–749 mutated (25%), 750–849 notAnObject (10%), 850–899 deeplyNested (5%), 900–999
    // windowCommand (10%).
    const int kind = below(1000);
    if (kind < 5)
        return huge();
    if (kind < 300)
        return wellFormed(true);
    if (kind < 500)
        return wrongTypes();
    if (kind < 750)
        return mutated();
    if (kind < 850)
        return notAnObject();
    if (kind < 900)
        return deeplyNested();
    return windowCommand();
}

int FuzzRequests::below(int bound)
{
    // Returns 0..bound-1 inclusive, so bound must be at least 1. Every list passed to pick() is
    // non-empty, and mutated() checks for empty text before calling it.
    return int(std::uniform_int_distribution<int>(0, bound - 1)(random_));
}

bool FuzzRequests::chance(int percent)
{
    // below(100) gives 0..99, so chance(3) is true for 3 of the 100 values and chance(100) is
    // always true.
    return below(100) < percent;
}

QString FuzzRequests::pick(const QStringList& choices)
{
    return choices.at(below(choices.size()));
}

// Leaving out saveXmlAs keeps the request from writing an export file. In 3 of 100 draws the name
// is a near-miss or an empty name that is not a table key.
QString FuzzRequests::commandName(bool mayWriteExport)
{
    QStringList names = commands().keys();
    if (!mayWriteExport)
        names.removeAll(QStringLiteral("saveXmlAs"));
    if (chance(3))
        return pick({"Echo", "nothing", "", "savexml ", "queryprofile", "__proto__", "constructor"});
    return pick(names);
}

// Texts with the code units that tend to break conversions: NUL and other controls, unpaired
// surrogates of both halves, XML and list separators.
QString FuzzRequests::oddText(int maxLength)
{
    // The length runs from 0 to maxLength inclusive. Case 6 adds two code units, so the text can
    // grow past that length.
    const int length = below(maxLength + 1);
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i) {
        switch (below(10)) {
        case 0: text += QChar(char16_t(0)); break;
        // High and low surrogates are added one at a time, so they stay unpaired unless two
        // neighbours happen to pair up. Case 4 can also yield any surrogate.
        case 1: text += QChar(char16_t(0xD800 + below(0x400))); break;
        case 2: text += QChar(char16_t(0xDC00 + below(0x400))); break;
        case 3: text += QChar(char16_t(1 + below(31))); break;
        case 4: text += QChar(char16_t(below(0x10000))); break;
        case 5: text += pick({"<", ">", "&", "'", "\"", ";", ",", "%", "/", "\\", "0x", "..", "[", "("}); break;
        case 6: text += QString::fromUtf16(u"\U0001F600"); break;
        default: text += QChar(char16_t(32 + below(95))); break;
        }
    }
    return text;
}

// text as a JSON string; unpaired surrogates and NUL are written raw or escaped, by chance.
QString FuzzRequests::jsonString(const QString& text)
{
    QString json = QStringLiteral("\"");
    const bool escapeAll = chance(50);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '"' || u == '\\')
            json += QStringLiteral("\\") + c;
        else if (u < 0x20 || (escapeAll && (u >= 0x7F))) {
            static const char digits[] = "0123456789abcdef";
            json += QLatin1String("\\u");
            // Shifts of 12, 8, 4 and 0 give four hex digits, high digit first: 0x1F becomes
            // "001f".
            for (int shift = 12; shift >= 0; shift -= 4)
                json += QLatin1Char(digits[(u >> shift) & 0xF]);
        } else
            json += c;
    }
    return json + QLatin1Char('"');
}

QString FuzzRequests::hugeNumber()
{
    // Edge numbers: past double range, 2^53+1 (not exact as a double), just past the int32 and
    // uint32 limits, a subnormal, negative zero, and fractions where an integer is read.
    return pick({"1e308", "-1e308", "1e999", "-1e999", "9007199254740993", "2147483648",
                 "-2147483649", "4294967296", "1e-320", "12345678901234567890123456789", "-0",
                 "0.5", "2048.9999999", "-2048", "1E2", "0e0"});
}

QString FuzzRequests::anyJsonValue(int depth)
{
    // Once depth is above 3 only scalar cases 0–5 can be drawn, so containers nest at most four
    // deep. Each array or object holds 0 to 3 items.
    switch (below(depth > 3 ? 6 : 8)) {
    case 0: return QString::number(below(5000) - 1000);
    case 1: return hugeNumber();
    case 2: return pick({"true", "false", "null"});
    case 3:
    case 4:
    case 5: return jsonString(oddText(24));
    case 6: {
        QStringList items;
        for (int i = below(4); i > 0; --i)
            items << anyJsonValue(depth + 1);
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    default: {
        QStringList members;
        for (int i = below(4); i > 0; --i)
            members << jsonString(oddText(6)) + QLatin1Char(':') + anyJsonValue(depth + 1);
        return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    }
}

// A value of the member's own kind, mostly sensible, sometimes odd.
QString FuzzRequests::memberValue(const QString& funcname, const QString& member)
{
    // This check comes before the 10% odd-text branch, so a saveXmlAs target is always an export
    // name or a non-string, never random text.
    if (member == QLatin1String("desFilePath") && funcname == QLatin1String("saveXmlAs"))
        return chance(80) ? jsonString(pick(kExportNames)) : pick({"5", "true", "null", "[]"});
    if (chance(10))
        return jsonString(oddText(16));
    if (member == QLatin1String("HardwareID"))
        return jsonString(pick(kHardwareIds));
    // Half the time a plain export name, half the time one of the damaged files.
    if (member == QLatin1String("srcFilePath") && funcname == QLatin1String("modifyReplaceProfileEx"))
        return jsonString(pick(chance(50) ? kExportNames : kDamagedExports));
    // DevicePath is always empty unless the odd-text branch was taken.
    if (member == QLatin1String("DevicePath"))
        return jsonString(QString());
    if (member == QLatin1String("PARAMSIZE") || member == QLatin1String("PARAMID")
        || member.startsWith(QLatin1String("Notify"))) {
        if (chance(20))
            return hugeNumber();
        // Half the draws fall in 0..16 and half in -50..2149. Each number is then sent bare or
        // quoted with equal odds.
        const QString number = QString::number(below(2) ? below(17) : below(2200) - 50);
        return chance(50) ? number : jsonString(number);
    }
    if (member == QLatin1String("PARAMADDRESS"))
        return jsonString(pick({"0x10", "8000", "ffff", "fff0", "10000", "-1", "0x7fffffff",
                                "zz", "", " 0X20", "-0x10", "123456789abcdef"}));
    if (member == QLatin1String("PARAMDATA")) {
        QStringList bytes;
        // From 0 to 19 values up to 0x1ff, so some do not fit in a byte, as in "1a,1ff".
        for (int i = below(20); i > 0; --i)
            bytes << QString::number(below(0x200), 16);
        return jsonString(bytes.join(QLatin1Char(',')));
    }
    // This runs after the modifyReplaceProfileEx check, so srcFilePath lands here only for other
    // commands. It also has to come before the "path" suffix test, which would catch filePath as
    // well.
    if (member.endsWith(QLatin1String("FilePath")) || member == QLatin1String("filePath"))
        return jsonString(pick(kPagePaths));
    // Catches xpath, srcXpath and desXpath.
    if (member.endsWith(QLatin1String("path"), Qt::CaseInsensitive))
        return jsonString(pick(kXpaths));
    if (member == QLatin1String("subTreeString"))
        return jsonString(pick(kSubTrees));
    if (member == QLatin1String("attribute"))
        return jsonString(pick({"a;b", "code", "index;code", "id", ";", "", "a;;b", "name"}));
    if (member == QLatin1String("attributeValue") || member == QLatin1String("args"))
        return jsonString(pick({"1;2", "", "x", ";;", "0x10,0x20", "%;%", "v1;v2;v3"}));
    if (member == QLatin1String("addNodeName"))
        return jsonString(pick({"key", "", "a b", "<x>", "light", "x:y"}));
    return jsonString(oddText(32));
}

QString FuzzRequests::wellFormed(bool mayWriteExport)
{
    const QString funcname = commandName(mayWriteExport);
    // funcname is always present. Shuffling moves it, along with every other member, to a random
    // position.
    QStringList members = {QStringLiteral("\"funcname\":") + jsonString(funcname)};
    for (const QString& member : commands().value(funcname)) {
        // Each listed member is left out in 5 of 100 draws, which yields requests with members
        // missing.
        if (!chance(5))
            members << jsonString(member) + QLatin1Char(':') + memberValue(funcname, member);
    }
    std::shuffle(members.begin(), members.end(), random_);
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString FuzzRequests::wrongTypes()
{
    // Every listed member gets an arbitrary JSON value. The saveXmlAs target keeps its checked
    // value, so export writes stay limited to kExportNames.
    const QString funcname = commandName(true);
    QStringList members;
    members << QStringLiteral("\"funcname\":")
                   + (chance(90) ? jsonString(funcname) : anyJsonValue(0));
    for (const QString& member : commands().value(funcname)) {
        const bool safeExport =
            member == QLatin1String("desFilePath") && funcname == QLatin1String("saveXmlAs");
        members << jsonString(member) + QLatin1Char(':')
                       + (safeExport ? memberValue(funcname, member) : anyJsonValue(0));
    }
    // A second funcname key tests which duplicate the parser keeps.
    if (chance(20))
        members << QStringLiteral("\"funcname\":") + jsonString(commandName(false));
    if (chance(20))
        members << jsonString(oddText(8)) + QLatin1Char(':') + anyJsonValue(0);
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString FuzzRequests::mutated()
{
    // Starts from a request that cannot name saveXmlAs, then makes 1 to 6 random edits. A
    // truncation can empty the text, and that ends the loop before below() would get a zero bound.
    QString text = wellFormed(false);
    for (int edits = 1 + below(6); edits > 0 && !text.isEmpty(); --edits) {
        const int at = below(text.size());
        switch (below(6)) {
        case 0: text[at] = pick({"{", "}", "\"", ":"}).at(0); break;
        case 1: text.insert(at, oddText(4)); break;
        case 2: text.remove(at, 1 + below(8)); break;
        // Copies up to 16 units from position at and inserts them there, which duplicates a slice.
        case 3: text.insert(at, text.mid(at, 1 + below(16))); break;
        case 4: text.truncate(at); break;
        default: text.insert(at, pick({"{", "}", "[", "]", "\"", ":", ",", "\\", "\\u", "\\ud800"})); break;
        }
    }
    return text;
}

QString FuzzRequests::notAnObject()
{
    switch (below(7)) {
    // Covers an object wrapped in an array, a bare value, plain text, trailing data after the
    // object, a leading byte-order mark, fixed short texts, and an object whose funcname is random
    // text.
    case 0: return QLatin1Char('[') + wellFormed(false) + QLatin1Char(']');
    case 1: return anyJsonValue(0);
    case 2: return oddText(64);
    case 3: return wellFormed(false) + pick({"x", "{}", " ", "\n", QString(QChar(char16_t(0)))});
    case 4: return QChar(0xFEFF) + wellFormed(false);
    case 5: return pick({"", " ", "{}", "{\"funcname\":\"maxsizeWindow\"}",
                         "{\"funcname\":\"restoreWindow\"}", "null", "{\"funcname\":null}"});
    default: return QStringLiteral("{\"funcname\":") + jsonString(oddText(12)) + QLatin1Char('}');
    }
}

QString FuzzRequests::deeplyNested()
{
    // The depth is 1..100000 in 20% of draws and 1..2000 otherwise.
    const int depth = 1 + below(chance(20) ? 100000 : 2000);
    switch (below(5)) {
    case 0: return repeated(QStringLiteral("["), depth) + repeated(QStringLiteral("]"), depth);
    case 1:
        return QStringLiteral("{\"funcname\":\"echo\",\"text\":")
               + repeated(QStringLiteral("{\"a\":"), depth) + QStringLiteral("1")
               + repeated(QStringLiteral("}"), depth) + QLatin1Char('}');
    case 2: {
        // XPath and XML nesting inside well-formed requests.
        const int levels = qMin(depth, 3000);
        const QString xpath = repeated(QStringLiteral("("), levels) + QStringLiteral("//key")
                              + repeated(QStringLiteral(")"), levels);
        const QString steps = repeated(QStringLiteral("/a"), qMin(depth, 20000) * 2);
        return QStringLiteral("{\"funcname\":\"queryProfile\",\"filePath\":\"profile.xml\",\"xpath\":")
               + jsonString(chance(50) ? xpath : steps) + QLatin1Char('}');
    }
    case 3:
        // An export file nested 50000 deep (laid out by the fuzz target).
        return QStringLiteral("{\"funcname\":\"modifyReplaceProfileEx\",\"srcFilePath\":\"deep.pfd\","
                              "\"desFilePath\":\"profile.xml\",\"srcXpath\":\"\",\"desXpath\":")
               + jsonString(pick({"/root/profile", "/root", "//key"})) + QLatin1Char('}');
    default: {
        const int levels = qMin(depth, 2000);
        // Opens levels*3 elements and closes levels*4. With levels 2 that gives 6 opening tags and
        // 8 closing tags around "x".
        const QString tree = repeated(QStringLiteral("<n>"), levels * 3) + QStringLiteral("x")
                             + repeated(QStringLiteral("</n>"), levels * 4);
        return QStringLiteral("{\"funcname\":\"modifyProfileEx\",\"filePath\":")
               + jsonString(pick({"profile.xml", "other.xml"}))
               + QStringLiteral(",\"xpath\":\"/*\",\"subTreeString\":") + jsonString(tree)
               + QLatin1Char('}');
    }
    }
}

QString FuzzRequests::windowCommand()
{
    // Each coordinate is an edge number in 15% of draws, otherwise -1500..1499.
    auto number = [this] {
        return chance(15) ? hugeNumber() : QString::number(below(3000) - 1500);
    };
    switch (below(4)) {
    case 0:
        return QStringLiteral("moveWindow:%1,%2,%3,%4").arg(number(), number(), number(), number());
    case 1:
        return QStringLiteral("moveWindow") + oddText(16);
    case 2:
        return pick({"{\"funcname\":\"minisizeWindow\"}", "{\"funcname\": \"minisizeWindow\"}",
                     "moveWindow 1 2 3 4", "moveWindow:0,0,0,0", "moveWindow:-1,-1,-1,-1"});
    default:
        // Spaces after the commas and a trailing space, with a small position and a size of
        // 200..799 by 200..599.
        return QStringLiteral("moveWindow:%1, %2, %3, %4 ").arg(below(10)).arg(below(10))
               .arg(200 + below(600)).arg(200 + below(400));
    }
}

// A long text mostly of printable characters, with the odd ones in between.
QString FuzzRequests::longText()
{
    // The argument to repeated() is built once, so the same 60 printable characters and the same
    // odd tail repeat through the whole text.
    QString piece;
    for (int i = 0; i < 60; ++i)
        piece += QChar(char16_t(32 + below(95)));
    return repeated(piece + oddText(4), kHugeLength);
}

QString FuzzRequests::huge()
{
    switch (below(6)) {
    case 0:
        return QStringLiteral("{\"funcname\":\"modifyProfile\",\"filePath\":\"profile.xml\","
                              "\"xpath\":\"//light\",\"attribute\":\"a\",\"attributeValue\":")
               + jsonString(longText()) + QLatin1Char('}');
    case 1:
        // PARAMSIZE says 2048 while PARAMDATA holds over a million characters of "ff," entries.
        return QStringLiteral("{\"funcname\":\"writeByAddr\",\"HardwareID\":")
               + jsonString(kHardwareIds.first())
               + QStringLiteral(",\"DevicePath\":\"\",\"PARAMSIZE\":2048,\"PARAMADDRESS\":\"0\","
                                "\"PARAMDATA\":")
               + jsonString(repeated(QStringLiteral("ff,"), kHugeLength)) + QLatin1Char('}');
    case 2:
        return QStringLiteral("{\"funcname\":\"modifyProfileEx\",\"filePath\":\"other.xml\","
                              "\"xpath\":\"/library\",\"subTreeString\":")
               + jsonString(repeated(QStringLiteral("<key code=\"0x01\"/>"), kHugeLength))
               + QLatin1Char('}');
    case 3:
        // A valid path followed by about a million spaces.
        return QStringLiteral("{\"funcname\":\"queryProfile\",\"filePath\":\"profile.xml\",\"xpath\":")
               + jsonString(QStringLiteral("//key") + repeated(QStringLiteral(" "), kHugeLength))
               + QLatin1Char('}');
    case 4:
        return longText();
    default:
        return QStringLiteral("{\"funcname\":\"echo\",\"text\":") + jsonString(longText())
               + QLatin1Char('}');
    }
}
