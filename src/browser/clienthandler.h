#pragma once
// The one browser client of the program: which browser is the main one, page queries through
// the message router to the current web view, the error page, downloads, quotas, drags,
// context menus, renderer-crash recovery, and the events sent to the main page.

#include "cef/cef_client.h"
#include "cef/cef_message_router.h"

#include <QMutex>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <set>

class MessageEvent;

class ClientHandler : public CefClient,
                      public CefContextMenuHandler,
                      public CefDialogHandler,
                      public CefDisplayHandler,
                      public CefDownloadHandler,
                      public CefDragHandler,
                      public CefGeolocationHandler,
                      public CefJSDialogHandler,
                      public CefKeyboardHandler,
                      public CefLifeSpanHandler,
                      public CefLoadHandler,
                      public CefRenderHandler,
                      public CefRequestHandler {
public:
    // The web view that receives created-browser notices and page queries.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void OnAfterCreated(CefRefPtr<CefBrowser> browser) = 0;
        virtual void OnMessageEvent(MessageEvent* event) = 0;
    };

    static const char* const kDefaultStartupUrl;
    static const long long kQuotaLimit = 20971520;

    ClientHandler();
    ~ClientHandler() override;

    // The process-wide handler, set once by the entry point; null before.
    static CefRefPtr<ClientHandler> instance();
    static void setInstance(CefRefPtr<ClientHandler> handler);

    void setListener(Listener* listener) { listener_.store(listener); }
    Listener* listener() const { return listener_.load(); }
    void setStartupUrl(const std::string& url) { startupUrl_ = url; }
    std::string startupUrl() const { return startupUrl_; }

    // The folder whose pages are the program's own; view/ of the application directory
    // unless set.
    void setViewFolder(const QString& folder);
    QString viewFolder();
    bool isOwnPage(const QString& url);

    // The main window's write-out of the documents the page changed, which the minimise
    // command runs before the window goes; set by the main window while it lives.
    void setDocumentWriteOut(std::function<void()> writeOut);
    void writeOutDocuments();

    CefRefPtr<CefBrowser> GetBrowser();
    int GetBrowserId();
    bool IsClosing();
    void SetMainHwnd(CefWindowHandle hwnd);
    CefWindowHandle GetMainHwnd() const { return mainHwnd_; }
    int popupCount() const { return int(popupBrowsers_.size()); }
    static int liveBrowserCount();
    CefRefPtr<CefMessageRouterBrowserSide> messageRouter() const { return messageRouter_; }

    // Events to the main page; callable from any thread.
    void devicesChanged(int value);
    void macroItem(const QString& a, const QString& b, const QString& c, const QString& d);
    void currentPropChanged(int propIndex, int proMode);
    void navStateChanged(bool canGoBack, bool canGoForward);
    void onDeviceData(const QString& data);
    void onProcessChanged(const QString& path, bool running);
    // The store's news about the user's files, with one text argument: "profileHistoryChanged"
    // and "documentWriteSucceeded" (the file's page path), "documentWriteFailed" (a JSON text).
    void documentEvent(const QString& name, const QString& argument);
    // Another program changed something the page shows (a JSON object text; the page applies
    // it to its profile as if the user had).
    void externalChange(const QString& json);

    // The error page shown for a failed load.
    static QString errorPage(const QString& failedUrl, const QString& errorText, int errorCode);
    // Whether a renderer crash on url reloads the startup URL.
    static bool reloadsAfterCrash(const std::string& startupUrl, const QString& url);

    // CefClient
    CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
    CefRefPtr<CefDialogHandler> GetDialogHandler() override { return this; }
    CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
    CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }
    CefRefPtr<CefDragHandler> GetDragHandler() override { return this; }
    CefRefPtr<CefGeolocationHandler> GetGeolocationHandler() override { return this; }
    CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }
    CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return this; }
    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
    CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }
    CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source,
                                  CefRefPtr<CefProcessMessage> message) override;

    // CefContextMenuHandler
    void OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                             CefRefPtr<CefContextMenuParams>,
                             CefRefPtr<CefMenuModel> model) override;
    // CefDownloadHandler
    void OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>,
                          const CefString& suggestedName,
                          CefRefPtr<CefBeforeDownloadCallback> callback) override;
    // CefDragHandler
    bool OnDragEnter(CefRefPtr<CefBrowser>, CefRefPtr<CefDragData>,
                     DragOperationsMask mask) override;
    // CefGeolocationHandler
    bool OnRequestGeolocationPermission(CefRefPtr<CefBrowser> browser, const CefString&,
                                        int requestId,
                                        CefRefPtr<CefGeolocationCallback> callback) override;
    // CefLifeSpanHandler
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
    bool DoClose(CefRefPtr<CefBrowser> browser) override;
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;
    // CefLoadHandler
    void OnLoadingStateChange(CefRefPtr<CefBrowser>, bool isLoading, bool canGoBack,
                              bool canGoForward) override;
    void OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int errorCode,
                     const CefString& errorText, const CefString& failedUrl) override;
    // CefRequestHandler
    bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefRequest>, bool isRedirect) override;
    bool OnQuotaRequest(CefRefPtr<CefBrowser>, const CefString& originUrl, long long newSize,
                        CefRefPtr<CefRequestCallback> callback) override;
    void OnProtocolExecution(CefRefPtr<CefBrowser>, const CefString& url,
                             bool& allowOsExecution) override;
    void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                   TerminationStatus status) override;

private:
    void sendEvent(CefRefPtr<CefProcessMessage> message);

    std::atomic<Listener*> listener_{nullptr};
    std::string startupUrl_;
    bool mouseCursorChangeDisabled_ = false;
    QMutex lock_;
    QString viewFolder_;
    std::function<void()> documentWriteOut_;
    CefRefPtr<CefBrowser> mainBrowser_;
    int mainBrowserId_ = 0;
    bool isClosing_ = false;
    std::vector<CefRefPtr<CefBrowser>> popupBrowsers_;
    CefWindowHandle mainHwnd_ = 0;
    CefRefPtr<CefMessageRouterBrowserSide> messageRouter_;
    std::set<std::unique_ptr<CefMessageRouterBrowserSide::Handler>> routerHandlers_;
    IMPLEMENT_REFCOUNTING(ClientHandler);
};
