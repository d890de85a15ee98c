#pragma once
// The widget of one browser. It refuses what the client's handlers refuse: context menus with
// no items and drags the drag handler turns away.

#include <QWebEngineView>

class CefBrowserImpl;

class BrowserView : public QWebEngineView {
    Q_OBJECT
public:
    explicit BrowserView(QWidget* parent);
    void setBrowser(CefBrowserImpl* browser) { browser_ = browser; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    bool dragRefused(QEvent* event);

    CefBrowserImpl* browser_ = nullptr;
};
