#pragma once
// The page's system and shell commands: the system's mouse settings, file dialogs, the default
// web browser, the page's own navigation, the client configuration (start at logon and the two
// system-wide shortcuts among it), the close behaviour, the update check and the restart of the
// process monitor.

#include <QMap>
#include <QString>

#include <functional>

class BridgeDispatcher;
class QUrl;
class QWidget;

// What the system commands need from the application object and the main window.
class SystemCommandHost {
public:
    virtual ~SystemCommandHost() = default;

    // The client configuration: its settings and the configuration file's text.
    virtual QMap<QString, QString> confValues() const = 0;
    virtual bool setConfValue(const QString& name, const QString& value) = 0;
    virtual QString confText() const = 0;
    // Makes text the configuration text and writes it to the file; false when the file could
    // not be written (it is then as it was).
    virtual bool replaceConfText(const QString& text) = 0;

    // The shortcuts of the settings "showConf" and "testTool": whether the last registration
    // succeeded, and a new registration from a key sequence in native text.
    virtual bool isShortcutRegistered(const QString& setting) const = 0;
    virtual bool registerShortcut(const QString& setting, const QString& keyText) = 0;

    // The main window: parent of the dialogs; its page's navigation.
    virtual QWidget* dialogParent() = 0;
    virtual void loadPage(const QUrl& url) = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    // Writes the changed documents and ends the program.
    virtual void quitProgram() = 0;
    // Hides the main window and writes the changed documents.
    virtual void hideWindow() = 0;
    // Writes the changed documents, then restarts the process monitor; false without one.
    virtual bool restartMonitor() = 0;

    // Starts a manual update check; it reports on its own.
    virtual void checkUpdate() = 0;
    // Applies a double-click time now; true when the system took it. Called from the thread
    // runSettingsWrite() runs its writes on.
    virtual bool applyDoubleClickTime(int milliseconds) = 0;
    // Runs a write of the desktop's settings off the GUI thread (the settings tools may hang),
    // then done() with its result on the GUI thread. One write at a time, in order.
    virtual void runSettingsWrite(std::function<bool()> write, std::function<void(bool)> done) = 0;
};

namespace systemcommands {
// The double-click time of a position on the page's scale (0 to 11); nothing outside it.
int doubleClickTime(int position);
// The slider position whose time is nearest to milliseconds.
int doubleClickPosition(int milliseconds);
// The getConf answer for a configuration map and the two shortcut registrations.
QString confAnswer(const QMap<QString, QString>& values, bool showConfRegistered,
                   bool testToolRegistered);
} // namespace systemcommands

// Registers the fifteen system commands and listRunningPrograms. applicationDir ends with "/". The host must outlive
// the dispatcher's use of these commands.
void registerSystemCommands(BridgeDispatcher& dispatcher, SystemCommandHost& host,
                            const QString& applicationDir);
