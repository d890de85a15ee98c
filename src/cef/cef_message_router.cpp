/*
 * Implements the browser side of the query channel. handleQuery numbers each incoming query,
 * offers it to the handlers in list order until one accepts, and records it in pending_ under its
 * query id. The handler answers through a QueryCallback, which moves the answer to the UI thread,
 * sends it to the page as a process message and, for a final answer, removes the pending entry
 * through answered(). Cancel messages, main-frame navigation, close and renderer termination all
 * go through cancelPending, which detaches the callback before telling the handler.
 */
#include "cef_message_router.h"

#include "cef/cef_task.h"

#include <QPointer>
#include <algorithm>
#include <atomic>

// One query's answer channel. Answering is possible once (or repeatedly for persistent
// queries); after the query was cancelled or its page went away, answers are dropped.
class CefMessageRouterBrowserSide::QueryCallback : public CefMessageRouterBrowserSide::Callback {
public:
    QueryCallback(CefRefPtr<CefMessageRouterBrowserSide> router, CefRefPtr<CefBrowser> browser,
                  long long queryId, int contextId, int requestId, bool persistent)
        : router_(router), browser_(browser), queryId_(queryId), contextId_(contextId),
          requestId_(requestId), persistent_(persistent)
    {
    }

    void Success(const CefString& response) override { answer(true, 0, response); }
    void Failure(int errorCode, const CefString& errorMessage) override
    {
        answer(false, errorCode, errorMessage);
    }

    void detach() { detached_.store(true); }

private:
    // Non-persistent answers and failures are single-shot: exchange lets only the first through.
    // Example: a persistent query answered Success, Success, Failure sends three messages; a later
    // Failure stops here, and a later Success passes here but is dropped in deliver because the
    // Failure detached the callback.
    void answer(bool success, int code, const CefString& text)
    {
        if (!persistent_ || !success) {
            if (answered_.exchange(true))
                return;
        }
        // The posted lambda holds this reference so the callback outlives callers that drop theirs
        // before it runs.
        CefRefPtr<QueryCallback> self(this);
        CefRunOrPost(TID_UI, [self, success, code, text] { self->deliver(success, code, text); });
    }

    void deliver(bool success, int code, const CefString& text)
    {
        // Detached by a cancel, by RemoveHandler, or by a final answer already sent.
        if (detached_.load() || !browser_)
            return;
        // Answer layout: 0 context id, 1 request id, 2 success flag, then 3 response text on
        // success, or 3 error code and 4 error text on failure.
        auto message = CefProcessMessage::Create(cef_query_channel::kQueryMessage);
        auto args = message->GetArgumentList();
        args->SetInt(0, contextId_);
        args->SetInt(1, requestId_);
        args->SetBool(2, success);
        if (success) {
            args->SetString(3, text);
        } else {
            args->SetInt(3, code);
            args->SetString(4, text);
        }
        browser_->SendProcessMessage(PID_RENDERER, message);
        // Only a final answer retires the query; persistent successes keep the pending entry so a
        // later cancel still reaches the handler.
        if (!persistent_ || !success) {
            detached_.store(true);
            router_->answered(queryId_);
        }
    }

    CefRefPtr<CefMessageRouterBrowserSide> router_;
    CefRefPtr<CefBrowser> browser_;
    const long long queryId_;
    const int contextId_;
    const int requestId_;
    const bool persistent_;
    std::atomic<bool> answered_{false};
    std::atomic<bool> detached_{false};
    IMPLEMENT_REFCOUNTING(QueryCallback);
};

CefMessageRouterBrowserSide::CefMessageRouterBrowserSide(const CefMessageRouterConfig& config)
    : config_(config)
{
}

CefMessageRouterBrowserSide::~CefMessageRouterBrowserSide() = default;

CefRefPtr<CefMessageRouterBrowserSide> CefMessageRouterBrowserSide::Create(
    const CefMessageRouterConfig& config)
{
    return new CefMessageRouterBrowserSide(config);
}

bool CefMessageRouterBrowserSide::AddHandler(Handler* handler, bool first)
{
    // Null and already-registered handlers are refused, so each handler sits in the list once.
    if (!handler || std::find(handlers_.begin(), handlers_.end(), handler) != handlers_.end())
        return false;
    if (first)
        handlers_.insert(handlers_.begin(), handler);
    else
        handlers_.push_back(handler);
    return true;
}

bool CefMessageRouterBrowserSide::RemoveHandler(Handler* handler)
{
    auto it = std::find(handlers_.begin(), handlers_.end(), handler);
    if (it == handlers_.end())
        return false;
    handlers_.erase(it);
    // Queries owned by the removed handler are detached and dropped without OnQueryCanceled;
    // anything it answers later never reaches the page.
    for (auto pending = pending_.begin(); pending != pending_.end();) {
        if (pending->handler == handler) {
            pending->callback->detach();
            pending = pending_.erase(pending);
        } else {
            ++pending;
        }
    }
    return true;
}

int CefMessageRouterBrowserSide::GetPendingCount() const
{
    return pending_.size();
}

bool CefMessageRouterBrowserSide::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                                           CefProcessId,
                                                           CefRefPtr<CefProcessMessage> message)
{
    if (!browser || !message)
        return false;
    const QString name = message->GetName();
    if (name == QLatin1String(cef_query_channel::kQueryMessage)) {
        handleQuery(browser, message->GetArgumentList());
        return true;
    }
    if (name == QLatin1String(cef_query_channel::kCancelMessage)) {
        handleCancel(browser, message->GetArgumentList());
        return true;
    }
    return false;
}

void CefMessageRouterBrowserSide::handleQuery(CefRefPtr<CefBrowser> browser,
                                              CefRefPtr<CefListValue> args)
{
    // Needs context id, request id, request string and persistent flag; a malformed message is
    // dropped with no answer.
    if (args->GetSize() < 4 || args->GetType(2) != VTYPE_STRING)
        return;
    PendingQuery query;
    query.browser = browser;
    query.queryId = nextQueryId_++;
    query.contextId = args->GetInt(0);
    query.requestId = args->GetInt(1);
    query.persistent = args->GetBool(3);
    query.callback = new QueryCallback(this, browser, query.queryId, query.contextId,
                                       query.requestId, query.persistent);
    const QString request = args->GetString(2);
    // Iterates a copy, so a handler that adds or removes handlers inside OnQuery cannot invalidate
    // the loop.
    const std::vector<Handler*> handlers = handlers_;
    for (Handler* handler : handlers) {
        query.handler = handler;
        // The entry exists during OnQuery so an answer or cancel within the call finds it; a
        // declining handler's entry is removed and the next handler gets the same id and callback.
        pending_.insert(query.queryId, query);
        CefRefPtr<Callback> callback(query.callback.get());
        if (handler->OnQuery(browser, browser->GetMainFrame(), query.queryId, request,
                             query.persistent, callback))
            return;
        pending_.remove(query.queryId);
    }
    // Nobody took it: the page hears of it as a failure, as the runtime's router does.
    query.callback->Failure(-1, QStringLiteral("Unhandled"));
}

void CefMessageRouterBrowserSide::handleCancel(CefRefPtr<CefBrowser> browser,
                                               CefRefPtr<CefListValue> args)
{
    if (args->GetSize() < 2)
        return;
    cancelPending(browser->GetIdentifier(), args->GetInt(0), args->GetInt(1));
}

void CefMessageRouterBrowserSide::cancelPending(int browserId, int contextId, int requestId)
{
    for (auto it = pending_.begin(); it != pending_.end();) {
        const PendingQuery& query = it.value();
        // Negative ids are wildcards. Example: browser 3 with contextId 5 and requestId -1 cancels
        // every query of context 5 in browser 3.
        const bool matches = query.browser->GetIdentifier() == browserId
                             && (contextId < 0 || query.contextId == contextId)
                             && (requestId < 0 || query.requestId == requestId);
        if (!matches) {
            ++it;
            continue;
        }
        // Copied first because erase destroys the map value that query refers to.
        PendingQuery cancelled = query;
        it = pending_.erase(it);
        // Detached before the handler is told, so answers given from OnQueryCanceled or later are
        // dropped.
        cancelled.callback->detach();
        if (cancelled.handler)
            cancelled.handler->OnQueryCanceled(cancelled.browser,
                                               cancelled.browser->GetMainFrame(),
                                               cancelled.queryId);
    }
}

void CefMessageRouterBrowserSide::answered(long long queryId)
{
    pending_.remove(queryId);
}

void CefMessageRouterBrowserSide::OnBeforeBrowse(CefRefPtr<CefBrowser> browser,
                                                 CefRefPtr<CefFrame> frame)
{
    // Only a main-frame navigation clears the browser's queries; subframe navigations leave them.
    if (browser && frame && frame->IsMain())
        cancelPending(browser->GetIdentifier(), -1, -1);
}

void CefMessageRouterBrowserSide::OnBeforeClose(CefRefPtr<CefBrowser> browser)
{
    if (browser)
        cancelPending(browser->GetIdentifier(), -1, -1);
}

void CefMessageRouterBrowserSide::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser)
{
    if (browser)
        cancelPending(browser->GetIdentifier(), -1, -1);
}
