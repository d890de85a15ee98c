#pragma once
// Base of the page's end-to-end test classes: every test function gets a fresh copy of the
// application directory with the program started and its page ready.

#include "pagesession.h"

#include <QObject>

#include <memory>

class PageTest : public QObject {
    Q_OBJECT
protected:
    DevToolsClient& page() { return session->page(); }
    // The text of the first element matching `selector`, or empty.
    QString text(const QString& selector);
    // Replaces the text of the field `selector` as a user does (select all, type, Tab away).
    bool retype(const QString& selector, const QString& value);
    // A real click through the X server on the middle of the page's element `selector`.
    bool clickOnScreen(const QString& selector);

    std::unique_ptr<PageSession> session;

protected slots:
    void init();
    void cleanup();
};
