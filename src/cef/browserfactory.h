#pragma once
// Builds browsers: the view, its page with the query channel and the injected page-side
// script, the settings, and the created notice on a later turn of the event loop.

#include "cef/cef_browser.h"
#include "cef/cef_client.h"

class CefBrowserImpl;
class QWebEnginePage;
class QWidget;

class BrowserFactory {
public:
    // A browser inside parent at the given geometry, starting at url.
    static CefRefPtr<CefBrowser> createChild(QWidget* parent, const QRect& geometry,
                                             CefRefPtr<CefClient> client, const QString& url,
                                             const CefBrowserSettings& settings);
    // A top-level pop-up browser for a page's window.open; returns its page for the engine.
    static QWebEnginePage* createPopup(CefRefPtr<CefClient> client);

private:
    static CefRefPtr<CefBrowserImpl> build(QWidget* parent, bool popup,
                                           CefRefPtr<CefClient> client,
                                           const CefBrowserSettings& settings);
    static void announce(CefRefPtr<CefBrowserImpl> browser);
};
