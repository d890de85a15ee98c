#pragma once
// The application object: configuration, device binding and device table, the single-instance
// check, the main window, and the one way to end the event loop.

#include "device/deviceentry.h"
#include "language/nativelanguage.h"
#include "shell/clientconfiguration.h"

#include <QApplication>
#include <QMap>
#include <QPointer>

class ApplicationUpdateHost;
class devices_handler;
class CommandLineService;
class ExternalLighting;
class SingleInstance;
class UpdateCheck;
class velk;

class cefApplication : public QApplication {
    Q_OBJECT
public:
    cefApplication(int& argc, char** argv);
    ~cefApplication() override;

    void startShell();
    void createMainWindow();
    void refreshDevices();
    // Asks the update service for new packages; a manual check also tells when there are
    // none. Replaces (and so stops) any earlier check with its dialog.
    void checkUpdate(bool manual);
    UpdateCheck* updateCheck() const { return updateCheck_; }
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

    QMap<QString, QString> confValues() const { return configuration_.values(); }
    QString confValue(const QString& name) const { return configuration_.value(name); }
    bool setConfValue(const QString& name, const QString& value);
    QString confText() const { return configuration_.text(); }
    void setConfText(const QString& text) { configuration_.setText(text); }
    // Writes the configuration text; false (with the page told) when it could not be written.
    bool writeConfText();

    // True (after telling the user why) while the keyboard's firmware is being written: the
    // program must not end then.
    bool refuseExitWhileFlashing();

    // "-autostart" exactly, anywhere on the command line, the program path included.
    static bool hasAutostartArgument(int argc, char** argv);
    // "--toggle-popup": the running copy opens or closes its pop-up window (a desktop shortcut's
    // command where the desktop gives programs no global shortcuts).
    static bool hasTogglePopupArgument(int argc, char** argv);

public slots:
    void on_closeApp();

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
    ApplicationUpdateHost* updateHost_ = nullptr;
    UpdateCheck* updateCheck_ = nullptr;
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
