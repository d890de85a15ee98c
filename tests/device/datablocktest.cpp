// The 2048-byte transfer block: filling from the page's byte lists, byte list texts, and the
// refusal of sizes that would reach past the block.
#include "device/datablock.h"
#include "zqa_test.h"

#include <QtTest>

#include <cstring>

namespace {

// All DataBlock::Size bytes, for comparing whole blocks.
QByteArray blockBytes(const DataBlock& block)
{
    return QByteArray(reinterpret_cast<const char*>(block.data()), DataBlock::Size);
}

QByteArray zeroPadded(const QByteArray& head)
{
    // Pads head with zeros up to DataBlock::Size, so a comparison also checks that every byte
    // after head is zero.
    return head + QByteArray(DataBlock::Size - head.size(), '\0');
}

// Hex items without a 0x prefix; i & 0xFF wraps the values, so item 256 is "0" and item 257 is
// "1".
QString itemList(int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QString::number(i & 0xFF, 16);
    return items.join(QLatin1Char(','));
}

// The bytes that itemList(count) stands for: 0, 1, 2, ... modulo 256.
QByteArray countingBytes(int count)
{
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = char(i & 0xFF);
    return bytes;
}

} // namespace

class DataBlockTest : public QObject {
    Q_OBJECT
private slots:
    void fillFromByteList_data();
    void fillFromByteList();
    void refusedSizeLeavesBlockUnchanged_data();
    void refusedSizeLeavesBlockUnchanged();
    void byteListText_data();
    void byteListText();
    void isAllZeroLooksAtWholeBlock();
};

void DataBlockTest::fillFromByteList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("expectedHead");
    // An item is read as hex with or without 0x and in either case.
    QTest::newRow("items 0x1a 1a 1A") << "0x1a,1a,1A" << 3 << QByteArray::fromHex("1a1a1a");
    QTest::newRow("empty item gives 0") << "0x05,,0x07" << 3 << QByteArray::fromHex("050007");
    // Only the low byte of an item is kept: 0x1FF gives 0xFF.
    QTest::newRow("1FF gives FF") << "1FF" << 1 << QByteArray::fromHex("ff");
    QTest::newRow("PARAMSIZE 0 writes nothing") << "0x01,0x02" << 0 << QByteArray();
    QTest::newRow("fewer items than size pad with 0") << "01" << 3 << QByteArray::fromHex("01");
    QTest::newRow("extra items ignored") << "1,2,3" << 2 << QByteArray::fromHex("0102");
    QTest::newRow("empty text") << "" << 2 << QByteArray();
    // 2048 items exactly fill the block.
    QTest::newRow("whole block") << itemList(DataBlock::Size) << DataBlock::Size
                                 << countingBytes(DataBlock::Size);
}

void DataBlockTest::fillFromByteList()
{
    QFETCH(QString, list);
    QFETCH(int, size);
    QFETCH(QByteArray, expectedHead);
    DataBlock block;
    // Every byte is set to 0x5A first, so the zero padding compared below proves the fill cleared
    // the whole block.
    std::memset(block.data(), 0x5A, DataBlock::Size); // filling starts from a zeroed block
    QVERIFY(block.fillFromByteList(list, size));
    QCOMPARE(blockBytes(block), zeroPadded(expectedHead));
}

void DataBlockTest::refusedSizeLeavesBlockUnchanged_data()
{
    QTest::addColumn<int>("size");
    // One byte past the block; -1 and 2^30 are refused as well.
    QTest::newRow("2049") << DataBlock::Size + 1;
    QTest::newRow("huge") << (1 << 30);
    QTest::newRow("-1") << -1;
}

void DataBlockTest::refusedSizeLeavesBlockUnchanged()
{
    QFETCH(int, size);
    DataBlock block;
    // A marker byte shows that a refused fill writes nothing.
    block.data()[0] = 0x33;
    QVERIFY(!DataBlock::acceptsSize(size));
    // itemList(4000) offers more items than any accepted size.
    QVERIFY(!block.fillFromByteList(itemList(4000), size));
    QCOMPARE(blockBytes(block), zeroPadded(QByteArray::fromHex("33")));
    // A refused size also gives no text.
    QCOMPARE(block.byteListText(size), QString());
}

void DataBlockTest::byteListText_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("expected");
    // Each byte is written as 0x and two lowercase hex digits, comma-separated; the third byte is
    // still zero.
    QTest::newRow("readByAddr PARAMSIZE 3") << 3 << "0x01,0xab,0x00";
    QTest::newRow("PARAMSIZE 0") << 0 << "";
    QTest::newRow("negative size") << -5 << "";
}

void DataBlockTest::byteListText()
{
    QFETCH(int, size);
    QFETCH(QString, expected);
    DataBlock block;
    block.data()[0] = 0x01;
    block.data()[1] = 0xAB;
    QCOMPARE(block.byteListText(size), expected);
}

void DataBlockTest::isAllZeroLooksAtWholeBlock()
{
    DataBlock block;
    QVERIFY(block.isAllZero());
    // Only the last byte is set, so a check that stopped early would still report all zero.
    block.data()[DataBlock::Size - 1] = 1;
    QVERIFY(!block.isAllZero());
    // Five characters per byte ("0x00,") minus the missing final comma: 2048 * 5 - 1 = 10239.
    QCOMPARE(block.byteListText(DataBlock::Size).size(), DataBlock::Size * 5 - 1);
}

ZQA_TEST_CLASS(DataBlockTest)
#include "datablocktest.moc"
