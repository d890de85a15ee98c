/*
 * Shows the main browser as a native child window of a Qt widget, moving through three states:
 * None until a show, resize or load with a positive size starts creation, Creating until the
 * client handler's OnAfterCreated reaches the listener, then Created. Navigation and script calls
 * act on the client handler's main browser, not on a browser this widget keeps, so they do nothing
 * while there is none. Page queries come in through OnMessageEvent, are posted to this widget and
 * leave as the jsMessage signal on the GUI thread.
 */
#include "velkwebview.h"

#include "platform/windowplacement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QResizeEvent>

namespace {

MainBrowserProvider& browserProvider()
{
    // One provider for the process, built on first use.
    static MainBrowserProvider provider;
    return provider;
}

// WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VISIBLE
const unsigned int kChildWindowStyle = 0x56010000;

} // namespace

CefRefPtr<CefBrowser> MainBrowserProvider::GetBrowser()
{
    CefRefPtr<ClientHandler> handler = ClientHandler::instance();
    return handler ? handler->GetBrowser() : nullptr;
}

VelkWebView::VelkWebView(QWidget* parent) : QWidget(parent, Qt::WindowFlags())
{
    // Registering the callback type lets jsMessage carry it over queued signal connections.
    qRegisterMetaType<QueryCallbackPtr>("QueryCallbackPtr");
    // A native window of its own gives winId() a handle for the browser to be a child of; the
    // second attribute keeps the parents from being made native too.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
}

VelkWebView::~VelkWebView()
{
    // The handler holds its listener as a plain pointer.
    CefRefPtr<ClientHandler> handler = ClientHandler::instance();
    if (handler && handler->listener() == this)
        handler->setListener(nullptr);
}

CefRefPtr<CefBrowser> VelkWebView::mainBrowser()
{
    return browserProvider().GetBrowser();
}

void VelkWebView::load(const QUrl& url)
{
    url_ = url;
    // While creating, the URL is only kept in url_ and pendingLoad_ is raised; with no browser
    // yet, creation starts with url_ as the first page.
    switch (browserState()) {
    case None: createBrowser(size()); break;
    case Creating: pendingLoad_ = true; break;
    case Created: loadUrl(url); break;
    }
}

bool VelkWebView::createBrowser(const QSize& size)
{
    if (browserState() != None)
        return false;
    // A zero or negative size, as before the first layout, refuses creation; a later show or
    // resize retries it.
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    CefRefPtr<ClientHandler> handler = ClientHandler::instance();
    if (!handler)
        return false;

    CefWindowInfo windowInfo;
    windowInfo.SetAsChild(winId(), 0, 0, size.width(), size.height());
    windowInfo.style = kChildWindowStyle;

    CefBrowserSettings settings;
    settings.universal_access_from_file_urls = STATE_ENABLED;
    settings.file_access_from_file_urls = STATE_ENABLED;
    settings.caret_browsing = STATE_DISABLED;
    settings.text_area_resize = STATE_DISABLED;
    settings.tab_to_links = STATE_DISABLED;

    // The listener is set before creation so the created-browser notice and page queries reach
    // this view.
    handler->setListener(this);
    const QString startUrl = url_.isEmpty() ? QStringLiteral("about:blank") : url_.toString();
    // Creating is stored before the call so a show or resize during it cannot start a second
    // browser, and is undone on failure so a later event tries again.
    browserState_.store(Creating);
    if (!CefBrowserHost::CreateBrowser(windowInfo, handler.get(), startUrl, settings, nullptr)) {
        browserState_.store(None);
        return false;
    }
    return true;
}

bool VelkWebView::loadUrl(const QUrl& url)
{
    CefRefPtr<CefBrowser> browser = mainBrowser();
    if (url.isEmpty() || !browser)
        return false;
    browser->GetMainFrame()->LoadURL(url_.toString());
    return true;
}

void VelkWebView::OnAfterCreated(CefRefPtr<CefBrowser>)
{
    browserState_.store(Created);
}

void VelkWebView::OnMessageEvent(MessageEvent* event)
{
    // Qt takes ownership of the posted event and deletes it after customEvent; the high priority
    // puts it ahead of normally queued events.
    QCoreApplication::postEvent(this, event, Qt::HighEventPriority);
}

void VelkWebView::back()
{
    if (CefRefPtr<CefBrowser> browser = mainBrowser())
        browser->GoBack();
}

void VelkWebView::forward()
{
    if (CefRefPtr<CefBrowser> browser = mainBrowser())
        browser->GoForward();
}

void VelkWebView::reload()
{
    if (CefRefPtr<CefBrowser> browser = mainBrowser())
        browser->Reload();
}

void VelkWebView::stop()
{
    if (CefRefPtr<CefBrowser> browser = mainBrowser())
        browser->StopLoad();
}

QVariant VelkWebView::evaluateJavaScript(const QString& scriptSource)
{
    CefRefPtr<CefBrowser> browser = mainBrowser();
    if (!browser)
        return QVariant(false);
    // Only hands the script to the main frame; true means it was sent, not what it returned.
    browser->GetMainFrame()->ExecuteJavaScript(scriptSource, QString(), 0);
    return QVariant(true);
}

void VelkWebView::showEvent(QShowEvent* event)
{
    createBrowser(size());
    QWidget::showEvent(event);
}

void VelkWebView::resizeEvent(QResizeEvent* event)
{
    const QSize newSize = event->size();
    switch (browserState()) {
    case None:
        createBrowser(newSize);
        break;
    case Creating:
        pendingResize_ = true;
        break;
    case Created:
        // Once created, the browser's own native window is set to fill the widget from its
        // top-left corner.
        if (CefRefPtr<CefBrowser> browser = mainBrowser()) {
            const CefWindowHandle handle = browser->GetHost()->GetWindowHandle();
            if (handle)
                platform::setChildWindowGeometry(handle, QRect(QPoint(0, 0), newSize));
        }
        break;
    }
    QWidget::resizeEvent(event);
}

void VelkWebView::closeEvent(QCloseEvent* event)
{
    CefRefPtr<ClientHandler> handler = ClientHandler::instance();
    if (handler && !handler->IsClosing()) {
        // Passing false lets the page's unload handlers run before the browser closes; the
        // widget's close is accepted either way.
        if (CefRefPtr<CefBrowser> browser = mainBrowser())
            browser->GetHost()->CloseBrowser(false);
    }
    event->accept();
}

void VelkWebView::customEvent(QEvent* event)
{
    // Other custom events are dropped, not passed on to QWidget.
    if (event->type() != MessageEvent::eventType())
        return;
    auto* message = static_cast<MessageEvent*>(event);
    emit jsMessage(message->request(), message->callback());
}
