#pragma once
// How often a simulated keyboard was written: per property id, and its memory (every dcWrite,
// clears included). Kept in writes.txt in the keyboard's folder, one "prop ID COUNT" or
// "memory COUNT" line each, so that tests can tell how many writes a change cost, also across
// restarts of the program. Counts only grow; compare two readings.

#include <QByteArray>
#include <QMap>
#include <QString>

class SimWriteCounts {
public:
    void countProperty(int propertyId) { ++properties[propertyId]; }
    void countMemory() { ++memoryWrites; }

    int property(int propertyId) const { return properties.value(propertyId); }
    int memory() const { return memoryWrites; }

    QByteArray toText() const;
    static SimWriteCounts fromText(const QByteArray& text);

    static SimWriteCounts load(const QString& path);
    // Plain rewrite, no sync: a counter, not the keyboard's data.
    bool save(const QString& path) const;

private:
    QMap<int, int> properties;
    int memoryWrites = 0;
};
