/*
 * Parses udev rule text into rules of items, and collects a message for everything it cannot read
 * or that udev would reject. logicalLines first drops comments and blank lines and joins continued
 * lines, keeping the physical line number where each logical line starts. parse then reads items
 * one after another with an anchored pattern, checks each one against the key sets through
 * checkItem, and flags any rule that has no comparing item. Problems do not stop parsing: a rule
 * is still kept with the items read so far, so callers read rules and problems together.
 */
#include "udevrule.h"

#include <QRegularExpression>
#include <QSet>

namespace udevrule {
namespace {

// Keys that compare (match) and keys that assign, with the attribute form where udev has one.
const QSet<QString> matchKeys{"ACTION", "DEVPATH", "KERNEL", "KERNELS", "NAME", "SYMLINK",
                              "SUBSYSTEM", "SUBSYSTEMS", "DRIVER", "DRIVERS", "ATTR", "ATTRS",
                              "SYSCTL", "ENV", "CONST", "TAG", "TAGS", "TEST", "PROGRAM",
                              "RESULT"};
// NAME, SYMLINK, ATTR, SYSCTL, ENV and TAG are in both sets, so checkItem lets them either compare
// or assign.
const QSet<QString> assignKeys{"NAME", "SYMLINK", "OWNER", "GROUP", "MODE", "SECLABEL", "ATTR",
                               "SYSCTL", "ENV", "TAG", "RUN", "LABEL", "GOTO", "IMPORT",
                               "OPTIONS"};
// These keys may carry an {attribute}; of them only ATTR, ATTRS and ENV must have one, which
// checkItem enforces.
const QSet<QString> keysWithAttribute{"ATTR", "ATTRS", "SYSCTL", "ENV", "CONST", "TEST",
                                      "SECLABEL", "RUN", "IMPORT"};

bool isMatch(const QString& op)
{
    return op == QLatin1String("==") || op == QLatin1String("!=");
}

// Returns the first problem found, or an empty string. The order matters: an unknown key is
// reported once, rather than also as a key that cannot be compared or assigned.
QString checkItem(const Item& item)
{
    if (!matchKeys.contains(item.key) && !assignKeys.contains(item.key))
        return QStringLiteral("unknown key %1").arg(item.key);
    if (!item.attribute.isEmpty() && !keysWithAttribute.contains(item.key))
        return QStringLiteral("%1 takes no attribute").arg(item.key);
    if (item.attribute.isEmpty() && (item.key == "ATTR" || item.key == "ATTRS" || item.key == "ENV"))
        return QStringLiteral("%1 needs an attribute").arg(item.key);
    if (isMatch(item.op) && !matchKeys.contains(item.key))
        return QStringLiteral("%1 cannot be compared").arg(item.key);
    // Every operator other than == and != counts as assigning, so =, +=, -= and := all need a key
    // from assignKeys.
    if (!isMatch(item.op) && !assignKeys.contains(item.key))
        return QStringLiteral("%1 cannot be assigned").arg(item.key);
    return QString();
}

// The logical lines: comments and blank lines dropped, "\" at a line's end joins the next.
QList<QPair<int, QString>> logicalLines(const QString& text)
{
    QList<QPair<int, QString>> lines;
    QString pending;
    int start = 0;
    const QStringList physical = text.split(QLatin1Char('\n'));
    for (int i = 0; i < physical.size(); ++i) {
        QString line = physical.at(i);
        if (pending.isEmpty())
            start = i + 1;
        if (line.endsWith(QLatin1Char('\\'))) {
            pending += line.chopped(1);
            continue;
        }
        // Trimming happens after joining, so indentation is dropped and a comment is recognised
        // only when the joined text starts with '#'.
        line = (pending + line).trimmed();
        pending.clear();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            lines.append({start, line});
    }
    return lines;
}

} // namespace

QString Rule::value(const QString& key, const QString& op, const QString& attribute) const
{
    // The search is linear and returns the first match, so a later duplicate item with the same
    // key, attribute and operator is never returned.
    for (const Item& item : items)
        if (item.key == key && item.op == op && item.attribute == attribute)
            return item.value;
    return QString();
}

File parse(const QString& text)
{
    // \G anchors each match at the given position, so items must follow one another with only
    // spaces between them. Group 5 is the comma or the line end.
    static const QRegularExpression itemPattern(QStringLiteral(
        R"re(\G\s*([A-Z_]+)(?:\{([^}]*)\})?\s*(==|!=|\+=|-=|:=|=)\s*"((?:[^"\\]|\\.)*)"\s*(,|$))re"));
    File file;
    for (const auto& [number, line] : logicalLines(text)) {
        Rule rule;
        rule.line = number;
        int position = 0;
        bool ended = false;
        // A trailing comma with nothing after it ends the loop because position reaches the line
        // size.
        while (!ended && position < line.size()) {
            const QRegularExpressionMatch match = itemPattern.match(line, position);
            // An unreadable remainder is reported once and the rest of the line is skipped; items
            // read before it stay in the rule.
            if (!match.hasMatch()) {
                file.problems << QStringLiteral("line %1: cannot read \"%2\"")
                                     .arg(number).arg(line.mid(position));
                break;
            }
            const Item item{match.captured(1), match.captured(2), match.captured(3),
                            match.captured(4)};
            const QString problem = checkItem(item);
            if (!problem.isEmpty())
                file.problems << QStringLiteral("line %1: %2").arg(number).arg(problem);
            rule.items << item;
            position = match.capturedEnd(0);
            // An item that ends at the line end leaves group 5 empty, which ends the rule.
            ended = match.captured(5).isEmpty();
        }
        bool matches = false;
        for (const Item& item : qAsConst(rule.items))
            matches = matches || isMatch(item.op);
        // A rule whose first item could not be read has no items at all, so it gets this problem
        // as well as the 'cannot read' one.
        if (!matches)
            file.problems << QStringLiteral("line %1: the rule matches every device").arg(number);
        // The rule is added even when it has problems, so rule counts include rejected lines.
        file.rules << rule;
    }
    return file;
}

} // namespace udevrule
