#pragma once
// The keyboards as other programs see them through the OpenRGB SDK server, switched by the
// settings "openrgbServer" ("true" / "false") and "openrgbPort". When it is off there is no
// server object at all: nothing listens.
//
// A client's change takes the page's road: the lighting block is written to that keyboard at
// once (so the client reads back what it set), and the page is told with the event
// "externalChange", which it applies to the active profile exactly as a change made on the
// page (document saved with its history, every keyboard written, the views redrawn).

#include "device/deviceentry.h"
#include "openrgb/lightingtarget.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>

#include <functional>
#include <memory>

class devices_handler;
class OpenRgbServer;
class QTimer;

class ExternalLighting : public QObject, public LightingTarget {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 6742;
    // Effect engines stream colours many times a second: the keyboard gets each at once, the
    // page (and so the profile document and its history) the latest at most this often.
    static constexpr int kPageIntervalMs = 1000;

    using DeviceTable = std::function<QMap<QString, DeviceEntry>()>;
    using PageEvent = std::function<void(const QString& json)>;

    ExternalLighting(devices_handler& devices, DeviceTable deviceTable, PageEvent toPage,
                     QObject* parent = nullptr);
    ~ExternalLighting() override;

    // Starts, moves or stops the server as the settings say; the page hears the outcome.
    void applySettings(const QMap<QString, QString>& settings);
    bool isServing() const;
    quint16 port() const;
    // The port a setting names: 1024 to 65535, else none (0).
    static quint16 portOf(const QString& setting);

    QVector<ExternalKeyboard> keyboards() override;
    void setLighting(const QString& hardwareId, const KeyboardLighting& lighting,
                     const QString& clientName, bool save) override;

public slots:
    void devicesChanged();
    // Tells the page again whether the server listens (a page loaded later missed it).
    void tellServerState();

private:
    void tellPage(const QJsonObject& event);
    void sendPendingLighting();

    devices_handler& devices_;
    DeviceTable deviceTable_;
    PageEvent toPage_;
    std::unique_ptr<OpenRgbServer> server_;
    QJsonObject serverState_;
    QJsonObject pendingLighting_; // the latest change the page has not heard yet
    QTimer* pageTimer_ = nullptr;
};
