#pragma once
// How often a simulated keyboard was written: per property id, its memory (every dcWrite,
// clears included) and the firmware blocks it took in update mode (every dcBornRom that
// succeeded). Kept in writes.txt in the keyboard's folder, one "prop ID COUNT", "memory COUNT"
// or "firmware-blocks COUNT" line each, so that tests can tell how many writes a change cost, also across
// restarts of the program. Counts only grow; compare two readings.

#include <QByteArray>
#include <QMap>
#include <QString>

class SimWriteCounts {
public:
    void countProperty(int propertyId) { ++properties[propertyId]; }
    void countMemory() { ++memoryWrites; }
    void countFirmwareBlock() { ++firmwareBlocks; }

    int property(int propertyId) const { return properties.value(propertyId); }
    int memory() const { return memoryWrites; }
    int firmwareBlocksTaken() const { return firmwareBlocks; }

    QByteArray toText() const;
    static SimWriteCounts fromText(const QByteArray& text);

    static SimWriteCounts load(const QString& path);
    // Plain rewrite, no sync: a counter, not the keyboard's data.
    bool save(const QString& path) const;

private:
    QMap<int, int> properties;
    int memoryWrites = 0;
    int firmwareBlocks = 0;
};
