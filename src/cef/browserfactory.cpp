/*
 * Builds browser objects with CEF's interface on top of Qt WebEngine. build wires a view, a page,
 * a QueryChannel published to the page as "cefChannel" through QWebChannel, the page-side script
 * and the translated settings into a new CefBrowserImpl. createChild and createPopup place and
 * show the view. announce then tells the client's life span handler about the browser on a later
 * pass of the event loop, as creation in CEF is asynchronous.
 */
#include "browserfactory.h"

#include "cef/browserpage.h"
#include "cef/browserview.h"
#include "cef/cef_app.h"
#include "cef/cef_browser_impl.h"
#include "cef/querychannel.h"

#include <QFile>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

QString readResource(const QString& path)
{
    QFile file(path);
    // An unreadable resource gives an empty text, and the page-side script is then built without
    // that part.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The page side of the query channel and of page events, run before the page's own scripts.
QWebEngineScript pageSideScript()
{
    // Read and joined once per process on the first call; later browsers reuse the same text.
    static const QString source = readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"))
                                  + QLatin1Char('\n')
                                  + readResource(QStringLiteral(":/cef/pageside.js"));
    QWebEngineScript script;
    script.setName(QStringLiteral("cef-page-side"));
    script.setSourceCode(source);
    // Injected at document creation in the main world, so the channel and page events exist before
    // any page script runs; sub-frames do not get it.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

void applySettings(QWebEngineSettings* target, const CefBrowserSettings& settings)
{
    target->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // Pages may open windows; the life span handler decides about each pop-up.
    target->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    // A CEF state of STATE_DEFAULT leaves the Qt WebEngine default; enabled or disabled maps to
    // true or false.
    if (settings.universal_access_from_file_urls != STATE_DEFAULT)
        target->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                             settings.universal_access_from_file_urls == STATE_ENABLED);
    if (settings.file_access_from_file_urls != STATE_DEFAULT)
        target->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls,
                             settings.file_access_from_file_urls == STATE_ENABLED);
    if (settings.tab_to_links != STATE_DEFAULT)
        target->setAttribute(QWebEngineSettings::LinksIncludedInFocusChain,
                             settings.tab_to_links == STATE_ENABLED);
    // Unknown schemes reach the navigation check, which hands them to the request handler.
    target->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
}

QColor backgroundColour()
{
    const cef_color_t argb = CefGetSettings().background_color;
    // A zero colour counts as unset and gives white.
    if (argb == 0)
        return Qt::white;
    return QColor::fromRgba(argb);
}

} // namespace

CefRefPtr<CefBrowserImpl> BrowserFactory::build(QWidget* parent, bool popup,
                                                CefRefPtr<CefClient> client,
                                                const CefBrowserSettings& settings)
{
    CefEnsureContextInitialized();
    CefRefPtr<CefBrowserImpl> browser =
        new CefBrowserImpl(CefBrowserImpl::nextIdentifier(), popup, client);
    auto* view = new BrowserView(parent);
    // The page is parented to the view and the channel objects to the page, so deleting the view
    // takes them all down.
    auto* page = new BrowserPage(QWebEngineProfile::defaultProfile(), view);
    auto* channel = new QueryChannel(page);
    auto* webChannel = new QWebChannel(page);
    // The page-side script reaches the QueryChannel under this name.
    webChannel->registerObject(QStringLiteral("cefChannel"), channel);
    page->setWebChannel(webChannel);
    page->scripts().insert(pageSideScript());
    page->setBackgroundColor(backgroundColour());
    applySettings(page->settings(), settings);
    view->setPage(page);
    view->setBrowser(browser.get());
    page->setBrowser(browser.get());
    // attach comes last, once the view has its page and both view and page know the browser.
    browser->attach(view, channel);
    return browser;
}

void BrowserFactory::announce(CefRefPtr<CefBrowserImpl> browser)
{
    // Creation is asynchronous in the runtime: the client hears of the browser later.
    QTimer::singleShot(0, [browser] {
        if (!browser->GetView())
            return;
        browser->setAnnounced();
        auto handler = browser->client()->GetLifeSpanHandler();
        if (handler)
            handler->OnAfterCreated(browser);
    });
}

CefRefPtr<CefBrowser> BrowserFactory::createChild(QWidget* parent, const QRect& geometry,
                                                  CefRefPtr<CefClient> client, const QString& url,
                                                  const CefBrowserSettings& settings)
{
    CefRefPtr<CefBrowserImpl> browser = build(parent, false, client, settings);
    QWebEngineView* view = browser->GetView();
    view->setGeometry(geometry);
    view->setAttribute(Qt::WA_NativeWindow);
    view->show();
    announce(browser);
    // The load starts before the deferred OnAfterCreated reaches the client.
    browser->LoadURL(url);
    return browser;
}

QWebEnginePage* BrowserFactory::createPopup(CefRefPtr<CefClient> client)
{
    // A pop-up has no parent and default settings; its view deletes itself on close and opens at
    // 800 by 600.
    CefRefPtr<CefBrowserImpl> browser = build(nullptr, true, client, CefBrowserSettings());
    QWebEngineView* view = browser->GetView();
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->resize(800, 600);
    view->show();
    announce(browser);
    return view->page();
}
