#pragma once
// The pop-up window the "showConf" shortcut toggles: a small frameless dialog over the main
// window showing the page's quick view (the page URL with the fragment "quick"). While it is the
// window activated last, the page's window commands act on it and page queries go to its view,
// whose requests the main window answers as its own.

#include <QSize>
#include <QUrl>
#include <QWidget>

class VelkWebView;

class PopWidget : public QWidget {
    Q_OBJECT
public:
    // parent: the main window.
    explicit PopWidget(QWidget* parent);
    ~PopWidget() override;

    VelkWebView* webView() const { return webView_; }
    // Makes this window's view the client handler's listener and its handle the main handle.
    void takeOverPageCommands();

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The quick view's size: the whole page fits, nothing is cut off.
    static const QSize kSize;
    // The page URL with the fragment that makes the page show its quick view.
    static QUrl quickViewUrl();

private:
    VelkWebView* webView_ = nullptr;
};
