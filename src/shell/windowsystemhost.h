/*
 * Implements SystemCommandHost for the main window: configuration values and text, shortcuts, page
 * loading and navigation, quitting and hiding, monitor restart, update checks, double-click time
 * and settings writes. The window is held by reference, so it must outlive the host, while the
 * application services pointer may be null. runSettingsWrite takes a write step returning bool and
 * a done callback taking a bool, and the host owns its own settings writer.
 */
#pragma once
// The system commands' view of the main window and of the application's services.

#include "bridge/systemcommands.h"
#include "platform/settingswriter.h"

class ApplicationServices;
class velk;

class WindowSystemHost : public SystemCommandHost {
public:
    // application may be null: no settings, no update check.
    WindowSystemHost(velk& window, ApplicationServices* application)
        : window_(window), application_(application)
    {
    }

    QMap<QString, QString> confValues() const override;
    bool setConfValue(const QString& name, const QString& value) override;
    QString confText() const override;
    bool replaceConfText(const QString& text) override;
    bool isShortcutRegistered(const QString& setting) const override;
    bool registerShortcut(const QString& setting, const QString& keyText) override;
    QWidget* dialogParent() override;
    void loadPage(const QUrl& url) override;
    void goBack() override;
    void goForward() override;
    void quitProgram() override;
    void hideWindow() override;
    bool restartMonitor() override;
    void checkUpdate() override;
    bool applyDoubleClickTime(int milliseconds) override;
    void runSettingsWrite(std::function<bool()> write, std::function<void(bool)> done) override;

private:
    velk& window_;
    ApplicationServices* application_;
    platform::SettingsWriter settingsWriter_;
};
