// The web view's browser states, and page queries handed over to the GUI thread.

#include "browserfixture.h"
#include "zqa_test.h"

#include "browser/velkwebview.h"

#include <QCloseEvent>
#include <QSignalSpy>
#include <QtTest>

class TestVelkWebView : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Each test gets a fresh fixture, which cleanup resets only after every browser has
        // closed.
        fixture = std::make_unique<BrowserFixture>(true);
    }
    void cleanup()
    {
        // Destroying the host destroys its child view. The wait up to 10 s for no live browser
        // keeps browsers from crossing tests.
        host.reset();
        QTRY_COMPARE_WITH_TIMEOUT(ClientHandler::liveBrowserCount(), 0, 10000);
        fixture.reset();
    }

    void withoutBrowserNothingRuns()
    {
        makeHost();
        // The view is created after its host was shown and is never shown or sized, so no browser
        // exists. Evaluation returns false, loadUrl fails, a close event is still accepted, and
        // the state stays None.
        auto* view = new VelkWebView(host.get());
        QCOMPARE(view->evaluateJavaScript(QStringLiteral("1")), QVariant(false));
        QVERIFY(!view->loadUrl(QUrl(QStringLiteral("about:blank"))));
        QCloseEvent close;
        QCoreApplication::sendEvent(view, &close);
        QVERIFY(close.isAccepted());
        QCOMPARE(view->browserState(), VelkWebView::None);
    }

    // Shown at zero size no browser is asked for; the first positive resize asks, with the
    // URL an earlier load stored.
    void zeroSizeWaitsForFirstResize()
    {
        makeHost();
        auto* view = new VelkWebView(host.get());
        view->resize(0, 0);
        const QUrl url = fixture->page(QStringLiteral("stored.html"), QStringLiteral("stored"));
        view->load(url);
        view->show();
        // Shown at zero size, the view stays None, but url() already reports the stored URL.
        QCOMPARE(view->browserState(), VelkWebView::None);
        QCOMPARE(view->url(), url);

        view->resize(320, 200);
        // The state changes to Creating within the resize call itself, and reaches Created within
        // 10 s; the main frame then shows the stored URL.
        QCOMPARE(view->browserState(), VelkWebView::Creating);
        QTRY_COMPARE_WITH_TIMEOUT(view->browserState(), VelkWebView::Created, 10000);
        CefRefPtr<CefBrowser> browser = ClientHandler::instance()->GetBrowser();
        QTRY_COMPARE_WITH_TIMEOUT(browser->GetMainFrame()->GetURL(), url.toString(), 10000);
    }

    // A load while the browser is being created is only remembered.
    void loadDuringCreationKeepsFirstUrl()
    {
        makeHost();
        auto* view = new VelkWebView(host.get());
        view->resize(320, 200);
        const QUrl first = fixture->page(QStringLiteral("first.html"), QStringLiteral("first"));
        const QUrl second = fixture->page(QStringLiteral("second.html"), QStringLiteral("second"));
        view->load(first);
        QCOMPARE(view->browserState(), VelkWebView::Creating);
        // The second load while Creating only sets pendingLoad and url(). The browser still opens
        // the first URL.
        view->load(second);
        QVERIFY(view->pendingLoad());
        QCOMPARE(view->url(), second);
        QTRY_COMPARE_WITH_TIMEOUT(view->browserState(), VelkWebView::Created, 10000);
        CefRefPtr<CefBrowser> browser = ClientHandler::instance()->GetBrowser();
        QTRY_COMPARE_WITH_TIMEOUT(browser->GetMainFrame()->GetURL(), first.toString(), 10000);
    }

    void emptyUrlStartsAtAboutBlank()
    {
        makeHost();
        auto* view = new VelkWebView(host.get());
        view->resize(320, 200);
        // An empty URL makes the new browser start at about:blank.
        view->load(QUrl());
        QTRY_COMPARE_WITH_TIMEOUT(view->browserState(), VelkWebView::Created, 10000);
        CefRefPtr<CefBrowser> browser = ClientHandler::instance()->GetBrowser();
        QTRY_COMPARE_WITH_TIMEOUT(browser->GetMainFrame()->GetURL(), QStringLiteral("about:blank"),
                                  10000);
    }

    // A page query comes out as jsMessage on the GUI thread, and its answer reaches the page's
    // success handler exactly once.
    void queryHandOver()
    {
        makeHost();
        auto* view = new VelkWebView(host.get());
        view->resize(320, 200);
        QSignalSpy messages(view, &VelkWebView::jsMessage);
        // The handler asserts it runs on the GUI thread and answers "answer to " plus the request,
        // so "ping" must come back as "answer to ping".
        connect(view, &VelkWebView::jsMessage, this,
                [](const QString& request, const QueryCallbackPtr callback) {
                    QVERIFY(QThread::currentThread() == qApp->thread());
                    callback->Success(QStringLiteral("answer to ") + request);
                });
        view->load(fixture->page(QStringLiteral("query.html"), QStringLiteral(
            "<script>window.answers = [];"
            "cefQuery({request: 'ping', onSuccess: function (r) { answers.push(r); },"
            "          onFailure: function () { answers.push('failure'); }});</script>")));
        // The 15 s wait covers both browser creation and page load before the single query
        // arrives.
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 15000);
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("ping"));
        CefRefPtr<CefBrowser> browser = ClientHandler::instance()->GetBrowser();
        QVERIFY(BrowserFixture::waitFor(browser, QStringLiteral("answers.length === 1")));
        // The 200 ms pause lets a duplicate success or a failure arrive before the answers are
        // compared.
        QTest::qWait(200);
        QCOMPARE(BrowserFixture::evaluate(browser, QStringLiteral("answers.join('|')")).toString(),
                 QStringLiteral("answer to ping"));
    }

private:
    void makeHost()
    {
        // A shown top-level 400x300 widget that owns the test's view; cleanup destroys it.
        host = std::make_unique<QWidget>();
        host->resize(400, 300);
        host->show();
    }

    std::unique_ptr<BrowserFixture> fixture;
    std::unique_ptr<QWidget> host;
};

ZQA_TEST_CLASS(TestVelkWebView)
#include "testvelkwebview.moc"
