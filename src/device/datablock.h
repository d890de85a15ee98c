#pragma once
// The 2048-byte block that every property and memory transfer goes through. It starts zeroed.
// Sizes outside 0..2048 are refused, so no size can make the library or the conversions
// reach past the block.

#include <QString>
#include <QStringView>

#include <array>

class DataBlock {
public:
    static constexpr int Size = 2048;

    static bool acceptsSize(int size) { return size >= 0 && size <= Size; }

    quint8* data() { return bytes.data(); }
    const quint8* data() const { return bytes.data(); }
    void clear() { bytes.fill(0); }

    // Zeroes the block, then sets byte i from item i of the comma-separated list (empty items
    // kept, each read by HexText::toByte) for i < size. Missing items leave zeros, extra items
    // are ignored. Refuses a size outside 0..2048 and leaves the block unchanged.
    bool fillFromByteList(QStringView list, int size);
    // Byte list text of the first size bytes; empty for size <= 0 and for a refused size.
    QString byteListText(int size) const;
    // True when all 2048 bytes are zero, also those beyond the size that was read.
    bool isAllZero() const;

private:
    std::array<quint8, Size> bytes{};
};
