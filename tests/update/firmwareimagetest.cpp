// The firmware image builder: field offsets, check value and data that does not fit.
#include "firmwareimage.h"
#include "zqa_test.h"

#include <QtEndian>
#include <QtTest>

class FirmwareImageTest : public QObject
{
    Q_OBJECT

private slots:
    void placesFieldsAtTheirOffsets_data();
    void placesFieldsAtTheirOffsets();
    void checkValueIsCrc32();
    void refusesDataBeyondTheLengthField();
};

void FirmwareImageTest::placesFieldsAtTheirOffsets_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << 0;
    QTest::newRow("2500 bytes") << 2500;
    // The largest length the builder accepts; one byte more is refused in
    // refusesDataBeyondTheLengthField.
    QTest::newRow("largest that fits") << FirmwareImage::maximumDataLength;
}

void FirmwareImageTest::placesFieldsAtTheirOffsets()
{
    QFETCH(int, length);
    QByteArray data(length, '\0');
    // A pattern that changes from byte to byte, so data placed at a wrong offset does not compare
    // equal.
    for (int i = 0; i < length; ++i)
        data[i] = char(i * 7 + 3);
    QString error;
    const QByteArray image = FirmwareImage::build(0x1016, data, &error);
    // The image size is 67170 bytes whatever the data length, from empty up to the largest.
    QCOMPARE(image.size(), 67170);
    // The product code 0x1016 sits little-endian in the first eight bytes (16 10, then six zeros),
    // followed by 256 zero bytes up to offset 264, where the data starts.
    QCOMPARE(image.left(8), QByteArray("\x16\x10\0\0\0\0\0\0", 8));
    QCOMPARE(image.mid(8, 256), QByteArray(256, '\0'));
    QCOMPARE(image.mid(264, length), data);
    // The length is a 64-bit little-endian field at 66113, the 32-bit check value follows at 66121
    // (66113 + 8), and everything from 66125 on is zero.
    QCOMPARE(qFromLittleEndian<quint64>(image.constData() + 66113), quint64(length));
    QCOMPARE(qFromLittleEndian<quint32>(image.constData() + 66121),
             FirmwareImage::checkValue(data));
    QCOMPARE(image.mid(66125), QByteArray(67170 - 66125, '\0'));
}

void FirmwareImageTest::checkValueIsCrc32()
{
    // The standard CRC-32 check value for the nine ASCII digits; empty input gives 0.
    QCOMPARE(FirmwareImage::checkValue("123456789"), quint32(0xCBF43926));
    QCOMPARE(FirmwareImage::checkValue(QByteArray()), quint32(0));
}

void FirmwareImageTest::refusesDataBeyondTheLengthField()
{
    QString error;
    const QByteArray image =
        FirmwareImage::build(0x1016, QByteArray(FirmwareImage::maximumDataLength + 1, 'x'), &error);
    QVERIFY(image.isEmpty());
    QVERIFY(!error.isEmpty());
}

ZQA_TEST_CLASS(FirmwareImageTest)
#include "firmwareimagetest.moc"
