#pragma once
// The web engine page of one browser: navigation decisions, pop-ups, permissions and the
// renderer's fate are turned into the client's handler callbacks.

#include <QWebEnginePage>

class CefBrowserImpl;

class BrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    BrowserPage(QWebEngineProfile* profile, QObject* parent);
    void setBrowser(CefBrowserImpl* browser) { browser_ = browser; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceId) override;

private:
    void onFeaturePermissionRequested(const QUrl& origin, Feature feature);
    void onQuotaRequested(QWebEngineQuotaRequest request);
    void onRenderProcessTerminated(RenderProcessTerminationStatus status, int exitCode);
    void onLoadStarted();
    void onLoadFinished(bool ok);
    bool handOverForeignScheme(const QUrl& url);

    CefBrowserImpl* browser_ = nullptr; // owns this page's view; outlives the page
    // Main-frame navigations let through since the last finished load: only their failures are
    // load errors (a download or a refused link also ends in a failed load of the page shown).
    QList<QUrl> acceptedUrls_;
};
