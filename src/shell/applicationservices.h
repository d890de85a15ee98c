#pragma once
// What the main window and the page commands ask of the application object: the client
// configuration, the device binding, an update check and the command line's answers. The
// application implements it; the window never reaches the application object any other way,
// and a window made without one (tests) reads empty settings.
#include <QJsonObject>
#include <QMap>
#include <QString>

class devices_handler;

class ApplicationServices
{
public:
    virtual ~ApplicationServices() = default;

    virtual QMap<QString, QString> confValues() const = 0;
    virtual QString confValue(const QString& name) const = 0;
    virtual bool setConfValue(const QString& name, const QString& value) = 0;
    virtual QString confText() const = 0;
    // Replaces the whole configuration text and writes it; false when it could not be written.
    virtual bool replaceConfText(const QString& text) = 0;

    // The device binding; null without one.
    virtual devices_handler* devices() const = 0;
    // Asks the update service for new packages; a manual check also says when there are none.
    virtual void checkUpdate(bool manual) = 0;
    // The page answered the command line's request id.
    virtual void commandLineAnswered(const QString& id, const QJsonObject& answer) = 0;
};
