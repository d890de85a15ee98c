/*
 * BrowserPage turns the web engine's page overrides and signals into the client's handler
 * callbacks for the browser given through setBrowser. Main-frame navigations pass through the
 * request handler first, and unknown schemes go to handOverForeignScheme. Each URL that is let
 * through is added to acceptedUrls_. onLoadFinished empties that list and uses it to decide
 * whether a failed load counts as a load error. Permission and quota requests are wrapped in small
 * ref-counted callbacks that answer the page whenever the handler decides. A failure whose cause
 * must be looked up is classified asynchronously and dropped if a newer load began meanwhile.
 */
#include "browserpage.h"

#include "cef/browserfactory.h"
#include "cef/cef_browser_impl.h"
#include "log/cef_log.h"
#include "cef/loaderrorclassifier.h"

#include <QDesktopServices>
#include <QPointer>
#include <QWebEngineQuotaRequest>
#include <utility>

namespace {

// Applies the handler's geolocation answer to the page; the QPointer makes a Continue that arrives
// after the page is gone do nothing.
class PermissionCallback : public CefGeolocationCallback {
public:
    PermissionCallback(QWebEnginePage* page, QUrl origin) : page_(page), origin_(origin) {}
    void Continue(bool allow) override
    {
        if (page_)
            page_->setFeaturePermission(origin_, QWebEnginePage::Geolocation,
                                        allow ? QWebEnginePage::PermissionGrantedByUser
                                              : QWebEnginePage::PermissionDeniedByUser);
    }

private:
    QPointer<QWebEnginePage> page_;
    QUrl origin_;
    IMPLEMENT_REFCOUNTING(PermissionCallback);
};

// Lets the handler's answer accept or reject the quota request; Cancel counts as a rejection.
class QuotaCallback : public CefRequestCallback {
public:
    explicit QuotaCallback(QWebEngineQuotaRequest request) : request_(request) {}
    void Continue(bool allow) override
    {
        if (allow)
            request_.accept();
        else
            request_.reject();
    }
    void Cancel() override { request_.reject(); }

private:
    QWebEngineQuotaRequest request_;
    IMPLEMENT_REFCOUNTING(QuotaCallback);
};

// A request that carries only the URL, enough for OnBeforeBrowse.
class Request : public CefRequest {
public:
    explicit Request(QUrl url) : url_(url) {}
    CefString GetURL() override { return url_.toString(); }

private:
    QUrl url_;
    IMPLEMENT_REFCOUNTING(Request);
};

// The scheme is lowercased before the lookup, so "HTTPS" matches; any scheme not listed, such as
// "mailto", is handed to handOverForeignScheme.
bool isEngineScheme(const QString& scheme)
{
    static const QStringList known = {"http", "https", "file", "about", "data", "blob", "qrc",
                                      "chrome", "view-source", "ws", "wss", "javascript",
                                      "devtools", "filesystem"};
    return known.contains(scheme.toLower());
}

// Only killed and crashed have their own statuses; every other status is reported as abnormal
// termination.
cef_termination_status_t terminationStatus(QWebEnginePage::RenderProcessTerminationStatus status)
{
    switch (status) {
    case QWebEnginePage::KilledTerminationStatus: return TS_PROCESS_WAS_KILLED;
    case QWebEnginePage::CrashedTerminationStatus: return TS_PROCESS_CRASHED;
    default: return TS_ABNORMAL_TERMINATION;
    }
}

} // namespace

BrowserPage::BrowserPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            &BrowserPage::onFeaturePermissionRequested);
    connect(this, &QWebEnginePage::quotaRequested, this, &BrowserPage::onQuotaRequested);
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            &BrowserPage::onRenderProcessTerminated);
    connect(this, &QWebEnginePage::loadStarted, this, &BrowserPage::onLoadStarted);
    connect(this, &QWebEnginePage::loadFinished, this, &BrowserPage::onLoadFinished);
    // Not forced, so the life span handler's DoClose can still keep the browser open.
    connect(this, &QWebEnginePage::windowCloseRequested, this, [this] {
        if (browser_)
            browser_->CloseBrowser(false);
    });
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // With no browser attached, or for sub-frames, the engine decides and nothing is recorded.
    if (!browser_ || !isMainFrame)
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    if (!isEngineScheme(url.scheme()))
        return handOverForeignScheme(url);
    auto handler = browser_->client()->GetRequestHandler();
    // A true from OnBeforeBrowse cancels the navigation before anything is recorded.
    if (handler && handler->OnBeforeBrowse(browser_, browser_, new Request(url), false))
        return false;
    // Clears a stop from an earlier load so that this navigation's failure is not reported as
    // aborted.
    browser_->setStopRequested(false);
    browser_->navigationStarted(url);
    // Only URLs recorded here can later be reported as load errors.
    acceptedUrls_.append(url);
    return true;
}

// Schemes the engine does not know go to the operating system when the request handler says
// so; otherwise the load fails as an unknown scheme.
bool BrowserPage::handOverForeignScheme(const QUrl& url)
{
    auto handler = browser_->client()->GetRequestHandler();
    bool allow = false;
    // allow starts false, so with no handler, or a handler that leaves it false, the URL is
    // reported as an unknown scheme.
    if (handler)
        handler->OnProtocolExecution(browser_, url.toString(), allow);
    if (allow) {
        QDesktopServices::openUrl(url);
        // Both branches refuse the navigation, so the page shown stays where it is.
        return false;
    }
    CefRefPtr<CefBrowserImpl> browser(browser_);
    // The error is queued for a later turn of the event loop instead of being sent from inside the
    // navigation decision. The ref-counted copy keeps the browser alive until then.
    QMetaObject::invokeMethod(this, [browser, url] {
        auto loadHandler = browser->client()->GetLoadHandler();
        if (loadHandler)
            loadHandler->OnLoadError(browser, browser, ERR_UNKNOWN_URL_SCHEME,
                                     LoadErrorClassifier::errorName(ERR_UNKNOWN_URL_SCHEME),
                                     url.toString());
    }, Qt::QueuedConnection);
    return false;
}

QWebEnginePage* BrowserPage::createWindow(WebWindowType)
{
    if (!browser_)
        return nullptr;
    auto handler = browser_->client()->GetLifeSpanHandler();
    // A true from OnBeforePopup blocks the pop-up, and null tells the engine that no window was
    // made. The target URL is not known here, so an empty string is passed.
    if (handler && handler->OnBeforePopup(browser_, browser_, QString()))
        return nullptr;
    return BrowserFactory::createPopup(browser_->client());
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message,
                                           int lineNumber, const QString& sourceId)
{
    // The message level is ignored; every console line is logged as info.
    CEF_LOG_INFO(QStringLiteral("console: %1 (%2:%3)").arg(message, sourceId).arg(lineNumber));
}

void BrowserPage::onFeaturePermissionRequested(const QUrl& origin, Feature feature)
{
    auto handler = browser_ ? browser_->client()->GetGeolocationHandler() : nullptr;
    // Every feature other than geolocation is denied at once, and so is geolocation when there is
    // no handler.
    if (feature != Geolocation || !handler) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
        return;
    }
    // Request ids count up from 1 across all pages in the process.
    static int nextRequestId = 1;
    CefRefPtr<CefGeolocationCallback> callback = new PermissionCallback(this, origin);
    // A false return means the handler will not answer, so the request is denied at once.
    if (!handler->OnRequestGeolocationPermission(browser_, origin.toString(), nextRequestId++,
                                                 callback))
        callback->Continue(false);
}

void BrowserPage::onQuotaRequested(QWebEngineQuotaRequest request)
{
    auto handler = browser_ ? browser_->client()->GetRequestHandler() : nullptr;
    CefRefPtr<CefRequestCallback> callback = new QuotaCallback(request);
    // With no handler, or a false return from OnQuotaRequest, the request is rejected through
    // Cancel.
    if (!handler
        || !handler->OnQuotaRequest(browser_, request.origin().toString(),
                                    request.requestedSize(), callback))
        callback->Cancel();
}

void BrowserPage::onRenderProcessTerminated(RenderProcessTerminationStatus status, int)
{
    auto handler = browser_ ? browser_->client()->GetRequestHandler() : nullptr;
    if (handler)
        handler->OnRenderProcessTerminated(browser_, terminationStatus(status));
}

void BrowserPage::onLoadStarted()
{
    if (browser_) {
        browser_->setLoading(true);
        browser_->documentLoadStarted();
    }
    auto handler = browser_ ? browser_->client()->GetLoadHandler() : nullptr;
    // A non-null handler implies browser_ is set, so the dereferences below hold.
    if (handler)
        handler->OnLoadingStateChange(browser_, true, browser_->CanGoBack(),
                                      browser_->CanGoForward());
}

void BrowserPage::onLoadFinished(bool ok)
{
    if (!browser_)
        return;
    CefRefPtr<CefBrowserImpl> browser(browser_);
    browser->setLoading(false);
    // Takes the list and leaves it empty in one step, so the next load starts with nothing
    // accepted.
    const QList<QUrl> accepted = std::exchange(acceptedUrls_, {});
    // A load that brought no new document leaves the page shown listening as before.
    browser->reannounceChannel();
    auto handler = browser->client()->GetLoadHandler();
    if (!handler)
        return;
    handler->OnLoadingStateChange(browser, false, browser->CanGoBack(), browser->CanGoForward());
    // A failure of a shown text (an error page) is not reported again.
    const QUrl failedUrl = requestedUrl();
    // Nothing is reported when the load succeeded or an error page from LoadString is showing.
    // Nothing is reported either when the failed URL was not accepted since the last finished
    // load, such as a download, or when it is a data URL.
    if (ok || browser->showingString() || !accepted.contains(failedUrl)
        || failedUrl.scheme() == QLatin1String("data"))
        return;
    // After StopLoad the failure is reported as aborted without looking for a cause.
    if (browser->stopRequested()) {
        handler->OnLoadError(browser, browser, ERR_ABORTED,
                             LoadErrorClassifier::errorName(ERR_ABORTED), failedUrl.toString());
        return;
    }
    // documentLoadStarted raises this count on each load start; a different value in the callback
    // means a newer load has begun.
    const int navigation = browser->navigationCount();
    LoadErrorClassifier::classify(failedUrl, [browser, failedUrl, navigation](int code,
                                                                              const QString& text) {
        // The page may have moved on while the cause was looked for.
        auto loadHandler = browser->client()->GetLoadHandler();
        if (loadHandler && browser->GetView() && browser->navigationCount() == navigation)
            loadHandler->OnLoadError(browser, browser, code, text, failedUrl.toString());
    });
}
