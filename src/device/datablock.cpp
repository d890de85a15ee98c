/*
 * Converts the fixed block to and from comma-separated byte text, refusing any size outside the
 * block before anything is touched.
 */
#include "datablock.h"

#include "device/hextext.h"

#include <algorithm>

bool DataBlock::fillFromByteList(QStringView list, int size)
{
    if (!acceptsSize(size))
        return false;
    clear();
    qsizetype itemStart = 0;
    for (int index = 0; index < size; ++index) {
        // The list is split by hand so that empty items keep their place: in "1,,3", item 1 is an
        // empty text and still goes to byte 1.
        const qsizetype comma = list.indexOf(QLatin1Char(','), itemStart);
        const qsizetype itemEnd = comma < 0 ? list.size() : comma;
        bytes[size_t(index)] = HexText::toByte(list.mid(itemStart, itemEnd - itemStart));
        // With no comma left, the rest of the list was the last item, and the bytes after it stay
        // zero.
        if (comma < 0)
            break;
        itemStart = comma + 1;
    }
    return true;
}

QString DataBlock::byteListText(int size) const
{
    if (!acceptsSize(size))
        return QString();
    return HexText::byteList(bytes.data(), size);
}

bool DataBlock::isAllZero() const
{
    return std::all_of(bytes.begin(), bytes.end(), [](quint8 byte) { return byte == 0; });
}
