#pragma once
// The layer's browser: one QWebEngineView with its page, seen through CefBrowser, CefBrowserHost
// and CefFrame. Lives on the GUI thread; only SendProcessMessage may be called elsewhere.

#include "cef/cef_browser.h"
#include "cef/cef_client.h"

#include <QPointer>
#include <atomic>

class BrowserView;
class QueryChannel;

class CefBrowserImpl : public CefBrowser, public CefBrowserHost, public CefFrame {
public:
    CefBrowserImpl(int identifier, bool popup, CefRefPtr<CefClient> client);

    // Every live browser, in creation order.
    static QList<CefRefPtr<CefBrowserImpl>> liveBrowsers();
    static CefRefPtr<CefBrowserImpl> fromView(const QObject* viewOrPage);
    static int nextIdentifier();

    void attach(BrowserView* view, QueryChannel* channel);
    CefRefPtr<CefClient> client() const { return client_; }
    // Called once when the view goes away: tells the client and forgets the browser.
    void viewDestroyed();
    void setStopRequested(bool requested) { stopRequested_ = requested; }
    bool stopRequested() const { return stopRequested_; }
    void setLoading(bool loading) { loading_ = loading; }
    // Whether the page shown is a text given to LoadString (its URL is the one given there).
    bool showingString() const;
    void navigationStarted(const QUrl& url);
    void documentLoadStarted();
    int navigationCount() const { return navigationCount_; }
    // Asks the page shown to say again whether it listens (after a load that kept it).
    void reannounceChannel();
    void setAnnounced() { announced_ = true; }

    // CefBrowser
    CefRefPtr<CefBrowserHost> GetHost() override { return this; }
    int GetIdentifier() const override { return identifier_; }
    bool IsPopup() const override { return popup_; }
    bool IsSame(CefRefPtr<CefBrowser> that) const override;
    CefRefPtr<CefFrame> GetMainFrame() override { return this; }
    bool CanGoBack() const override;
    bool CanGoForward() const override;
    void GoBack() override;
    void GoForward() override;
    void Reload() override;
    void StopLoad() override;
    bool IsLoading() const override;
    bool SendProcessMessage(CefProcessId target, CefRefPtr<CefProcessMessage> message) override;

    // CefBrowserHost
    CefRefPtr<CefBrowser> GetBrowser() override { return this; }
    void CloseBrowser(bool forceClose) override;
    CefWindowHandle GetWindowHandle() override;
    void SetFocus(bool focus) override;
    void SetMouseCursorChangeDisabled(bool disabled) override { cursorChangeDisabled_ = disabled; }
    bool IsMouseCursorChangeDisabled() override { return cursorChangeDisabled_; }
    QWebEngineView* GetView() override;

    // CefFrame (the main frame)
    bool IsMain() const override { return true; }
    CefString GetURL() const override;
    void LoadURL(const CefString& url) override;
    void LoadString(const CefString& html, const CefString& url) override;
    void ExecuteJavaScript(const CefString& code, const CefString& scriptUrl,
                           int startLine) override;

private:
    const int identifier_;
    const bool popup_;
    CefRefPtr<CefClient> client_;
    QPointer<BrowserView> view_;
    QPointer<QueryChannel> channel_;
    bool closed_ = false;
    bool stopRequested_ = false;
    bool loading_ = false;
    CefString stringUrl_;
    int navigationCount_ = 0;
    bool announced_ = false;
    std::atomic<bool> cursorChangeDisabled_{false};
    IMPLEMENT_REFCOUNTING(CefBrowserImpl);
};
