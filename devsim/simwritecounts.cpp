/*
 * Converts write counts to and from the line format of writes.txt and reads or writes that file.
 * toText lists property lines in ascending id order, then memory and firmware-blocks; fromText is
 * lenient, skipping lines it cannot use, and load gives all-zero counts when the file cannot be
 * opened.
 */
#include "simwritecounts.h"

#include <QFile>
#include <QList>

QByteArray SimWriteCounts::toText() const
{
    QByteArray text;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        text += "prop " + QByteArray::number(it.key()) + ' ' + QByteArray::number(it.value()) + '\n';
    text += "memory " + QByteArray::number(memoryWrites) + '\n';
    text += "firmware-blocks " + QByteArray::number(firmwareBlocks) + '\n';
    return text;
}

SimWriteCounts SimWriteCounts::fromText(const QByteArray& text)
{
    SimWriteCounts counts;
    for (const QByteArray& line : text.split('\n')) {
        // simplified trims and collapses whitespace, so "  prop  3   7 " parses as three fields;
        // an empty line gives one empty field and is skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool ok = false;
        if (fields.size() == 3 && fields.at(0) == "prop") {
            const int id = fields.at(1).toInt(&ok);
            // The count is parsed only when the id parsed. A negative or non-numeric value skips
            // the line, and a later line for the same id replaces an earlier one.
            const int count = ok ? fields.at(2).toInt(&ok) : 0;
            if (ok && count >= 0)
                counts.properties.insert(id, count);
        } else if (fields.size() == 2 && fields.at(0) == "memory") {
            const int count = fields.at(1).toInt(&ok);
            if (ok && count >= 0)
                counts.memoryWrites = count;
        } else if (fields.size() == 2 && fields.at(0) == "firmware-blocks") {
            const int count = fields.at(1).toInt(&ok);
            if (ok && count >= 0)
                counts.firmwareBlocks = count;
        }
    }
    return counts;
}

SimWriteCounts SimWriteCounts::load(const QString& path)
{
    QFile file(path);
    // A missing file reads as zero counts, so the first counted write makes 1.
    return file.open(QIODevice::ReadOnly) ? fromText(file.readAll()) : SimWriteCounts();
}

bool SimWriteCounts::save(const QString& path) const
{
    QFile file(path);
    const QByteArray text = toText();
    // False when the file cannot be opened or fewer bytes than the text were written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}
