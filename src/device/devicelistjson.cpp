/*
 * Builds the page's JSON device list. Each decoded record becomes an object with its six texts, an
 * empty timestamp and five product texts looked up in the client configuration XML. The
 * configuration is parsed only when at least one device is present.
 */
#include "devicelistjson.h"

#include "device/deviceentry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <pugixml.hpp>

namespace {

// The product attributes copied from the configuration node, under the same names in the JSON
// object.
const char* const productMembers[] = {"productType", "productName", "productCN", "description",
                                      "device"};

QJsonObject deviceObject(const DeviceEntry& entry, const pugi::xml_document& conf)
{
    QJsonObject object{{QStringLiteral("DeviceID"), entry.DeviceID},
                       {QStringLiteral("DevicePath"), entry.DevicePath},
                       {QStringLiteral("HardwareID"), entry.HardwareID},
                       {QStringLiteral("SN"), entry.SN},
                       {QStringLiteral("Version"), entry.Version},
                       {QStringLiteral("MASK"), entry.MASK},
                       {QStringLiteral("timestamp"), QString()}};
    const QByteArray deviceId = entry.DeviceID.toUtf8();
    // Takes the first child of root whose deviceId attribute equals the DeviceID, then its child
    // named "产品信息". A miss at either step gives a null node, whose attributes read as empty texts,
    // so the product members become empty strings.
    const pugi::xml_node info =
        conf.child("root")
            .find_child_by_attribute("deviceId", deviceId.constData())
            .find_child_by_attribute("name", "产品信息");
    for (const char* member : productMembers)
        object.insert(QLatin1String(member),
                      QString::fromUtf8(info.attribute(member).value()));
    return object;
}

} // namespace

std::optional<QString> DeviceListJson::fromDeviceList(const QByteArray& deviceList,
                                                      const QString& confText)
{
    const QVector<DeviceEntry> entries = DeviceEntry::fromDeviceList(deviceList);
    QJsonArray devices;
    if (!entries.isEmpty()) {
        pugi::xml_document conf;
        // The parse result converts to false when the text does not parse; the whole answer is
        // then nothing, not a partial array.
        if (!conf.load_string(confText.toUtf8().constData()))
            return std::nullopt;
        for (const DeviceEntry& entry : entries)
            devices.append(deviceObject(entry, conf));
    }
    return QString::fromUtf8(QJsonDocument(devices).toJson(QJsonDocument::Compact));
}
