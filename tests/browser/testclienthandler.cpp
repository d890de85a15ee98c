// The client handler's rules: error page, quota limit, drags, context menu, crash recovery,
// protocol hand-over, which pages are the program's own, and which browser is the main one.

#include "browserfixture.h"
#include "zqa_test.h"

#include "browser/clienthandler.h"
#include "cef/cef_browser.h"
#include "cef/cef_browser_impl.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Records each answer: Continue records its allow value and Cancel records false. A test therefore
// sees both the verdict and how often the handler answered.
class RecordingRequestCallback : public CefRequestCallback {
public:
    void Continue(bool allow) override { answers.append(allow); }
    void Cancel() override { answers.append(false); }
    QList<bool> answers;
    IMPLEMENT_REFCOUNTING(RecordingRequestCallback);
};

// Reports a fixed item count and counts Clear calls; Clear also drops the count to zero, so
// GetCount shows whether clearing happened.
class CountingMenuModel : public CefMenuModel {
public:
    explicit CountingMenuModel(size_t items) : items_(items) {}
    size_t GetCount() override { return items_; }
    bool Clear() override
    {
        ++clears;
        items_ = 0;
        return true;
    }
    int clears = 0;

private:
    size_t items_;
    IMPLEMENT_REFCOUNTING(CountingMenuModel);
};

} // namespace

class TestClientHandler : public QObject {
    Q_OBJECT

private slots:
    // Own pages lie below the handler's view folder, by the path and not by the URL's text.
    void ownPage_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("own");
        // The space, '#', "%41" and '?' in this folder name all have special meaning in a URL.
        const QString odd = QStringLiteral("/tmp/app #1 %41?x/view");
        QTest::newRow("below") << "/opt/zqa/view" << "file:///opt/zqa/view/index.html" << true;
        QTest::newRow("deeper") << "/opt/zqa/view" << "file:///opt/zqa/view/a/b.html" << true;
        // Only paths strictly below the folder are own; the folder's own URL is not.
        QTest::newRow("the folder itself") << "/opt/zqa/view" << "file:///opt/zqa/view" << false;
        // "view2" starts with "view", so a plain text-prefix match would wrongly accept it.
        QTest::newRow("sibling with the prefix") << "/opt/zqa/view" << "file:///opt/zqa/view2/index.html" << false;
        // The path resolves to /opt/zqa/conf.html, which is outside the folder.
        QTest::newRow("dot-dot out") << "/opt/zqa/view" << "file:///opt/zqa/view/../conf.html" << false;
        QTest::newRow("with a host") << "/opt/zqa/view" << "file://host/opt/zqa/view/index.html" << false;
        QTest::newRow("web page") << "/opt/zqa/view" << "http://opt/zqa/view/index.html" << false;
        // Both this row and the next expect own, once with the URL's plain form and once fully
        // encoded, so the handler's result must not depend on percent-encoding; "%41" must stay
        // "%41" and not be read as another character.
        QTest::newRow("odd folder name") << odd
            << QUrl::fromLocalFile(odd + "/index.html").toString() << true;
        QTest::newRow("odd folder name, encoded") << odd
            << QUrl::fromLocalFile(odd + "/index.html").toString(QUrl::FullyEncoded) << true;
    }
    void ownPage()
    {
        QFETCH(QString, folder);
        QFETCH(QString, url);
        QFETCH(bool, own);
        // Each row uses a fresh handler, so one row's folder cannot leak into the next.
        CefRefPtr<ClientHandler> handler = new ClientHandler;
        handler->setViewFolder(folder);
        QCOMPARE(handler->isOwnPage(url), own);
    }

    // Without a folder of its own the handler takes view/ of the application directory.
    void ownPageByDefault()
    {
        CefRefPtr<ClientHandler> handler = new ClientHandler;
        const QString view = QCoreApplication::applicationDirPath() + QStringLiteral("/view");
        QVERIFY(handler->isOwnPage(QUrl::fromLocalFile(view + "/index.html").toString()));
        // The sibling "view2" is rejected here too, with the default folder.
        QVERIFY(!handler->isOwnPage(QUrl::fromLocalFile(view + "2/index.html").toString()));
    }

    void errorPageText_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("page");
        QTest::newRow("refused") << "http://127.0.0.1:1/" << "ERR_CONNECTION_REFUSED" << -102
            << "<html><body bgcolor=\"white\"><h2>Failed to load URL http://127.0.0.1:1/ with "
               "error ERR_CONNECTION_REFUSED (-102).</h2></body></html>";
        // The expected page holds the URL exactly as given, "<b>" included.
        QTest::newRow("unescaped") << "file:///a<b>.html" << "ERR_FILE_NOT_FOUND" << -6
            << "<html><body bgcolor=\"white\"><h2>Failed to load URL file:///a<b>.html with "
               "error ERR_FILE_NOT_FOUND (-6).</h2></body></html>";
    }
    void errorPageText()
    {
        QFETCH(QString, url);
        QFETCH(QString, text);
        QFETCH(int, code);
        QFETCH(QString, page);
        QCOMPARE(ClientHandler::errorPage(url, text, code), page);
    }

    void quotaLimit_data()
    {
        QTest::addColumn<qlonglong>("size");
        QTest::addColumn<bool>("granted");
        QTest::newRow("nothing") << 0LL << true;
        // 20 MiB is 20 × 1048576 = 20971520 bytes, the largest size granted; one byte more is
        // refused.
        QTest::newRow("exactly 20 MiB") << 20971520LL << true;
        QTest::newRow("one byte more") << 20971521LL << false;
    }
    void quotaLimit()
    {
        QFETCH(qlonglong, size);
        QFETCH(bool, granted);
        CefRefPtr<ClientHandler> handler = new ClientHandler;
        CefRefPtr<RecordingRequestCallback> callback = new RecordingRequestCallback;
        // Every row expects the request to be handled and answered exactly once; the single-entry
        // list catches both a missing answer and a second one.
        QVERIFY(handler->OnQuotaRequest(nullptr, QStringLiteral("file://"), size, callback.get()));
        QCOMPARE(callback->answers, QList<bool>{granted});
    }

    void dragRefusal_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("refused");
        // Any mask with the link bit is refused, even when copy is offered too; masks without it
        // are let through.
        QTest::newRow("link") << int(DRAG_OPERATION_LINK) << true;
        QTest::newRow("copy and link") << int(DRAG_OPERATION_COPY | DRAG_OPERATION_LINK) << true;
        QTest::newRow("copy") << int(DRAG_OPERATION_COPY) << false;
        QTest::newRow("copy and move") << int(DRAG_OPERATION_COPY | DRAG_OPERATION_MOVE) << false;
    }
    void dragRefusal()
    {
        QFETCH(int, mask);
        QFETCH(bool, refused);
        CefRefPtr<ClientHandler> handler = new ClientHandler;
        QCOMPARE(handler->OnDragEnter(nullptr, nullptr, mask), refused);
    }

    void contextMenuIsEmptied()
    {
        CefRefPtr<ClientHandler> handler = new ClientHandler;
        CefRefPtr<CountingMenuModel> full = new CountingMenuModel(4);
        // Null browser, frame and params are passed; only the model is used by what is checked
        // here.
        handler->OnBeforeContextMenu(nullptr, nullptr, nullptr, full.get());
        // The four items must be gone.
        QCOMPARE(full->GetCount(), size_t(0));
        CefRefPtr<CountingMenuModel> empty = new CountingMenuModel(0);
        handler->OnBeforeContextMenu(nullptr, nullptr, nullptr, empty.get());
        // A model that is already empty must not be cleared.
        QCOMPARE(empty->clears, 0);
    }

    void crashRecovery_data()
    {
        QTest::addColumn<QString>("startup");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("reloads");
        // The same page in lower case does not reload, but the same page with an upper-case folder
        // does, so the decision does not rest on the two strings being equal.
        QTest::newRow("same lower-case page") << "file:///opt/app/view/index.html"
                                              << "file:///opt/app/view/index.html" << false;
        QTest::newRow("upper-case folder") << "file:///opt/App/view/index.html"
                                           << "file:///opt/App/view/index.html" << true;
        QTest::newRow("elsewhere") << "file:///opt/app/view/index.html"
                                   << "http://example.com/" << true;
        QTest::newRow("crash page") << "chrome://crash" << "http://example.com/" << false;
        // An empty URL does not reload.
        QTest::newRow("no url") << "file:///opt/app/view/index.html" << "" << false;
    }
    void crashRecovery()
    {
        QFETCH(QString, startup);
        QFETCH(QString, url);
        QFETCH(bool, reloads);
        QCOMPARE(ClientHandler::reloadsAfterCrash(startup.toStdString(), url), reloads);
    }

    void spotifyGoesToTheSystem_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("spotify") << "spotify:track:1" << true;
        QTest::newRow("mailto") << "mailto:a@b.c" << false;
    }
    void spotifyGoesToTheSystem()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        CefRefPtr<ClientHandler> handler = new ClientHandler;
        // allow starts false, so the mailto row also checks that the handler leaves it false.
        bool allow = false;
        handler->OnProtocolExecution(nullptr, url, allow);
        QCOMPARE(allow, allowed);
    }

    // The first browser is main; once it closes there is none until the next one is created.
    void mainBrowserHandOver()
    {
        BrowserFixture fixture;
        CefRefPtr<ClientHandler> handler = new ClientHandler;
        auto host = BrowserFixture::shownHost();
        QVERIFY(createBrowserAndWait(host.get(), handler));
        CefRefPtr<CefBrowser> first = handler->GetBrowser();
        QVERIFY(first);
        // A second browser on the same handler must not take over as main.
        QVERIFY(createBrowserAndWait(host.get(), handler));
        QCOMPARE(handler->GetBrowserId(), first->GetIdentifier());

        // Closing the main browser leaves the handler without a main browser even though the
        // second browser lives on.
        first->GetHost()->CloseBrowser(false);
        QTRY_VERIFY_WITH_TIMEOUT(!handler->GetBrowser(), 10000);
        QVERIFY(handler->messageRouter()); // the second browser still lives

        QVERIFY(createBrowserAndWait(host.get(), handler));
        QVERIFY(handler->GetBrowser());
        // The second browser took an identifier between them, so the new main browser's id must be
        // larger than first + 1; the test expects identifiers to rise with each browser created.
        QVERIFY(handler->GetBrowserId() > first->GetIdentifier() + 1);
    }

    // After every browser has closed the router goes; the next browser builds a new one.
    void routerRebuiltAfterLastBrowser()
    {
        BrowserFixture fixture;
        CefRefPtr<ClientHandler> handler = new ClientHandler;
        auto host = std::make_unique<QWidget>();
        host->resize(400, 300);
        host->show();
        QVERIFY(createBrowserAndWait(host.get(), handler));
        CefRefPtr<CefMessageRouterBrowserSide> firstRouter = handler->messageRouter();
        QVERIFY(firstRouter);
        // Destroying the host widget closes its only browser, which must drop the router.
        host.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!handler->messageRouter(), 10000);

        QWidget second;
        second.resize(400, 300);
        second.show();
        QVERIFY(createBrowserAndWait(&second, handler));
        QVERIFY(handler->messageRouter());
        // The new router must be a different object, not the old one kept alive.
        QVERIFY(handler->messageRouter() != firstRouter);
    }

    // A page's window.open gets a top-level pop-up browser with the same client; it is not
    // the main browser and leaves the pop-up list when it closes.
    void pagePopups()
    {
        BrowserFixture fixture;
        CefRefPtr<ClientHandler> handler = new ClientHandler;
        auto host = BrowserFixture::shownHost();
        const QUrl opener = fixture.page(QStringLiteral("opener.html"), QStringLiteral("opener"));
        QVERIFY(createBrowserAndWait(host.get(), handler, opener.toString()));
        CefRefPtr<CefBrowser> main = handler->GetBrowser();
        QVERIFY(BrowserFixture::waitFor(main, QStringLiteral("document.readyState === 'complete'")));
        main->GetHost()->GetView()->page()->runJavaScript(
            QStringLiteral("window.popup = window.open('about:blank', 'pop')"));
        // window.open must make exactly one pop-up, and the main browser id must stay the
        // opener's.
        QTRY_COMPARE_WITH_TIMEOUT(handler->popupCount(), 1, 10000);
        QCOMPARE(handler->GetBrowserId(), main->GetIdentifier());
        // Two browsers are live: the main one and the pop-up.
        QCOMPARE(ClientHandler::liveBrowserCount(), 2);

        CefRefPtr<CefBrowser> popup;
        // The pop-up is found among all live browsers by its pop-up flag, since the handler only
        // hands out the main browser.
        for (const auto& browser : CefBrowserImpl::liveBrowsers()) {
            if (browser->IsPopup())
                popup = browser.get();
        }
        QVERIFY(popup);
        QVERIFY(popup->GetHost()->GetView()->isWindow());
        // The pop-up closes itself from script, which must take it off the pop-up list and leave
        // one live browser.
        popup->GetHost()->GetView()->page()->runJavaScript(QStringLiteral("window.close()"));
        QTRY_COMPARE_WITH_TIMEOUT(handler->popupCount(), 0, 10000);
        QCOMPARE(ClientHandler::liveBrowserCount(), 1);
    }

    void failedLoadShowsErrorPage_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing file") << "file:///nonexistent/zqa300/missing.html"
            << "Failed to load URL file:///nonexistent/zqa300/missing.html with error "
               "ERR_FILE_NOT_FOUND (-6).";
        QTest::newRow("refused connection") << "http://127.0.0.1:9/"
            << "Failed to load URL http://127.0.0.1:9/ with error ERR_CONNECTION_REFUSED (-102).";
    }
    void failedLoadShowsErrorPage()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        BrowserFixture fixture;
        CefRefPtr<ClientHandler> handler = new ClientHandler;
        auto host = BrowserFixture::shownHost();
        QVERIFY(createBrowserAndWait(host.get(), handler, url));
        CefRefPtr<CefBrowser> browser = handler->GetBrowser();
        // The error page is a text shown under the failed URL.
        // The error page is a text shown under the failed URL; wait for it to finish loading.
        QSignalSpy loads(browser->GetHost()->GetView(), &QWebEngineView::loadFinished);
        // The error page itself loads successfully, so the test waits for a finished load that
        // reports true.
        QTRY_VERIFY_WITH_TIMEOUT(loads.contains(QVariantList{true}), 15000);
        // The frame keeps the failed URL even though it now shows the error text.
        QCOMPARE(browser->GetMainFrame()->GetURL(), url);
        QCOMPARE(BrowserFixture::evaluate(browser, QStringLiteral("document.body.textContent.trim()"))
                     .toString(),
                 expected);
    }

private:
    static bool createBrowserAndWait(QWidget* host, CefRefPtr<ClientHandler> handler,
                                     const QString& url = QStringLiteral("about:blank"))
    {
        // Success means exactly one more live browser than before this call.
        const int before = ClientHandler::liveBrowserCount();
        CefWindowInfo info;
        // The browser is a 200 × 150 child placed at the host's top-left corner.
        info.SetAsChild(host->winId(), 0, 0, 200, 150);
        // If creation fails at once, the call returns false without waiting.
        if (!CefBrowserHost::CreateBrowser(info, handler.get(), url, CefBrowserSettings(), nullptr))
            return false;
        // Waits up to 10 s for the new browser to count as live.
        return QTest::qWaitFor([&] { return ClientHandler::liveBrowserCount() == before + 1; },
                               10000);
    }
};

ZQA_TEST_CLASS(TestClientHandler)
#include "testclienthandler.moc"
