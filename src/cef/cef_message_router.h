#pragma once
// Browser side of the query channel between the page ("cefQuery"/"cefQueryCancel") and native
// handlers. The page's script side sends a query as a process message; the router hands it to its
// handlers in order and sends the one answer back. All calls except Callback::Success/Failure run
// on the UI thread; the callback may be answered from any thread.

#include "cef/cef_client.h"

#include <QMap>
#include <QPair>
#include <vector>

struct CefMessageRouterConfig {
    CefString js_query_function = QStringLiteral("cefQuery");
    CefString js_cancel_function = QStringLiteral("cefQueryCancel");
};

// Names of the process messages of the query channel.
namespace cef_query_channel {
inline const char* const kQueryMessage = "cefQueryMsg";
inline const char* const kCancelMessage = "cefQueryMsgCancel";
} // namespace cef_query_channel

class CefMessageRouterBrowserSide : public virtual CefBaseRefCounted {
public:
    class Callback : public virtual CefBaseRefCounted {
    public:
        virtual void Success(const CefString& response) = 0;
        virtual void Failure(int errorCode, const CefString& errorMessage) = 0;
    };

    class Handler {
    public:
        virtual ~Handler() = default;
        // true takes the query; the handler then answers it through the callback (or never).
        virtual bool OnQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             long long queryId, const CefString& request, bool persistent,
                             CefRefPtr<Callback> callback) = 0;
        virtual void OnQueryCanceled(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, long long) {}
    };

    static CefRefPtr<CefMessageRouterBrowserSide> Create(const CefMessageRouterConfig& config);

    bool AddHandler(Handler* handler, bool first);
    bool RemoveHandler(Handler* handler);
    int GetPendingCount() const;

    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId sourceProcess,
                                  CefRefPtr<CefProcessMessage> message);
    void OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame);
    void OnBeforeClose(CefRefPtr<CefBrowser> browser);
    void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser);

private:
    class QueryCallback;
    struct PendingQuery {
        CefRefPtr<CefBrowser> browser;
        long long queryId = 0;
        int contextId = 0;
        int requestId = 0;
        bool persistent = false;
        Handler* handler = nullptr;
        CefRefPtr<QueryCallback> callback;
    };

    explicit CefMessageRouterBrowserSide(const CefMessageRouterConfig& config);
    ~CefMessageRouterBrowserSide() override;
    void handleQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefListValue> args);
    void handleCancel(CefRefPtr<CefBrowser> browser, CefRefPtr<CefListValue> args);
    void cancelPending(int browserId, int contextId, int requestId);
    void answered(long long queryId);

    CefMessageRouterConfig config_;
    std::vector<Handler*> handlers_;
    QMap<long long, PendingQuery> pending_;
    long long nextQueryId_ = 1;
    IMPLEMENT_REFCOUNTING(CefMessageRouterBrowserSide);
};
