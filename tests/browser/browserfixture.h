#pragma once
// Shared set-up of the browser tests: one client handler for the process, a folder that counts
// as the program's view/ with small pages, and a host widget for browsers.

#include "browser/clienthandler.h"
#include "cef/cef_app.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEngineView>
#include <QWidget>
#include <memory>
#include <QtTest>

class BrowserFixture {
public:
    // A fresh handler has no main browser until the test creates one.
    explicit BrowserFixture(bool freshHandler = false)
    {
        CefEnsureContextInitialized();
        if (freshHandler || !ClientHandler::instance())
            ClientHandler::setInstance(new ClientHandler);
        handler()->setViewFolder(viewDir.path());
    }

    CefRefPtr<ClientHandler> handler() const { return ClientHandler::instance(); }

    // Writes a page below the view folder and returns its file URL.
    QUrl page(const QString& name, const QString& body) const
    {
        QFile file(viewDir.filePath(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>" + body
                    + "</body></html>").toUtf8());
        return QUrl::fromLocalFile(file.fileName());
    }

    // Runs script in the browser's page and returns its result.
    // A result that never comes (the document was replaced meanwhile) gives an invalid value.
    static QVariant evaluate(CefRefPtr<CefBrowser> browser, const QString& script,
                             int timeoutMs = 2000)
    {
        auto result = std::make_shared<QVariant>();
        auto done = std::make_shared<bool>(false);
        QWebEngineView* view = browser->GetHost()->GetView();
        if (!view)
            return QVariant();
        view->page()->runJavaScript(script, [result, done](const QVariant& value) {
            *result = value;
            *done = true;
        });
        if (!QTest::qWaitFor([&] { return *done; }, timeoutMs)) {
            qWarning("no result from the page within %d ms: %s", timeoutMs, qPrintable(script));
            return QVariant();
        }
        return *result;
    }

    // Waits until script evaluates to true in the browser's page.
    static bool waitFor(CefRefPtr<CefBrowser> browser, const QString& script, int timeoutMs = 15000)
    {
        // A script sent while a document is replaced never answers: ask again soon.
        return QTest::qWaitFor([&] { return evaluate(browser, script, 250).toBool(); }, timeoutMs);
    }

    // A shown top-level window to put browsers in.
    static std::unique_ptr<QWidget> shownHost()
    {
        auto host = std::make_unique<QWidget>();
        host->resize(400, 300);
        host->show();
        return host;
    }

    // text as a single-quoted script string.
    static QString jsString(const QString& text)
    {
        QString escaped = text;
        escaped.replace('\\', "\\\\").replace('\'', "\\'");
        return '\'' + escaped + '\'';
    }

    QTemporaryDir viewDir;
};
