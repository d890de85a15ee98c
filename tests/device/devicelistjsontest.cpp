// The device list answer: the record texts plus the product description of the client
// configuration, found by DeviceID.
#include "devicelistbuilder.h"
#include "device/devicelistjson.h"
#include "zqa_test.h"

#include <QtTest>

namespace {

// Only the info element carrying the product attributes under ZQA300 may supply the description;
// the first info element has another name and must be skipped. PARTIAL has a description with only
// productName, and NOINFO has no info element at all.
const char conf[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <client version="1.0.0"/>
  <conf deviceId="ZQA300">
    <info name="其他" productName="wrong element"/>
    <info name="产品信息" productType="keyboard" productName="ZQA300" productCN="键盘"
          description="RGB" device="kb"/>
  </conf>
  <conf deviceId="PARTIAL">
    <info name="产品信息" productName="only a name"/>
  </conf>
  <conf deviceId="NOINFO"/>
</root>)";

// Path and hardware id are built from the id so that object can predict them.
DeviceEntry device(const QString& id)
{
    return DeviceEntry{id, QStringLiteral("1.0"), QStringLiteral("SN1"), QStringLiteral("0"),
                       QStringLiteral("path-") + id, QStringLiteral("hw-") + id};
}

// Expected JSON is compact, with keys in byte order (uppercase before lowercase); the five product
// keys are spliced in as %2, and timestamp is expected empty.
QString object(const QString& id, const QString& product)
{
    return QStringLiteral("{\"DeviceID\":\"%1\",\"DevicePath\":\"path-%1\",\"HardwareID\":\"hw-%1\","
                          "\"MASK\":\"0\",\"SN\":\"SN1\",\"Version\":\"1.0\",%2,\"timestamp\":\"\"}")
        .arg(id, product);
}

QString product(const QString& cn, const QString& description, const QString& device,
                const QString& name, const QString& type)
{
    // The parameters come in the order cn, description, device, name, type, but arg fills %1 to %5
    // as description, device, cn, name, type, matching the sorted key order.
    return QStringLiteral("\"description\":\"%1\",\"device\":\"%2\",\"productCN\":\"%3\","
                          "\"productName\":\"%4\",\"productType\":\"%5\"")
        .arg(description, device, cn, name, type);
}

// A device without a description still gets all five product keys, each with an empty value.
const QString noProduct = product({}, {}, {}, {}, {});

} // namespace

class DeviceListJsonTest : public QObject {
    Q_OBJECT
private slots:
    void fromDeviceList_data();
    void fromDeviceList();
};

void DeviceListJsonTest::fromDeviceList_data()
{
    QTest::addColumn<QStringList>("deviceIds");
    QTest::addColumn<QString>("confText");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("expected");
    const QString confText = QString::fromUtf8(conf);

    // An empty list must give the empty JSON array, not an absent answer.
    QTest::newRow("no devices") << QStringList{} << confText << true << "[]";
    QTest::newRow("device with its description")
        << QStringList{"ZQA300"} << confText << true
        << "[" + object("ZQA300", product("键盘", "RGB", "kb", "ZQA300", "keyboard")) + "]";
    QTest::newRow("device without a configuration record")
        << QStringList{"UNKNOWN"} << confText << true << "[" + object("UNKNOWN", noProduct) + "]";
    QTest::newRow("record without a description element")
        << QStringList{"NOINFO"} << confText << true << "[" + object("NOINFO", noProduct) + "]";
    QTest::newRow("description lacking attributes")
        << QStringList{"PARTIAL"} << confText << true
        << "[" + object("PARTIAL", product({}, {}, {}, "only a name", {})) + "]";
    QTest::newRow("two devices in list order")
        << QStringList{"UNKNOWN", "ZQA300"} << confText << true
        << "[" + object("UNKNOWN", noProduct) + ","
               + object("ZQA300", product("键盘", "RGB", "kb", "ZQA300", "keyboard")) + "]";
    // When a device needs a lookup and the configuration cannot be parsed, no answer is expected.
    QTest::newRow("unparsable configuration with a device")
        << QStringList{"ZQA300"} << "<root><unclosed>" << false << "";
    // With no devices there is nothing to look up, so a broken configuration still gives "[]".
    QTest::newRow("unparsable configuration without devices")
        << QStringList{} << "<root><unclosed>" << true << "[]";
}

void DeviceListJsonTest::fromDeviceList()
{
    QFETCH(QStringList, deviceIds);
    QFETCH(QString, confText);
    QFETCH(bool, answered);
    QFETCH(QString, expected);
    QVector<DeviceEntry> entries;
    for (const QString& id : deviceIds)
        entries << device(id);
    const std::optional<QString> answer =
        DeviceListJson::fromDeviceList(DeviceListBuilder::build(entries), confText);
    // The answer is dereferenced only when one is expected, so an empty optional never reaches the
    // comparison.
    QCOMPARE(answer.has_value(), answered);
    if (answered)
        QCOMPARE(*answer, expected);
}

ZQA_TEST_CLASS(DeviceListJsonTest)
#include "devicelistjsontest.moc"
