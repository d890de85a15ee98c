// Decoding the library's device list into device entries.
#include "devicelistbuilder.h"
#include "device/deviceentry.h"
#include "device/libdc_abi.h"
#include "zqa_test.h"

#include <QtTest>

// Lets DeviceEntry be a QTest data column, which fromRecord_data needs for its "expected" column.
Q_DECLARE_METATYPE(DeviceEntry)

namespace {

// Path and hardware id end in the id, so entries built from different ids differ in three fields,
// and entries from equal ids are equal.
DeviceEntry keyboard(const QString& id)
{
    return DeviceEntry{id, QStringLiteral("1.2.3"), QStringLiteral("SN0001"), QStringLiteral("1"),
                       QStringLiteral("\\\\?\\hid#vid_04d9&pid_a0d1#") + id,
                       QStringLiteral("HID\\Vid_04d9&Pid_a0d1\\") + id};
}

} // namespace

class DeviceEntryTest : public QObject {
    Q_OBJECT
private slots:
    void fromRecord_data();
    void fromRecord();
    void deviceCount_data();
    void deviceCount();
    void fromDeviceListKeepsListOrder();
};

void DeviceEntryTest::fromRecord_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<DeviceEntry>("expected");

    const DeviceEntry plain = keyboard(QStringLiteral("ZQA300"));
    QTest::newRow("plain texts") << DeviceListBuilder::build({plain}) << plain;

    // DeviceID to MASK go through the UTF-8 fields and DevicePath and HardwareID through the
    // UTF-16 fields, so this row checks both encodings with characters outside Latin-1.
    const DeviceEntry wide{QStringLiteral("键盘ZQA"), QStringLiteral("v2"), QStringLiteral("№1"),
                           QStringLiteral("A"), QStringLiteral("路径"), QStringLiteral("硬件")};
    QTest::newRow("non-ASCII texts") << DeviceListBuilder::build({wide}) << wide;

    // Fields that fill their whole width without a NUL end at the field's end.
    QByteArray full = DeviceListBuilder::build({plain});
    // 40, 17 and 255 units are the full widths here; the decoder must stop at each width instead
    // of reading on into the next field.
    DeviceListBuilder::putBytes(full, 0, libdc::DeviceIdOffset, QByteArray(40, 'D'));
    DeviceListBuilder::putBytes(full, 0, libdc::VersionOffset, QByteArray(17, 'V'));
    DeviceListBuilder::putUtf16(full, 0, libdc::DevicePathOffset, QString(255, QLatin1Char('p')));
    DeviceEntry fullEntry = plain;
    fullEntry.DeviceID = QString(40, QLatin1Char('D'));
    fullEntry.Version = QString(17, QLatin1Char('V'));
    fullEntry.DevicePath = QString(255, QLatin1Char('p'));
    QTest::newRow("fields without NUL") << full << fullEntry;

    // A default entry yields an all-zero record, which must decode back to a default entry.
    QTest::newRow("empty record") << DeviceListBuilder::build({DeviceEntry{}}) << DeviceEntry{};
}

void DeviceEntryTest::fromRecord()
{
    QFETCH(QByteArray, list);
    QFETCH(DeviceEntry, expected);
    // fromRecord takes a raw pointer to one record; the first record begins right after the list
    // header.
    const DeviceEntry entry =
        DeviceEntry::fromRecord(list.constData() + libdc::DeviceListHeaderSize);
    // Comparing field by field makes a failure name the field that differs.
    QCOMPARE(entry.DeviceID, expected.DeviceID);
    QCOMPARE(entry.Version, expected.Version);
    QCOMPARE(entry.SN, expected.SN);
    QCOMPARE(entry.MASK, expected.MASK);
    QCOMPARE(entry.DevicePath, expected.DevicePath);
    QCOMPARE(entry.HardwareID, expected.HardwareID);
}

void DeviceEntryTest::deviceCount_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("expected");
    QByteArray list(libdc::DeviceListSize, '\0');
    QTest::newRow("no devices") << list << 0;
    // Each row keeps the bytes it was given: QByteArray detaches on write, so the later setCount
    // calls change only the local list.
    DeviceListBuilder::setCount(list, 20);
    QTest::newRow("twenty") << list << 20;
    DeviceListBuilder::setCount(list, 21);
    // Counts above 20 are expected to be capped at 20, here 21 and then 65535.
    QTest::newRow("count above 20") << list << 20;
    DeviceListBuilder::setCount(list, 0xFFFF);
    QTest::newRow("count 65535") << list << 20;
    // Header plus one whole record plus 7 bytes: only the whole record counts, so the expected
    // count is 1 although the count field says 65535.
    QTest::newRow("buffer shorter than its count")
        << list.left(libdc::DeviceListHeaderSize + libdc::DeviceRecordSize + 7) << 1;
    // One byte cannot hold the 16-bit count, so the list is read as empty.
    QTest::newRow("buffer without a count") << QByteArray(1, '\x05') << 0;
}

void DeviceEntryTest::deviceCount()
{
    QFETCH(QByteArray, list);
    QFETCH(int, expected);
    QCOMPARE(DeviceEntry::deviceCount(list), expected);
    // fromDeviceList must return exactly deviceCount entries on every row.
    QCOMPARE(DeviceEntry::fromDeviceList(list).size(), expected);
}

void DeviceEntryTest::fromDeviceListKeepsListOrder()
{
    // Out-of-order ids and a repeated "ZQB" check that decoding neither sorts nor drops
    // duplicates.
    const QVector<DeviceEntry> entries{keyboard(QStringLiteral("ZQB")), keyboard(QStringLiteral("ZQA")),
                                       keyboard(QStringLiteral("ZQB"))};
    QCOMPARE(DeviceEntry::fromDeviceList(DeviceListBuilder::build(entries)), entries);
}

ZQA_TEST_CLASS(DeviceEntryTest)
#include "deviceentrytest.moc"
