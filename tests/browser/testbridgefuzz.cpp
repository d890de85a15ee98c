// Fuzzing the page bridge: a few thousand random and mutated request texts, straight into the
// dispatcher and through "cefQuery" in a real page. No request may crash the program, be
// answered twice, or change a document on disk unless a "savexml" asked for it.
//
// The seed is printed; ZQA_FUZZ_SEED=<seed> replays a run, ZQA_FUZZ_COUNT=<n> sends n requests
// down each road (default 3000 into the dispatcher, 1000 through the page) for a longer run:
//   ZQA_FUZZ_COUNT=100000 tests/common/xvfb-test.sh build/tests/test_browser TestBridgeFuzz

#include "browserfixture.h"
#include "fuzzrequests.h"
#include "fuzztarget.h"
#include "zqa_test.h"

#include "browser/velkwebview.h"
#include "cef/cef_browser_impl.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QSignalSpy>
#include <QtTest>

namespace {

const int kBatch = 100;

const char* const kFuzzPage = R"(
<script>
window.fuzz = {answers: [], pageId: Math.random()};
fuzz.run = function (batch, texts) {
  texts.forEach(function (text) {
    var slot = fuzz.answers.push(0) - 1;
    var count = function () { fuzz.answers[slot]++; };
    cefQuery({request: text, onSuccess: count, onFailure: count});
  });
  var end = 'end ' + batch;
  cefQuery({request: JSON.stringify({funcname: 'echo', text: end}),
            onSuccess: function (r) { if (r === end) document.title = end; }});
  return true;
};
</script>)";

// text as a script string literal of printable ASCII, every other code unit escaped, so that
// NUL and unpaired surrogates reach the page as they are.
QString scriptLiteral(const QString& text)
{
    static const char digits[] = "0123456789abcdef";
    QString literal;
    literal.reserve(text.size() * 2 + 2);
    literal += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != '"' && u != '\\') {
            literal += c;
            continue;
        }
        literal += QLatin1String("\\u");
        for (int shift = 12; shift >= 0; shift -= 4)
            literal += QLatin1Char(digits[(u >> shift) & 0xF]);
    }
    return literal + QLatin1Char('"');
}

// Waits in an event loop of its own (the page must keep going while it waits) until the page's
// title is title.
bool waitForTitle(QWebEnginePage* page, const QString& title, int timeoutMs)
{
    QEventLoop loop;
    QObject::connect(page, &QWebEnginePage::titleChanged, &loop, [&](const QString& now) {
        if (now == title)
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (page->title() != title)
        loop.exec();
    return page->title() == title;
}

// The page's own count of requests answered more than once comes on top of the native one.
void report(const char* road, const FuzzTarget& target, qint64 elapsedMs, int pageDoubleAnswers)
{
    qInfo("bridge fuzz, %s: %d requests in %.1f s, %d answered, double answers %d, "
          "broken rules %d",
          road, target.requests(), elapsedMs / 1000.0, target.answered(),
          target.doubleAnswers() + pageDoubleAnswers, int(target.problems().size()));
}

} // namespace

class TestBridgeFuzz : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        seed = FuzzRequests::seedFromEnvironment();
        qInfo("bridge fuzz seed %llu (replay with ZQA_FUZZ_SEED=%llu)", seed, seed);
    }

    void dispatcherKeepsTheRules()
    {
        FuzzTarget target;
        QVERIFY(target.isValid());
        FuzzRequests requests(seed);
        const int count = FuzzRequests::countFromEnvironment(3000);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i)
            target.handle(requests.next(), nullptr);
        report("dispatcher", target, timer.elapsed(), 0);
        QVERIFY2(target.problems().isEmpty(), qPrintable(target.problems().join('\n')));
    }

    // The same kind of texts through the page: window commands are carried out on a real
    // window, the rest reach the dispatcher through the router and the web view.
    void pageKeepsTheRules()
    {
        BrowserFixture fixture(true);
        FuzzTarget target;
        QVERIFY(target.isValid());
        auto host = BrowserFixture::shownHost();
        auto* view = new VelkWebView(host.get());
        connect(view, &VelkWebView::jsMessage, this,
                [&target](const QString& request, const QueryCallbackPtr callback) {
                    target.handle(request, callback);
                });
        view->load(fixture.page("fuzz.html", kFuzzPage));
        view->resize(400, 300);
        view->show();
        QTRY_VERIFY_WITH_TIMEOUT(ClientHandler::instance()->GetBrowser(), 15000);
        CefRefPtr<CefBrowser> browser = ClientHandler::instance()->GetBrowser();
        ClientHandler::instance()->SetMainHwnd(host->winId());
        QVERIFY(BrowserFixture::waitFor(browser, "!!window.fuzz && !!window.cefQuery"));
        QSignalSpy rendererGone(browser->GetHost()->GetView()->page(),
                                &QWebEnginePage::renderProcessTerminated);
        const double pageId = BrowserFixture::evaluate(browser, "fuzz.pageId").toDouble();

        FuzzRequests requests(seed ^ 0x9E3779B97F4A7C15ull);
        const int count = FuzzRequests::countFromEnvironment(1000);
        QElapsedTimer timer;
        timer.start();
        QWebEnginePage* page = browser->GetHost()->GetView()->page();
        for (int batch = 0; batch * kBatch < count; ++batch) {
            QStringList texts;
            for (int i = batch * kBatch; i < qMin(count, (batch + 1) * kBatch); ++i)
                texts << scriptLiteral(requests.next());
            page->runJavaScript(QStringLiteral("fuzz.run(%1, [%2])").arg(batch).arg(texts.join(',')));
            QVERIFY2(waitForTitle(page, QStringLiteral("end %1").arg(batch), 60000),
                     qPrintable(QStringLiteral("batch %1 did not finish").arg(batch)));
        }
        const int pageDoubles =
            BrowserFixture::evaluate(browser, "fuzz.answers.filter(function (n) { return n > 1; }).length")
                .toInt();
        report("page", target, timer.elapsed(), pageDoubles);
        QCOMPARE(rendererGone.count(), 0);
        QCOMPARE(BrowserFixture::evaluate(browser, "fuzz.pageId").toDouble(), pageId);
        QCOMPARE(pageDoubles, 0);
        QVERIFY2(target.problems().isEmpty(), qPrintable(target.problems().join('\n')));

        host.reset();
        QTRY_COMPARE_WITH_TIMEOUT(ClientHandler::liveBrowserCount(), 0, 10000);
    }

private:
    quint64 seed = 0;
};

ZQA_TEST_CLASS(TestBridgeFuzz)
#include "testbridgefuzz.moc"
