/*
 * Declares the interfaces a client implements to hear browser events, grouped by concern: context
 * menu, dialogs, downloads, drag, geolocation, keyboard, life span, loading and requests.
 * CefClient hands out one handler per concern through getters that return null unless overridden.
 * Each handler method has a default body that does nothing or returns false, so an implementation
 * overrides only what it needs. Small value and callback interfaces (menu model, download item,
 * drag data, request, the Continue callbacks) carry data into handlers and answers back out. All
 * derive virtually from CefBaseRefCounted, so one class can implement several of them and still
 * share a single reference count.
 */
#pragma once
// The client interface through which the runtime layer reports browser events, and the
// handler interfaces it hands out. Every callback runs on the GUI thread (the UI thread).

#include "cef/cef_browser.h"

#include <QStringList>
#include <vector>

// ---- context menu ----------------------------------------------------------------------------

class CefMenuModel : public virtual CefBaseRefCounted {
public:
    // The layer supplies the model; an OnBeforeContextMenu override can read its item count or
    // empty it with Clear.
    virtual size_t GetCount() = 0;
    virtual bool Clear() = 0;
};

class CefContextMenuParams : public virtual CefBaseRefCounted {
public:
    virtual int GetXCoord() = 0;
    virtual int GetYCoord() = 0;
};

class CefContextMenuHandler : public virtual CefBaseRefCounted {
public:
    virtual void OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                     CefRefPtr<CefContextMenuParams>, CefRefPtr<CefMenuModel>)
    {
    }
};

// ---- dialogs ---------------------------------------------------------------------------------

class CefDialogHandler : public virtual CefBaseRefCounted {
public:
    virtual bool OnFileDialog(CefRefPtr<CefBrowser>, const CefString& /*title*/) { return false; }
};

class CefJSDialogHandler : public virtual CefBaseRefCounted {
public:
    virtual bool OnJSDialog(CefRefPtr<CefBrowser>, const CefString& /*originUrl*/) { return false; }
    virtual bool OnBeforeUnloadDialog(CefRefPtr<CefBrowser>, const CefString&, bool) { return false; }
    virtual void OnResetDialogState(CefRefPtr<CefBrowser>) {}
};

// Declares no callbacks, so a display handler returned by GetDisplayHandler receives nothing
// through this interface.
class CefDisplayHandler : public virtual CefBaseRefCounted {};

// ---- downloads -------------------------------------------------------------------------------

class CefDownloadItem : public virtual CefBaseRefCounted {
public:
    virtual CefString GetURL() = 0;
    virtual CefString GetSuggestedFileName() = 0;
};

class CefBeforeDownloadCallback : public virtual CefBaseRefCounted {
public:
    // Answers OnBeforeDownload with the path to save to and whether a save dialog is shown.
    virtual void Continue(const CefString& downloadPath, bool showDialog) = 0;
};

class CefDownloadHandler : public virtual CefBaseRefCounted {
public:
    // The default never calls Continue, so the callback passed in is left unanswered.
    virtual void OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>,
                                  const CefString& /*suggestedName*/,
                                  CefRefPtr<CefBeforeDownloadCallback>)
    {
    }
};

// ---- drag ------------------------------------------------------------------------------------

class CefDragData : public virtual CefBaseRefCounted {
public:
    virtual bool IsLink() = 0;
    virtual CefString GetLinkURL() = 0;
};

class CefDragHandler : public virtual CefBaseRefCounted {
public:
    using DragOperationsMask = int;
    // true refuses the drag.
    virtual bool OnDragEnter(CefRefPtr<CefBrowser>, CefRefPtr<CefDragData>, DragOperationsMask)
    {
        return false;
    }
};

// ---- geolocation, quota ----------------------------------------------------------------------

class CefGeolocationCallback : public virtual CefBaseRefCounted {
public:
    virtual void Continue(bool allow) = 0;
};

class CefGeolocationHandler : public virtual CefBaseRefCounted {
public:
    // The default returns false and leaves the callback unused; an override that takes the request
    // answers it through Continue(allow).
    virtual bool OnRequestGeolocationPermission(CefRefPtr<CefBrowser>, const CefString&,
                                                int /*requestId*/,
                                                CefRefPtr<CefGeolocationCallback>)
    {
        return false;
    }
};

class CefRequestCallback : public virtual CefBaseRefCounted {
public:
    // Passed to OnQuotaRequest: Continue grants or refuses the request, Cancel abandons it.
    virtual void Continue(bool allow) = 0;
    virtual void Cancel() = 0;
};

// ---- keyboard --------------------------------------------------------------------------------

class CefKeyboardHandler : public virtual CefBaseRefCounted {
public:
    virtual bool OnPreKeyEvent(CefRefPtr<CefBrowser>, int /*key*/) { return false; }
};

// ---- life span -------------------------------------------------------------------------------

class CefLifeSpanHandler : public virtual CefBaseRefCounted {
public:
    // false lets the page open the pop-up in a top-level window with the same client.
    virtual bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                               const CefString& /*targetUrl*/)
    {
        return false;
    }
    // Three notifications around a browser's life; the defaults do nothing, and DoClose returns
    // false.
    virtual void OnAfterCreated(CefRefPtr<CefBrowser>) {}
    virtual bool DoClose(CefRefPtr<CefBrowser>) { return false; }
    virtual void OnBeforeClose(CefRefPtr<CefBrowser>) {}
};

// ---- loading ---------------------------------------------------------------------------------

class CefLoadHandler : public virtual CefBaseRefCounted {
public:
    // Reports the loading flag together with whether back and forward navigation are possible at
    // that moment.
    virtual void OnLoadingStateChange(CefRefPtr<CefBrowser>, bool /*isLoading*/,
                                      bool /*canGoBack*/, bool /*canGoForward*/)
    {
    }
    // errorCode is a plain int; cef_types.h names the network codes of failed loads in
    // cef_errorcode_t.
    virtual void OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int /*errorCode*/,
                             const CefString& /*errorText*/, const CefString& /*failedUrl*/)
    {
    }
};

// ---- requests --------------------------------------------------------------------------------

class CefRequest : public virtual CefBaseRefCounted {
public:
    virtual CefString GetURL() = 0;
};

class CefResourceHandler : public virtual CefBaseRefCounted {};

class CefRequestHandler : public virtual CefBaseRefCounted {
public:
    using TerminationStatus = cef_termination_status_t;
    // true cancels the navigation.
    virtual bool OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest>,
                                bool /*isRedirect*/)
    {
        return false;
    }
    // Null by default; an override can supply a CefResourceHandler for the request, though that
    // interface declares no methods here.
    virtual CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser>,
                                                             CefRefPtr<CefFrame>,
                                                             CefRefPtr<CefRequest>)
    {
        return nullptr;
    }
    // true: the callback is answered (now or later).
    virtual bool OnQuotaRequest(CefRefPtr<CefBrowser>, const CefString& /*originUrl*/,
                                long long /*newSize*/, CefRefPtr<CefRequestCallback>)
    {
        // The default declines without keeping the callback.
        return false;
    }
    // allowOsExecution is an out parameter: the default writes false into it, and an override
    // decides by assigning it.
    virtual void OnProtocolExecution(CefRefPtr<CefBrowser>, const CefString& /*url*/,
                                     bool& allowOsExecution)
    {
        allowOsExecution = false;
    }
    // The status is one of the cef_termination_status_t values from cef_types.h.
    virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser>, TerminationStatus) {}
};

// Render and focus handlers have no callbacks of their own in this layer.
class CefRenderHandler : public virtual CefBaseRefCounted {};
class CefFocusHandler : public virtual CefBaseRefCounted {};

// ---- client ----------------------------------------------------------------------------------

class CefClient : public virtual CefBaseRefCounted {
public:
    // A client that also derives from a handler interface can return itself here, since the
    // virtual base lets it share one reference count.
    virtual CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() { return nullptr; }
    virtual CefRefPtr<CefDialogHandler> GetDialogHandler() { return nullptr; }
    virtual CefRefPtr<CefDisplayHandler> GetDisplayHandler() { return nullptr; }
    virtual CefRefPtr<CefDownloadHandler> GetDownloadHandler() { return nullptr; }
    virtual CefRefPtr<CefDragHandler> GetDragHandler() { return nullptr; }
    virtual CefRefPtr<CefFocusHandler> GetFocusHandler() { return nullptr; }
    virtual CefRefPtr<CefGeolocationHandler> GetGeolocationHandler() { return nullptr; }
    virtual CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() { return nullptr; }
    virtual CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() { return nullptr; }
    virtual CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() { return nullptr; }
    virtual CefRefPtr<CefLoadHandler> GetLoadHandler() { return nullptr; }
    virtual CefRefPtr<CefRenderHandler> GetRenderHandler() { return nullptr; }
    virtual CefRefPtr<CefRequestHandler> GetRequestHandler() { return nullptr; }
    // Messages from the page's script side (the query channel).
    virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefProcessId,
                                          CefRefPtr<CefProcessMessage>)
    {
        return false;
    }
};

class CefRequestContext : public virtual CefBaseRefCounted {};
