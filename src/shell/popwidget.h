#pragma once
// The pop-up window the "showConf" shortcut toggles: a frameless dialog over the main window
// showing the same page. While it is the window activated last, the page's window commands act
// on it and page queries go to its view, which answers none.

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

private:
    VelkWebView* webView_ = nullptr;
};
