#pragma once
// The widget that shows the main browser inside a Qt window and turns page queries into the
// jsMessage signal on the GUI thread.

#include "browser/clienthandler.h"
#include "browser/messageevent.h"

#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <atomic>

// Gives the browser that the web view's operations act on.
class OSRBrowserProvider {
public:
    virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
    virtual ~OSRBrowserProvider() = default;
};

// The client handler's main browser, or null when there is no client handler.
class MainBrowserProvider : public OSRBrowserProvider {
public:
    CefRefPtr<CefBrowser> GetBrowser() override;
};

class VelkWebView : public QWidget, public ClientHandler::Listener {
    Q_OBJECT
public:
    enum BrowserState { None = 0, Creating = 1, Created = 2 };

    explicit VelkWebView(QWidget* parent = nullptr);
    ~VelkWebView() override;

    void load(const QUrl& url);
    bool createBrowser(const QSize& size);
    bool loadUrl(const QUrl& url);

    BrowserState browserState() const { return BrowserState(browserState_.load()); }
    bool pendingResize() const { return pendingResize_; }
    bool pendingLoad() const { return pendingLoad_; }
    QUrl url() const { return url_; }

    // ClientHandler::Listener
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
    void OnMessageEvent(MessageEvent* event) override;

public slots:
    void back();
    void forward();
    void reload();
    void stop();
    QVariant evaluateJavaScript(const QString& scriptSource);

signals:
    void jsMessage(const QString& name, const QueryCallbackPtr callbackPtr);
    void titleChanged(const QString& title);
    void urlChanged(const QUrl& url);
    void loadStarted();
    void loadFinished(bool ok);
    void navStateChanged(bool canGoBack, bool canGoForward);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    static CefRefPtr<CefBrowser> mainBrowser();

    std::atomic<int> browserState_{None};
    bool pendingResize_ = false;
    bool pendingLoad_ = false;
    QUrl url_;
};
