// Hexadecimal numbers, data items, byte lists and data reports exchanged with the page.
#include "device/hextext.h"
#include "zqa_test.h"

#include <QtTest>

#include <limits>

// Checks HexText's parsing and formatting against fixed strings, including how it handles empty,
// signed and overflowing input.
class HexTextTest : public QObject {
    Q_OBJECT
private slots:
    void toAddress_data();
    void toAddress();
    void toByte_data();
    void toByte();
    void byteList_data();
    void byteList();
    void dataReport();
};

void HexTextTest::toAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("expected");
    const qint32 largest = std::numeric_limits<qint32>::max();
    const qint32 smallest = std::numeric_limits<qint32>::min();
    // Text is always read as hexadecimal, with an optional 0x or 0X prefix, an optional sign and
    // leading white space. Parsing stops at the first non-digit, and text with no digits gives 0.
    QTest::newRow("8000") << "8000" << 0x8000;
    QTest::newRow("0x8000") << "0x8000" << 0x8000;
    QTest::newRow("0X8000") << "0X8000" << 0x8000;
    QTest::newRow("decimal-looking text is hexadecimal") << "12345" << 0x12345;
    QTest::newRow("leading white space") << " \t\n1a" << 0x1a;
    QTest::newRow("plus sign") << "+1a" << 0x1a;
    QTest::newRow("minus sign") << "-0x1a" << -0x1a;
    QTest::newRow("stops at a non-digit") << "1az9" << 0x1a;
    QTest::newRow("nothing valid") << "zz" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("prefix only") << "0x" << 0;
    QTest::newRow("largest") << "7fffffff" << largest;
    // Out-of-range values clamp to the qint32 limits: 80000000 gives the largest value and
    // -80000001 the smallest.
    QTest::newRow("beyond largest") << "80000000" << largest;
    QTest::newRow("smallest") << "-80000000" << smallest;
    QTest::newRow("beyond smallest") << "-80000001" << smallest;
    QTest::newRow("very long") << "ffffffffffffffffffffffffffff" << largest;
}

void HexTextTest::toAddress()
{
    QFETCH(QString, text);
    QFETCH(qint32, expected);
    QCOMPARE(HexText::toAddress(text), expected);
}

void HexTextTest::toByte_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("expected");
    QTest::newRow("0x1a") << "0x1a" << 26;
    QTest::newRow("1a") << "1a" << 26;
    QTest::newRow("1A") << "1A" << 26;
    QTest::newRow("empty item") << "" << 0;
    // Only the low 8 bits are kept, so 1FF and -1 both give 0xFF.
    QTest::newRow("1FF keeps the low 8 bits") << "1FF" << 0xFF;
    QTest::newRow("negative") << "-1" << 0xFF;
    QTest::newRow("space before") << " 7" << 7;
    QTest::newRow("not a number") << "g" << 0;
}

void HexTextTest::toByte()
{
    QFETCH(QString, item);
    QFETCH(int, expected);
    QCOMPARE(int(HexText::toByte(item)), expected);
}

void HexTextTest::byteList_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    const QByteArray bytes = QByteArray::fromHex("01ab00ff");
    // Each of the first count bytes becomes 0x plus two lowercase digits, joined by commas with no
    // spaces; a count of 0 or less gives an empty string.
    QTest::newRow("three bytes") << bytes << 3 << "0x01,0xab,0x00";
    QTest::newRow("one byte") << bytes.mid(3) << 1 << "0xff";
    QTest::newRow("size 0") << bytes << 0 << "";
    QTest::newRow("negative size") << bytes << -1 << "";
}

void HexTextTest::byteList()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(HexText::byteList(reinterpret_cast<const quint8*>(bytes.constData()), count),
             expected);
}

void HexTextTest::dataReport()
{
    // Eight bytes become sixteen lowercase hex digits with no separators; uppercase input digits
    // come out lowercase.
    const QByteArray report = QByteArray::fromHex("01020AFF00000010");
    QCOMPARE(HexText::dataReport(reinterpret_cast<const quint8*>(report.constData())),
             QStringLiteral("01020aff00000010"));
}

ZQA_TEST_CLASS(HexTextTest)
#include "hextexttest.moc"
