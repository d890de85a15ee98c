// The page's side of the bridge in a real browser: queries answered once or not at all, only
// the program's own page heard, and the six native events delivered to the main page.

#include "browserfixture.h"
#include "zqa_test.h"

#include "bridge/bridgedispatcher.h"
#include "browser/velkwebview.h"
#include "cef/cef_browser_impl.h"

#include <QSignalSpy>
#include <QtTest>
#include <thread>

namespace {

// Injected into each test page. send() wraps cefQuery, counting successes and failures and pushing
// each answer text in the order it arrives. record(name) returns a handler that logs the name,
// whether the arguments came as one array, the arguments and each element's typeof, and returns
// true. The forEach registers one recorder for each of the six event names, so tests read
// window.events.
const char* const kRecorderScript = R"(
<script>
window.results = {success: 0, failure: 0, texts: []};
window.send = function (text) {
  cefQuery({request: text,
            onSuccess: function (r) { results.success++; results.texts.push(r); },
            onFailure: function (c, m) { results.failure++; }});
};
window.events = [];
window.record = function (name) {
  return function (args) {
    events.push({name: name, isArray: Array.isArray(args), args: args,
                 types: Array.isArray(args) ? args.map(function (a) { return typeof a; }) : []});
    return true;
  };
};
['devicesChanged', 'macroItem', 'currentPropChanged', 'navStateChanged', 'onDeviceData',
 'onProcessChanged'].forEach(function (n) { setMessageCallback(n, record(n)); });
</script>)";

// Counts the timer events of the web channel's publisher on the GUI thread.
class TimerCounter : public QObject {
public:
    // Counts only Timer events whose receiver's class is QMetaObjectPublisher. It always returns
    // false, so every event still reaches its target and watching does not change what the
    // application does.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer
            && qstrcmp(watched->metaObject()->className(), "QMetaObjectPublisher") == 0)
            ++channelTimers;
        return false;
    }
    // Read after the filter is removed; 0 means no publisher timer fired while it was installed.
    int channelTimers = 0;
};

} // namespace

class TestPageBridge : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Each test gets a fresh fixture; cleanup resets it after all browsers have closed.
        fixture = std::make_unique<BrowserFixture>(true);
        // The echo command declares one argument, text, and answers with it, so every success
        // carries the text that was sent. This lets answeredInOrder match answers to requests.
        dispatcher.add(QStringLiteral("echo"), {QStringLiteral("text")},
                       [](const QString&, const QVariantMap& args, BridgeCallback callback) {
                           bridge::answerSuccess(callback, args.value("text").toString());
                       });
    }
    void cleanup()
    {
        // Destroying the host windows destroys their views. The wait of up to 10 s for no live
        // browser keeps a closing browser from leaking into the next test or outliving the
        // fixture.
        hosts.clear();
        QTRY_COMPARE_WITH_TIMEOUT(ClientHandler::liveBrowserCount(), 0, 10000);
        fixture.reset();
    }

    void answeredExactlyOnce()
    {
        CefRefPtr<CefBrowser> browser = openPage(fixture->page("once.html", kRecorderScript));
        QVERIFY2(browser, "the page did not load");
        BrowserFixture::evaluate(browser, R"(send('{"funcname":"echo","text":"hello"}'))");
        // This only proves at least one answer. The 300 ms pause then gives a duplicate success or
        // a late failure time to arrive before the whole results object is compared.
        QVERIFY(BrowserFixture::waitFor(browser, "results.success === 1"));
        QTest::qWait(300);
        QCOMPARE(BrowserFixture::evaluate(browser, "JSON.stringify(results)").toString(),
                 QStringLiteral(R"({"success":1,"failure":0,"texts":["hello"]})"));
    }

    // Requests sent at once are handled, and answered, in the order they were sent.
    void answeredInOrder()
    {
        CefRefPtr<CefBrowser> browser = openPage(fixture->page("queries.html", kRecorderScript));
        QVERIFY2(browser, "the page did not load");
        // All 100 requests are queued by one evaluation, with texts "0" to "99", so the joined
        // answers must read "0,1,...,99".
        BrowserFixture::evaluate(browser, R"(for (var i = 0; i < 100; ++i)
                                                 send('{"funcname":"echo","text":"' + i + '"}');)");
        QVERIFY(BrowserFixture::waitFor(browser, "results.success === 100"));
        QStringList expected;
        for (int i = 0; i < 100; ++i)
            expected << QString::number(i);
        QCOMPARE(BrowserFixture::evaluate(browser, "results.texts.join()").toString(), expected.join(','));
    }

    // Requests the bridge or the window commands leave unanswered never call either handler.
    // A final answered request shows that all before it were handled.
    void unansweredRequests()
    {
        CefRefPtr<CefBrowser> browser = openPage(fixture->page("unanswered.html", kRecorderScript));
        QVERIFY2(browser, "the page did not load");
        // The list mixes an array, a bare string, truncated JSON, a missing funcname, a wrongly
        // cased and an unknown name, echo without text, maxsizeWindow with and without a blank,
        // and moveWindow with three, five, empty, missing or non-numeric fields. None may call
        // either handler.
        const QStringList requests = {
            R"([{"funcname":"echo","text":"a"}])", R"("echo")", R"({"funcname":"echo")",
            R"({"text":"a"})", R"({"funcname":"Echo","text":"a"})", R"({"funcname":"nothing"})",
            R"({"funcname":"echo"})", R"({"funcname":"maxsizeWindow"})",
            R"({"funcname": "maxsizeWindow"})", "moveWindow:1,2,3", "moveWindow:1,2,3,4,5",
            "moveWindow:1,,2,3,4", "moveWindow", "moveWindow:a,b,c,d"};
        for (const QString& request : requests)
            BrowserFixture::evaluate(browser, QStringLiteral("send(%1)").arg(BrowserFixture::jsString(request)));
        // Requests are handled in order, so this answer arriving means every request before it was
        // already handled. The 300 ms wait catches any late callback.
        BrowserFixture::evaluate(browser, R"(send('{"funcname":"echo","text":"last"}'))");
        QVERIFY(BrowserFixture::waitFor(browser, "results.success === 1"));
        QTest::qWait(300);
        QCOMPARE(BrowserFixture::evaluate(browser, "JSON.stringify(results)").toString(),
                 QStringLiteral(R"({"success":1,"failure":0,"texts":["last"]})"));
    }

    // Only the program's own page (below view/) reaches native code or hears from it.
    void foreignPageIsNeverAnswered()
    {
        // The page is written to a temporary directory outside view/, so it is the foreign page
        // while carrying the same recorder script.
        QTemporaryDir elsewhere;
        QFile page(elsewhere.filePath("foreign.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(QByteArray("<html><body>") + kRecorderScript + "</body></html>");
        page.close();
        CefRefPtr<CefBrowser> browser = openPage(QUrl::fromLocalFile(page.fileName()));
        QVERIFY2(browser, "the page did not load");
        // Any request that reached native code would appear as a jsMessage.
        QSignalSpy messages(view, &VelkWebView::jsMessage);
        BrowserFixture::evaluate(browser, R"(send('{"funcname":"echo","text":"x"}'))");
        BrowserFixture::evaluate(browser, R"(send('moveWindow:1,2,3,4'))");
        // Nor do native events: key data and recorded keys stay with the program's own page.
        ClientHandler::instance()->onDeviceData("0011aabbccddeeff");
        ClientHandler::instance()->macroItem("0", "1", "30", "0");
        // After one second, three things must hold: no request reached native code, no query
        // callback ran, and no event was recorded.
        QTest::qWait(1000);
        QCOMPARE(messages.count(), 0);
        QCOMPARE(BrowserFixture::evaluate(browser, "results.success + results.failure").toInt(), 0);
        QCOMPARE(BrowserFixture::evaluate(browser, "events.length").toInt(), 0);
    }

    // Each row gives an event name, the JSON its arguments must arrive as, and the JSON of each
    // argument's typeof. For example, onProcessChanged("3", true) must arrive as ["3",true] with
    // types ["string","boolean"], so the string stays a string.
    void eventsArriveAsOneArray_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("types");
        QTest::newRow("devicesChanged") << "devicesChanged" << "[65535]" << R"(["number"])";
        QTest::newRow("macroItem") << "macroItem" << R"(["0","1","30","0"])"
                                   << R"(["string","string","string","string"])";
        QTest::newRow("currentPropChanged") << "currentPropChanged" << "[2,3]"
                                            << R"(["number","number"])";
        QTest::newRow("navStateChanged") << "navStateChanged" << "[true,false]"
                                         << R"(["boolean","boolean"])";
        QTest::newRow("onDeviceData") << "onDeviceData" << R"(["0011aabbccddeeff"])"
                                      << R"(["string"])";
        QTest::newRow("onProcessChanged") << "onProcessChanged" << R"(["3",true])"
                                          << R"(["string","boolean"])";
    }
    void eventsArriveAsOneArray()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        QFETCH(QString, types);
        CefRefPtr<CefBrowser> browser = openPage(fixture->page("events.html", kRecorderScript));
        QVERIFY2(browser, "the page did not load");
        CefRefPtr<ClientHandler> handler = ClientHandler::instance();
        // Raises the event the row names, with the same values the row expects.
        if (name == "devicesChanged")
            handler->devicesChanged(65535);
        else if (name == "macroItem")
            handler->macroItem("0", "1", "30", "0");
        else if (name == "currentPropChanged")
            handler->currentPropChanged(2, 3);
        else if (name == "navStateChanged")
            handler->navStateChanged(true, false);
        else if (name == "onDeviceData")
            handler->onDeviceData("0011aabbccddeeff");
        else
            handler->onProcessChanged("3", true);
        // Exactly one recorded event must match the name, come as one array, and equal the
        // expected JSON and types. For currentPropChanged that means '[2,3]' and
        // '["number","number"]'. The values sit inside single quotes in the script, so no row may
        // contain a single quote.
        const QString match =
            QStringLiteral("events.filter(function (e) { return e.name === '%1' && e.isArray && "
                           "JSON.stringify(e.args) === '%2' && JSON.stringify(e.types) === '%3'; })"
                           ".length === 1")
                .arg(name, args, types);
        QVERIFY(BrowserFixture::waitFor(browser, match));
    }

    // The first registration of a name wins until the page reloads; wrong arguments are
    // ignored without an error.
    void registrationRules()
    {
        // Inside the try are three malformed calls: no function, a number as the name, and a
        // number as the function. threw must stay false. firstResult records what a valid
        // registration returns, and the second valid registration for devicesChanged must not
        // replace the first.
        const QUrl url = fixture->page("register.html", R"(
<script>
window.calls = [];
window.threw = false;
try {
  setMessageCallback('devicesChanged');
  setMessageCallback(5, function () { calls.push('number'); });
  setMessageCallback('devicesChanged', 5);
} catch (e) { threw = true; }
window.firstResult = setMessageCallback('devicesChanged', function () { calls.push('first'); });
setMessageCallback('devicesChanged', function () { calls.push('second'); });
</script>)");
        CefRefPtr<CefBrowser> browser = openPage(url);
        QVERIFY2(browser, "the page did not load");
        QCOMPARE(BrowserFixture::evaluate(browser, "threw").toBool(), false);
        QCOMPARE(BrowserFixture::evaluate(browser, "typeof firstResult").toString(),
                 QStringLiteral("undefined"));
        // One event is raised; after the first call, 200 ms gives a second handler time to run,
        // but only "first" may be recorded.
        ClientHandler::instance()->devicesChanged(1);
        QVERIFY(BrowserFixture::waitFor(browser, "calls.length === 1"));
        QTest::qWait(200);
        QCOMPARE(BrowserFixture::evaluate(browser, "calls.join()").toString(), QStringLiteral("first"));

        // After a reload the old registrations are gone: a name the old page had taken can be
        // registered anew, and only the new function hears it.
        BrowserFixture::evaluate(browser, "setMessageCallback('onDeviceData', function (a) { calls.push('old ' + a[0]); })");
        // The marker lets the wait tell the reloaded page (calls defined, marker gone) from the
        // old one.
        BrowserFixture::evaluate(browser, "window.beforeReload = true");
        browser->Reload();
        QVERIFY(BrowserFixture::waitFor(browser, "window.calls !== undefined && window.beforeReload === undefined"));
        BrowserFixture::evaluate(browser, "setMessageCallback('onDeviceData', function (a) { calls.push('new ' + a[0]); })");
        ClientHandler::instance()->onDeviceData("after reload");
        QVERIFY(BrowserFixture::waitFor(browser, "calls.length === 1"));
        QTest::qWait(200);
        QCOMPARE(BrowserFixture::evaluate(browser, "calls.join()").toString(), QStringLiteral("new after reload"));
    }

    // Events raised on another thread arrive in the order they were raised.
    void eventsFromAnotherThreadKeepOrder()
    {
        CefRefPtr<CefBrowser> browser = openPage(fixture->page("order.html", kRecorderScript));
        QVERIFY2(browser, "the page did not load");
        CefRefPtr<ClientHandler> handler = ClientHandler::instance();
        // The handler is captured by value, so the thread holds its own reference. It raises
        // devicesChanged with 0 to 199, and join() ensures all 200 are raised before waiting.
        std::thread sender([handler] {
            for (int i = 0; i < 200; ++i)
                handler->devicesChanged(i);
        });
        sender.join();
        QVERIFY(BrowserFixture::waitFor(
            browser, "events.filter(function (e) { return e.name === 'devicesChanged'; }).length === 200"));
        // Takes the first argument of each recorded devicesChanged event in arrival order; it must
        // read 0,1,...,199.
        const QString order = BrowserFixture::evaluate(
            browser, "events.filter(function (e) { return e.name === 'devicesChanged'; })"
                     ".map(function (e) { return e.args[0]; }).join()").toString();
        QStringList expected;
        for (int i = 0; i < 200; ++i)
            expected << QString::number(i);
        QCOMPARE(order, expected.join(','));
    }

    // Only the main browser's page hears events, whichever page registered.
    void eventsReachOnlyTheMainPage()
    {
        CefRefPtr<CefBrowser> main = openPage(fixture->page("main.html", kRecorderScript));
        QVERIFY2(main, "the page did not load");
        CefRefPtr<CefBrowser> other = openPage(fixture->page("other.html", kRecorderScript));
        QVERIFY2(other, "the page did not load");
        // Two distinct browsers are needed, or the check that the other page heard nothing proves
        // nothing.
        QVERIFY(!main->IsSame(other));
        ClientHandler::instance()->onProcessChanged("7", false);
        QVERIFY(BrowserFixture::waitFor(main, "events.some(function (e) { return e.name === 'onProcessChanged'; })"));
        // The first page opened is expected to hear the event. After it does, 300 ms gives the
        // other page time to receive a copy it must not get.
        QTest::qWait(300);
        QCOMPARE(BrowserFixture::evaluate(other, "events.filter(function (e) { return e.name === 'onProcessChanged'; }).length").toInt(), 0);
    }

    // A quiet page leaves the GUI thread asleep: the channel's property-update timer (20 times
    // a second once the page said it is idle) never runs, and queries still work.
    void quietPageStartsNoTimer()
    {
        CefRefPtr<CefBrowser> browser = openPage(fixture->page("quiet.html", kRecorderScript));
        QVERIFY2(browser, "the page did not load");
        // The filter is installed only after the page has loaded, so timers during loading do not
        // count; one quiet second is watched.
        TimerCounter counter;
        qApp->installEventFilter(&counter);
        QTest::qWait(1000);
        qApp->removeEventFilter(&counter);
        QCOMPARE(counter.channelTimers, 0);
        // An echo afterwards shows that the absence of timers did not stop queries from being
        // answered.
        BrowserFixture::evaluate(browser, R"(send('{"funcname":"echo","text":"awake"}'))");
        QVERIFY(BrowserFixture::waitFor(browser, "results.texts.join() === 'awake'"));
    }

private:
    // A web view in a window of its own, its queries going to the test's dispatcher; returns
    // the browser once the page has loaded, or null when it did not load in time.
    CefRefPtr<CefBrowser> openPage(const QUrl& url)
    {
        // Each view lives in its own shown 400x300 host; hosts owns the host and, through
        // parenting, the view.
        auto host = std::make_unique<QWidget>();
        host->resize(400, 300);
        host->show();
        view = new VelkWebView(host.get());
        // Page queries go to the test's dispatcher, which holds the echo command from init.
        connect(view, &VelkWebView::jsMessage, this,
                [this](const QString& request, const QueryCallbackPtr callback) {
                    dispatcher.handleRequest(request, callback);
                });
        // The count before is kept so the new browser shows up as a rise of exactly one.
        const int before = ClientHandler::liveBrowserCount();
        // The view is loaded at zero size, then given a size. Loading stores the URL, and the
        // first positive resize asks for the browser with it.
        view->resize(0, 0);
        view->load(url); // remembered until the view has a size
        view->resize(400, 300);
        view->show();
        hosts.push_back(std::move(host));
        // The wait is 10 s for the browser to exist; null tells the caller the page did not load.
        if (!QTest::qWaitFor([&] { return ClientHandler::liveBrowserCount() == before + 1; }, 10000))
            return nullptr;
        CefRefPtr<CefBrowser> browser = newestBrowser();
        // Asking the page before it has loaded only slows the load down.
        QSignalSpy loaded(browser->GetHost()->GetView(), &QWebEngineView::loadFinished);
        // First loadFinished (15 s), then the page must be complete and define cefQuery, so send()
        // works as soon as this returns.
        if (!QTest::qWaitFor([&] { return loaded.count() > 0; }, 15000)
            || !BrowserFixture::waitFor(browser, "document.readyState === 'complete' && !!window.cefQuery"))
            return nullptr;
        return browser;
    }

    // Takes the live browser with the highest identifier as the newest; it returns null when none
    // is live.
    static CefRefPtr<CefBrowser> newestBrowser()
    {
        CefRefPtr<CefBrowser> newest;
        for (const auto& browser : CefBrowserImpl::liveBrowsers()) {
            if (!newest || browser->GetIdentifier() > newest->GetIdentifier())
                newest = browser.get();
        }
        return newest;
    }

    std::unique_ptr<BrowserFixture> fixture;
    std::vector<std::unique_ptr<QWidget>> hosts;
    // The most recently opened view; foreignPageIsNeverAnswered spies on its jsMessage.
    VelkWebView* view = nullptr;
    BridgeDispatcher dispatcher;
};

ZQA_TEST_CLASS(TestPageBridge)
#include "testpagebridge.moc"
