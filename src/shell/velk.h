#pragma once
// The main window: a frameless window whose client area is the page view, inside a narrow band
// that resizes the window by its edges and corners (none while maximised). It hosts the page:
// it carries out the page's raw window requests, hands every other request on
// (requestReceived, which PageCommands answers), keeps the page's document cache and hides
// instead of closing. It does not end the program: Exit asks the application (quitRequested).

#include "documents/documentcache.h"
#include "browser/messageevent.h"
#include "platform/doubleclicktime.h"

#include <QList>
#include <QMap>
#include <QRect>
#include <QSystemTrayIcon>
#include <QWidget>
#include <memory>

class ApplicationServices;
class MonitorOwner;
class PopWidget;
class QxtGlobalShortcut;
class SystemTray;
class VelkWebView;
class WindowEdges;
namespace platform {
class TrayHostWatch;
}

class velk : public QWidget {
    Q_OBJECT
public:
    static const char* const kWindowTitle;

    // application gives the settings (size, shortcuts, language); may be null.
    explicit velk(ApplicationServices* application = nullptr, QWidget* parent = nullptr);
    ~velk() override;

    // The initial and minimum size from the "clientSize" setting; 800 × 600 without one.
    static QSize clientSize(const QMap<QString, QString>& settings);
    // The smallest size the user can make the window: the start size, at most 800 × 600 (the
    // page reflows down to that).
    static QSize minimumClientSize(const QSize& start);

    // Creates the tray icon. In a Wayland session without a tray host the icon waits for one
    // to come up; until then closing the window minimises it instead of hiding it, since a
    // hidden window could then only be found by starting the program again.
    void setupTray();
    // Whether closing the window hides it (the tray icon brings it back) rather than minimising.
    bool closesToTray() const;
    void restartMonitor();
    void flushDocuments();
    // The write-out when the program ends. Documents that cannot be written are kept as
    // unsaved versions in their history (the page offers them at the next start) and logged;
    // false then, with the message for the user in unsavedNotice().
    bool writeOutAtExit();
    QString unsavedNotice() const { return unsavedNotice_; }
    // Loads the page again after its files changed on disk: pending edits are written first,
    // and what the cache read before is read anew.
    void reloadPage();
    VelkWebView* webView() const { return webView_; }
    QRect savedGeometry() const { return savedGeometry_; }
    DocumentCache& documents() { return documents_; }
    // The system double-click time as the page's commands last applied it.
    platform::DoubleClickTime& doubleClickTime() { return doubleClickTime_; }
    SystemTray* tray() const { return tray_; }

    // The system-wide shortcuts of the settings "showConf" and "testTool": a new key from its
    // native text (the key held before is given up first), and whether the last one took.
    bool registerShortcut(const QString& setting, const QString& keyText);
    bool isShortcutRegistered(const QString& setting) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void quitApp();
    void finishLoading(bool ok);
    void reload_currentPage();
    void onJsMessage(const QString& name, const QueryCallbackPtr callbackPtr);
    void onSystemtrayActive(QSystemTrayIcon::ActivationReason reason);
    void onCurrentPropChanged(int propIndex, int proMode);
    void onshowWidget();
    // The user chose Exit (the tray's menu, the page): the application decides.
    void askToQuit();
    void showMouseConf();
    void showDebug();

signals:
    // The page sent a request that is not one of the window's own.
    void requestReceived(const QString& request, const QueryCallbackPtr& callback);
    void quitRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void registerShortcuts();
    // The shortcut object of the setting "showConf" or "testTool"; null for any other name.
    QxtGlobalShortcut* shortcutOf(const QString& setting) const;
    void maximize();
    void restoreSavedGeometry();
    // Hands page commands back to the main window, answers what was posted to the pop-up's
    // view, and deletes the pop-up; nothing when there is none.
    void closePopup();
    // Where the page view lies in a client rectangle: inside the resize band while it is on.
    QRect pageArea(const QRect& client) const;

    void createTray();
    QMap<QString, QString> settings() const;

    SystemTray* tray_ = nullptr;
    platform::TrayHostWatch* trayHosts_ = nullptr;
    bool waylandSession_ = false;
    DocumentCache documents_;
    platform::DoubleClickTime doubleClickTime_;
    QxtGlobalShortcut* showConfShortcut_ = nullptr;
    QxtGlobalShortcut* testToolShortcut_ = nullptr;
    MonitorOwner* monitor_ = nullptr;
    VelkWebView* webView_ = nullptr;
    WindowEdges* edges_ = nullptr;
    PopWidget* popup_ = nullptr;
    QRect savedGeometry_;
    QString unsavedNotice_;
    ApplicationServices* application_ = nullptr;
};
