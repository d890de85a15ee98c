#pragma once
// The application object: configuration, device binding and device table, the single-instance
// check, the main window with its page commands, and the one owner of quitting: the window,
// the tray, the update dialog and a termination request all ask it (closeProgram), and it
// decides (no exit while the keyboard is written or the page installed; documents written out first). It serves the
// window and the page commands (ApplicationServices) and the update code (UpdateHost).

#include "device/deviceentry.h"
#include "language/nativelanguage.h"
#include "shell/applicationservices.h"
#include "shell/clientconfiguration.h"
#include "update/updatehost.h"

#include <QApplication>
#include <QMap>
#include <QPointer>

class devices_handler;
class CommandLineService;
class ExternalLighting;
class PageCommands;
class SingleInstance;
class UpdateService;
class velk;

class cefApplication : public QApplication, public ApplicationServices, public UpdateHost {
    Q_OBJECT
public:
    cefApplication(int& argc, char** argv);
    ~cefApplication() override;

    void startShell();
    void createMainWindow();
    void refreshDevices();
    // Asks the update service for new packages; a manual check also tells when there are
    // none. Replaces (and so stops) any earlier check with its dialog, unless the keyboard is
    // being written or a page package installed (UpdateService).
    void checkUpdate(bool manual) override;
    // The update service address: the "updateUrl" setting, or defaultUpdateUrl.
    QString updateServiceUrl() const;
    static const char* const defaultUpdateUrl;

    // The application object's device binding; null when there is no application object.
    static devices_handler* devicesHandler();
    // QCoreApplication::applicationDirPath() + "/", stored by startShell.
    static QString appDirPrefix();

    QMap<QString, DeviceEntry> deviceTable() const { return deviceTable_; }
    velk* mainWindow() const { return mainWindow_; }
    bool startHidden() const { return startHidden_; }
    SingleInstance* singleInstance() const { return singleInstance_; }
    ExternalLighting* externalLighting() const { return externalLighting_; }
    CommandLineService* commandLineService() const { return commandLineService_; }

    QMap<QString, QString> confValues() const override { return configuration_.values(); }
    QString confValue(const QString& name) const override { return configuration_.value(name); }
    bool setConfValue(const QString& name, const QString& value) override;
    QString confText() const override { return configuration_.text(); }
    void setConfText(const QString& text) override { configuration_.setText(text); }
    // Writes the configuration text; false (with the page told) when it could not be written.
    bool writeConfText() override;
    bool replaceConfText(const QString& text) override;
    devices_handler* devices() const override { return devices_; }
    void commandLineAnswered(const QString& id, const QJsonObject& answer) override;

    // UpdateHost: the main window's place, the first keyboard, the package key, the page
    // reloaded after a page package was installed.
    QRect mainWindowGeometry() const override;
    QString firstHardwareId() const override;
    QString firstFirmwareVersion() const override;
    const LibdcEntryPoints* deviceEntryPoints() const override;
    QByteArray packageKey() const override;
    void pagePackageInstalled() override;

    // True (after telling the user why) while the keyboard's firmware is being written or a
    // page package installed: ending then would leave the keyboard or the page half updated.
    bool refuseExitWhileUpdating();

    // "-autostart" exactly, anywhere on the command line, the program path included.
    static bool hasAutostartArgument(int argc, char** argv);
    // "--toggle-popup": the running copy opens or closes its pop-up window (a desktop shortcut's
    // command where the desktop gives programs no global shortcuts).
    static bool hasTogglePopupArgument(int argc, char** argv);

public slots:
    // Ends the program when it may: refused while the keyboard's firmware is written or a page
    // package installed; the
    // documents are written out first (a failure is shown before the program goes).
    void closeProgram();

private:
    void loadClientConf();
    void showMainWindowOnRequest();
    void startExternalLighting();
    void recoverInterruptedFirmwareUpdate();
    void showTrayMessage(const QString& title, const QString& text);

    QMap<QString, DeviceEntry> deviceTable_;
    ClientConfiguration configuration_;
    NativeLanguage nativeLanguage_;  // the native texts in the "language" setting's language
    velk* mainWindow_ = nullptr;
    devices_handler* devices_ = nullptr;
    SingleInstance* singleInstance_ = nullptr;
    ExternalLighting* externalLighting_ = nullptr; // the running copy only
    CommandLineService* commandLineService_ = nullptr;
    PageCommands* pageCommands_ = nullptr;
    UpdateService* updates_ = nullptr;
    bool startHidden_ = false;
    bool togglePopup_ = false;
    bool closing_ = false; // the quit waits for the user to see that documents were not saved
    static constexpr int kUnsavedNoticeMs = 4000;
};

// The one application object; null before startShell.
extern cefApplication* appInstance;

// Asks the event loop to end, also before it runs; only the first call has an effect.
void requestQuit();
bool quitWasRequested();
