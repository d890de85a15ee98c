/*
 * Bridges the OpenRGB server to the keyboards and the page. applySettings creates, replaces or
 * drops the server and reports each outcome as a "server" event, kept so tellServerState can
 * repeat it. The server calls back through keyboards, which reads every keyboard's lighting from
 * the device handler, and setLighting, which writes a block at once and coalesces page notices
 * behind a single-shot timer. devicesChanged passes device-list changes to a running server.
 */
#include "shell/externallighting.h"

#include "device/datablock.h"
#include "device/devices_handler.h"
#include "log/cef_log.h"
#include "openrgb/openrgbserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstring>

ExternalLighting::ExternalLighting(devices_handler& devices, DeviceTable deviceTable,
                                   PageEvent toPage, QObject* parent)
    : QObject(parent), devices_(devices), deviceTable_(std::move(deviceTable)),
      toPage_(std::move(toPage)), pageTimer_(new QTimer(this))
{
    // Single-shot, and restarted only by sendPendingLighting, so it runs only while a notice has
    // just gone out.
    pageTimer_->setSingleShot(true);
    pageTimer_->setInterval(kPageIntervalMs);
    connect(pageTimer_, &QTimer::timeout, this, &ExternalLighting::sendPendingLighting);
}

ExternalLighting::~ExternalLighting() = default;

quint16 ExternalLighting::portOf(const QString& setting)
{
    bool ok = false;
    // For example, " 6742 " trims to 6742 and passes. "80", "70000" and any non-number all give 0.
    const uint port = setting.trimmed().toUInt(&ok);
    return ok && port >= 1024 && port <= 65535 ? quint16(port) : 0;
}

bool ExternalLighting::isServing() const
{
    return server_ && server_->isListening();
}

quint16 ExternalLighting::port() const
{
    return isServing() ? server_->port() : 0;
}

void ExternalLighting::applySettings(const QMap<QString, QString>& settings)
{
    const bool wanted = settings.value(QStringLiteral("openrgbServer")) == QLatin1String("true");
    const QString portText = settings.value(QStringLiteral("openrgbPort"));
    // An absent or empty setting means the default port, while a present but invalid one gives 0
    // and is reported as an error below.
    const quint16 port = portText.isEmpty() ? kDefaultPort : portOf(portText);
    if (!wanted) {
        // Off is reported only when a server object existed, so repeated off settings send
        // nothing.
        if (server_) {
            server_.reset();
            serverState_ = {{QStringLiteral("type"), QStringLiteral("server")},
                            {QStringLiteral("listening"), false}};
            tellServerState();
        }
        return;
    }
    // Already listening on the wanted port: nothing changes and the page is not told again.
    if (isServing() && server_->port() == port)
        return;
    // Dropped before any start, so a new port that is invalid or fails to open leaves no server at
    // all.
    server_.reset();
    QJsonObject state{{QStringLiteral("type"), QStringLiteral("server")},
                      {QStringLiteral("port"), int(port)}};
    if (port == 0) {
        state.insert(QStringLiteral("listening"), false);
        state.insert(QStringLiteral("error"), QStringLiteral("port"));
        CEF_LOG_INFO(QStringLiteral("OpenRGB server: the port setting '%1' is no port").arg(portText));
        serverState_ = state;
        return tellServerState();
    }
    auto server = std::make_unique<OpenRgbServer>(*this);
    // On failure the local server object dies at return, so server_ stays empty and isServing is
    // false.
    if (!server->start(port)) {
        state.insert(QStringLiteral("listening"), false);
        state.insert(QStringLiteral("error"), server->errorString());
        serverState_ = state;
        return tellServerState();
    }
    server_ = std::move(server);
    state.insert(QStringLiteral("listening"), true);
    serverState_ = state;
    tellServerState();
}

QVector<ExternalKeyboard> ExternalLighting::keyboards()
{
    QVector<ExternalKeyboard> list;
    // The table is fetched once per call; keyboards come out in the map's key order.
    const QMap<QString, DeviceEntry> table = deviceTable_();
    for (const DeviceEntry& entry : table) {
        ExternalKeyboard keyboard;
        keyboard.hardwareId = entry.HardwareID;
        keyboard.name = entry.DeviceID;
        keyboard.vendor = QStringLiteral("ZQA");
        keyboard.description = QStringLiteral("%1 gaming keyboard").arg(entry.DeviceID);
        keyboard.firmwareVersion = entry.Version;
        keyboard.serial = entry.SN;
        keyboard.location = entry.DevicePath;
        DataBlock block;
        // Lighting is read from the device on every call, not cached.
        devices_.readProp(block, entry.HardwareID, KeyboardLighting::kBlockSize,
                          KeyboardLighting::kPropertyId);
        keyboard.lighting = KeyboardLighting::fromBlock(
            QByteArray(reinterpret_cast<const char*>(block.data()), KeyboardLighting::kBlockSize));
        list.append(keyboard);
    }
    return list;
}

void ExternalLighting::setLighting(const QString& hardwareId, const KeyboardLighting& lighting,
                                   const QString& clientName, bool save)
{
    const QByteArray bytes = lighting.toBlock();
    DataBlock block;
    std::memcpy(block.data(), bytes.constData(), size_t(bytes.size()));
    const bool written = devices_.writeProp(hardwareId, block, KeyboardLighting::kBlockSize,
                                            KeyboardLighting::kPropertyId);
    if (!written)
        CEF_LOG_INFO(QStringLiteral("OpenRGB client '%1': the keyboard did not take the lighting")
                         .arg(clientName));
    // Each call overwrites the pending notice. For example, 30 changes within one second send the
    // first at once and only the 30th when the timer fires.
    pendingLighting_ = {{QStringLiteral("type"), QStringLiteral("lighting")},
                        {QStringLiteral("by"), QStringLiteral("openrgb")},
                        {QStringLiteral("client"), clientName},
                        {QStringLiteral("save"), save},
                        {QStringLiteral("written"), written},
                        {QStringLiteral("lighting"), lighting.toJson()}};
    // If no notice went out during the last interval, this change goes to the page immediately.
    if (!pageTimer_->isActive())
        sendPendingLighting();
}

void ExternalLighting::sendPendingLighting()
{
    // An empty notice ends the chain: the timer is not restarted, so the next change is sent at
    // once.
    if (pendingLighting_.isEmpty())
        return;
    tellPage(pendingLighting_);
    pendingLighting_ = QJsonObject();
    // Restarting after each send keeps page notices at least kPageIntervalMs apart.
    pageTimer_->start();
}

void ExternalLighting::devicesChanged()
{
    if (server_)
        server_->notifyDeviceListUpdated();
}

void ExternalLighting::tellServerState()
{
    // Empty until applySettings has reported something, so nothing is sent before that.
    if (!serverState_.isEmpty())
        tellPage(serverState_);
}

void ExternalLighting::tellPage(const QJsonObject& event)
{
    // Events go as compact JSON text; without a page callback they are dropped.
    if (toPage_)
        toPage_(QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
}
