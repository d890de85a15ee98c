#pragma once
// Browsers, their main frame and their host: the page views of the runtime layer.

#include "cef/cef_base.h"
#include "cef/cef_types.h"
#include "cef/cef_values.h"

#include <QPointer>
#include <QString>

class CefBrowserHost;
class CefClient;
class CefRequestContext;
class QWebEngineView;

class CefFrame : public virtual CefBaseRefCounted {
public:
    virtual bool IsMain() const = 0;
    virtual CefString GetURL() const = 0;
    virtual void LoadURL(const CefString& url) = 0;
    // Shows html as the document of url (for error pages).
    virtual void LoadString(const CefString& html, const CefString& url) = 0;
    virtual void ExecuteJavaScript(const CefString& code, const CefString& scriptUrl,
                                   int startLine) = 0;
};

class CefBrowser : public virtual CefBaseRefCounted {
public:
    virtual CefRefPtr<CefBrowserHost> GetHost() = 0;
    virtual int GetIdentifier() const = 0;
    virtual bool IsPopup() const = 0;
    virtual bool IsSame(CefRefPtr<CefBrowser> that) const = 0;
    virtual CefRefPtr<CefFrame> GetMainFrame() = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Reload() = 0;
    virtual void StopLoad() = 0;
    virtual bool IsLoading() const = 0;
    // Delivers a message to the page's script side. Callable from any thread; messages from
    // one thread arrive in the order they were sent.
    virtual bool SendProcessMessage(CefProcessId target, CefRefPtr<CefProcessMessage> message) = 0;
};

struct CefWindowInfo {
    void SetAsChild(CefWindowHandle parent, int x_, int y_, int width_, int height_)
    {
        parent_window = parent;
        x = x_;
        y = y_;
        width = width_;
        height = height_;
    }
    CefWindowHandle parent_window = 0;
    unsigned int style = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct CefBrowserSettings {
    cef_state_t universal_access_from_file_urls = STATE_DEFAULT;
    cef_state_t file_access_from_file_urls = STATE_DEFAULT;
    cef_state_t caret_browsing = STATE_DEFAULT;
    cef_state_t text_area_resize = STATE_DEFAULT;
    cef_state_t tab_to_links = STATE_DEFAULT;
};

class CefBrowserHost : public virtual CefBaseRefCounted {
public:
    // Creates a browser as a child of the native window in windowInfo; the client hears of it
    // through its life span handler on a later turn of the event loop. Returns false when the
    // parent window is unknown.
    static bool CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                              const CefString& url, const CefBrowserSettings& settings,
                              CefRefPtr<CefRequestContext> requestContext);

    virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
    virtual void CloseBrowser(bool forceClose) = 0;
    // The native handle of the browser's own window (a child of the creation parent, or the
    // top-level window of a pop-up); 0 once closed.
    virtual CefWindowHandle GetWindowHandle() = 0;
    virtual void SetFocus(bool focus) = 0;
    virtual void SetMouseCursorChangeDisabled(bool disabled) = 0;
    virtual bool IsMouseCursorChangeDisabled() = 0;
    // The view widget showing this browser; null once closed. For the layer and its tests.
    virtual QWebEngineView* GetView() = 0;
};
