/*
 * Answers the page commands' requests to the host by passing them on: settings, update checks and
 * settings writes go to the application services, and window, shortcut, navigation and monitor
 * requests go to the main window. Without application services, reads give empty results and
 * writes give false.
 */
#include "windowsystemhost.h"

#include "browser/clienthandler.h"
#include "browser/velkwebview.h"
#include "shell/applicationservices.h"
#include "shell/velk.h"

#include <QUrl>

QMap<QString, QString> WindowSystemHost::confValues() const
{
    return application_ ? application_->confValues() : QMap<QString, QString>();
}

bool WindowSystemHost::setConfValue(const QString& name, const QString& value)
{
    return application_ && application_->setConfValue(name, value);
}

QString WindowSystemHost::confText() const
{
    return application_ ? application_->confText() : QString();
}

bool WindowSystemHost::replaceConfText(const QString& text)
{
    return application_ && application_->replaceConfText(text);
}

bool WindowSystemHost::isShortcutRegistered(const QString& setting) const
{
    return window_.isShortcutRegistered(setting);
}

bool WindowSystemHost::registerShortcut(const QString& setting, const QString& keyText)
{
    return window_.registerShortcut(setting, keyText);
}

QWidget* WindowSystemHost::dialogParent()
{
    return &window_;
}

void WindowSystemHost::loadPage(const QUrl& url)
{
    if (auto handler = ClientHandler::instance()) {
        if (CefRefPtr<CefBrowser> browser = handler->GetBrowser())
            browser->GetMainFrame()->LoadURL(url.toString());
    }
}

void WindowSystemHost::goBack()
{
    window_.webView()->back();
}

void WindowSystemHost::goForward()
{
    window_.webView()->forward();
}

void WindowSystemHost::quitProgram()
{
    window_.askToQuit();
}

void WindowSystemHost::hideWindow()
{
    // quitApp only hides or minimises the window and writes the documents; the program keeps
    // running.
    window_.quitApp();
}

bool WindowSystemHost::restartMonitor()
{
    // Written first, so that the new monitor reads the page's latest mode bindings.
    window_.flushDocuments();
    window_.restartMonitor();
    // Always true: the flush and the restart report no failure here.
    return true;
}

void WindowSystemHost::checkUpdate()
{
    if (application_)
        application_->checkUpdate(true);
}

bool WindowSystemHost::applyDoubleClickTime(int milliseconds)
{
    return window_.doubleClickTime().applyNow(milliseconds);
}

void WindowSystemHost::runSettingsWrite(std::function<bool()> write, std::function<void(bool)> done)
{
    settingsWriter_.run(std::move(write), std::move(done));
}
