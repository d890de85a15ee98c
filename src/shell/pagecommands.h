#pragma once
// The page's command table: every request the page (the main window's or the pop-up's) sends
// by its "funcname" — documents and their history, macros, the desktop, the keyboard, the
// program's settings and windows, the command line's answers — goes to the handler registered
// for it and is answered through the query's callback. The window only hands requests over
// (velk::requestReceived); the commands act on it through its public operations.
#include "bridge/bridgedispatcher.h"
#include "browser/messageevent.h"

#include <QObject>
#include <QVariantMap>

#include <memory>

class ApplicationServices;
class MacroRecorder;
struct DesktopSupport;
class velk;
class WindowSystemHost;

class PageCommands : public QObject
{
    Q_OBJECT
public:
    // application may be null (a window without an application object: empty settings, no
    // keyboard). Listens to window's requests from now on.
    explicit PageCommands(velk& window, ApplicationServices* application = nullptr,
                          QObject* parent = nullptr);
    ~PageCommands() override;

    // A request text as the page sent it.
    void handleRequest(const QString& request, const QueryCallbackPtr& callback);
    // A request already taken apart, as the command line sends it.
    void dispatchRequest(const QString& funcname, QVariantMap args, BridgeCallback callback);

private:
    void registerCommands();
    DesktopSupport desktopSupport() const;

    velk& window_;
    ApplicationServices* application_;
    MacroRecorder* macroRecorder_ = nullptr;
    std::unique_ptr<WindowSystemHost> systemHost_;
    BridgeDispatcher dispatcher_;
};
