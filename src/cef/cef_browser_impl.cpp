/*
 * CefBrowserImpl serves as browser, main frame and host over one BrowserView and QueryChannel.
 * attach adds it to a process-wide registry of ref-counted pointers and forwards the channel's
 * page messages to the client. It also ties the browser's end to the view's destruction.
 * viewDestroyed then marks the browser closed, detaches the channel and removes it from the
 * registry. Almost every operation does nothing once the view is gone. Load bookkeeping
 * (stopRequested_, navigationCount_, stringUrl_) is updated here and by BrowserPage, and is read
 * back when a load finishes.
 */
#include "cef_browser_impl.h"

#include "cef/browserfactory.h"
#include "cef/browserview.h"
#include "cef/cef_client.h"
#include "cef/cef_task.h"
#include "cef/querychannel.h"

#include <QTimer>
#include <QWebEngineHistory>
#include <QWidget>
#include <atomic>

namespace {

QList<CefRefPtr<CefBrowserImpl>>& registry()
{
    // Function-local static, created on first use.
    static QList<CefRefPtr<CefBrowserImpl>> browsers;
    return browsers;
}

// Atomic, so identifiers stay unique across threads; the first one given out is 1.
std::atomic<int> lastIdentifier{0};

} // namespace

CefBrowserImpl::CefBrowserImpl(int identifier, bool popup, CefRefPtr<CefClient> client)
    : identifier_(identifier), popup_(popup), client_(client)
{
}

int CefBrowserImpl::nextIdentifier()
{
    return ++lastIdentifier;
}

QList<CefRefPtr<CefBrowserImpl>> CefBrowserImpl::liveBrowsers()
{
    // Returns a copy, so browsers that leave the registry while a caller loops over it do not
    // disturb the loop.
    return registry();
}

// Linear search that matches either the view itself or its page; null when nothing matches or the
// view is gone.
CefRefPtr<CefBrowserImpl> CefBrowserImpl::fromView(const QObject* viewOrPage)
{
    for (const auto& browser : registry()) {
        QWebEngineView* view = browser->view_.data();
        if (view && (view == viewOrPage || view->page() == viewOrPage))
            return browser;
    }
    return nullptr;
}

void CefBrowserImpl::attach(BrowserView* view, QueryChannel* channel)
{
    view_ = view;
    channel_ = channel;
    registry().append(this);
    // The lambdas hold this reference, keeping the browser alive while the channel and the
    // connection exist.
    CefRefPtr<CefBrowserImpl> self(this);
    channel->setReceiver([self](const QString& name, const QVariantList& args) {
        auto message = CefProcessMessage::Create(name);
        auto list = message->GetArgumentList();
        for (int i = 0; i < args.size(); ++i) {
            const QVariant& value = args.at(i);
            // Bools and strings are kept as they are. A number equal to its integer part becomes
            // an int (3.0 gives SetInt 3), and any other number a double (2.5). Everything else
            // becomes null.
            if (value.type() == QVariant::Bool)
                list->SetBool(size_t(i), value.toBool());
            else if (value.type() == QVariant::String)
                list->SetString(size_t(i), value.toString());
            else if (value.canConvert<double>() && value.toDouble() == value.toInt())
                list->SetInt(size_t(i), value.toInt());
            else if (value.canConvert<double>())
                list->SetDouble(size_t(i), value.toDouble());
            else
                list->SetNull(size_t(i));
        }
        // Page messages reach the client as if sent by the renderer process.
        self->client_->OnProcessMessageReceived(self, PID_RENDERER, message);
    });
    QObject::connect(view, &QObject::destroyed, [self] { self->viewDestroyed(); });
}

void CefBrowserImpl::viewDestroyed()
{
    // Runs once; later calls do nothing.
    if (closed_)
        return;
    closed_ = true;
    // Leaving the registry may drop the last other reference, and this one keeps the object alive
    // until the function returns.
    CefRefPtr<CefBrowserImpl> keepAlive(this);
    if (channel_)
        channel_->setReceiver(nullptr);
    registry().removeAll(keepAlive);
    // A browser the client never heard of is not reported closed either.
    auto handler = client_->GetLifeSpanHandler();
    if (handler && announced_)
        handler->OnBeforeClose(this);
}

bool CefBrowserImpl::IsSame(CefRefPtr<CefBrowser> that) const
{
    // Compares identifiers only; a null browser is never the same.
    return that && that->GetIdentifier() == identifier_;
}

bool CefBrowserImpl::CanGoBack() const
{
    return view_ && view_->history()->canGoBack();
}

bool CefBrowserImpl::CanGoForward() const
{
    return view_ && view_->history()->canGoForward();
}

void CefBrowserImpl::GoBack()
{
    if (view_)
        view_->back();
}

void CefBrowserImpl::GoForward()
{
    if (view_)
        view_->forward();
}

void CefBrowserImpl::Reload()
{
    if (view_)
        view_->reload();
}

void CefBrowserImpl::StopLoad()
{
    if (!view_)
        return;
    // onLoadFinished reads this to report the failure as aborted; the next accepted navigation
    // clears it.
    stopRequested_ = true;
    view_->stop();
}

bool CefBrowserImpl::IsLoading() const
{
    return view_ && loading_;
}

bool CefBrowserImpl::SendProcessMessage(CefProcessId target, CefRefPtr<CefProcessMessage> message)
{
    if (target != PID_RENDERER || !message)
        return false;
    CefRefPtr<CefBrowserImpl> self(this);
    // The channel and closed_ are checked inside the task, since the browser may close before it
    // runs.
    CefRunOrPost(TID_UI, [self, message] {
        if (self->channel_ && !self->closed_)
            self->channel_->sendToPage(message->GetName(),
                                       message->GetArgumentList()->ToVariantList());
    });
    return true;
}

void CefBrowserImpl::CloseBrowser(bool forceClose)
{
    if (closed_ || !view_)
        return;
    auto handler = client_->GetLifeSpanHandler();
    // A true from DoClose keeps the browser open unless the close is forced.
    if (!forceClose && handler && handler->DoClose(this))
        return;
    // The window is hidden and its pending paints are done before the view goes: the engine's
    // render widget paints through its top-level window, which must not keep a stale entry.
    QPointer<BrowserView> view = view_;
    view->hide();
    // The view is the timer's context, so the timer does nothing if the view is deleted first.
    QTimer::singleShot(50, view, [view] { view->deleteLater(); });
}

CefWindowHandle CefBrowserImpl::GetWindowHandle()
{
    return view_ ? view_->winId() : 0;
}

void CefBrowserImpl::SetFocus(bool focus)
{
    if (!view_)
        return;
    if (focus) {
        // Only a top-level view, such as a pop-up, is activated as a window.
        if (view_->isWindow())
            view_->activateWindow();
        view_->setFocus();
    } else {
        view_->clearFocus();
    }
}

QWebEngineView* CefBrowserImpl::GetView()
{
    return view_.data();
}

CefString CefBrowserImpl::GetURL() const
{
    return view_ ? view_->page()->url().toString() : QString();
}

void CefBrowserImpl::LoadURL(const CefString& url)
{
    if (!view_)
        return;
    // With stringUrl_ empty, showingString is false, so failures of this load are reported.
    stringUrl_.clear();
    view_->load(QUrl(url));
}

void CefBrowserImpl::LoadString(const CefString& html, const CefString& url)
{
    if (!view_)
        return;
    // Not from inside the engine's own load notifications: it would abort the new load.
    QPointer<BrowserView> view = view_;
    CefRefPtr<CefBrowserImpl> self(this);
    // The zero-delay timer runs on a later turn, outside the engine's notifications. stringUrl_ is
    // set just before setHtml so that the navigation it starts keeps it.
    QTimer::singleShot(0, view, [self, view, html, url] {
        self->stringUrl_ = url;
        view->setHtml(html, QUrl(url));
    });
}

bool CefBrowserImpl::showingString() const
{
    return !stringUrl_.isEmpty();
}

void CefBrowserImpl::documentLoadStarted()
{
    // New document: onLoadFinished's delayed error checks compare against this count, and the
    // channel starts over because the new page has no listener yet.
    ++navigationCount_;
    if (channel_)
        channel_->resetForNewDocument();
}

void CefBrowserImpl::reannounceChannel()
{
    // Runs only while the page is not listening; the script checks that the function exists before
    // calling it.
    if (view_ && channel_ && !channel_->pageListening())
        view_->page()->runJavaScript(
            QStringLiteral("window.cefChannelAnnounce && window.cefChannelAnnounce()"));
}

void CefBrowserImpl::navigationStarted(const QUrl& url)
{
    // data: navigations and navigations to the error page's own URL keep it; any other navigation
    // clears it, so showingString turns false.
    if (url.scheme() != QLatin1String("data") && url.toString() != stringUrl_)
        stringUrl_.clear();
}

void CefBrowserImpl::ExecuteJavaScript(const CefString& code, const CefString&, int)
{
    // The script URL and start line are ignored.
    if (view_)
        view_->page()->runJavaScript(code);
}

bool CefBrowserHost::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                   const CefString& url, const CefBrowserSettings& settings,
                                   CefRefPtr<CefRequestContext>)
{
    // Maps the native handle back to its widget; an unknown handle or a null client fails.
    QWidget* parent = QWidget::find(windowInfo.parent_window);
    if (!parent || !client)
        return false;
    const QRect geometry(windowInfo.x, windowInfo.y, windowInfo.width, windowInfo.height);
    // True when the factory returned a browser.
    return bool(BrowserFactory::createChild(parent, geometry, client, url, settings));
}
