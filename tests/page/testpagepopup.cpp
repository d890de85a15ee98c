// The quick-settings pop-up as a user meets it: opened by its shortcut it shows the keyboard and
// the mode, a lighting change made there lands on the keyboard and in the main window's page,
// and while it is open and after it closes both pages get every answer.

#include "keyboardpagetest.h"
#include "x11windows.h"
#include "zqa_test.h"

#include <QtTest>

#include <memory>

namespace {

const QSize kPopupSize(440, 620);

bool popupViewable()
{
    return x11windows::viewableOfSize(kPopupSize);
}

// A bridge request from the page, awaited: "ok:<answer>" or "failed:<reason>".
QString ask(DevToolsClient& page, const QString& funcname)
{
    return page.evaluate(QStringLiteral(
               "new Promise((done) => { cefQuery({ request: JSON.stringify({ funcname: '%1' }), persistent: false,"
               " onSuccess: (a) => done('ok:' + a), onFailure: (c, a) => done('failed:' + a) });"
               " setTimeout(() => done('failed:no answer'), 4000); })").arg(funcname))
        .toString();
}

} // namespace

class TestPagePopup : public KeyboardPageTest {
    Q_OBJECT

private slots:
    void popupAnswersAndItsChangesLand()
    {
        DevToolsClient& main = page();
        QCOMPARE(main.evaluate("new Promise((done) => cefQuery({ request: JSON.stringify({ funcname: 'setConf',"
                               " confKey: 'showConf', confValue: 'Ctrl+Alt+M' }), onSuccess: done,"
                               " onFailure: (c, a) => done('failed:' + a) }))").toString(),
                 QString(QChar(1)));
        QTRY_COMPARE_WITH_TIMEOUT(session->simLastNotify(), QStringLiteral("0x0101"), 5000);

        QVERIFY(session->pressKeys({"ctrl+alt+m"}));
        QTRY_VERIFY_WITH_TIMEOUT(popupViewable(), 10000);
        DevToolsClient quick;
        QVERIFY2(quick.connectToPage(session->debuggingPort(), QStringLiteral("/view/index.html#quick")),
                 qPrintable(quick.lastError()));
        QVERIFY2(quick.waitFor("document.documentElement.dataset.ready === 'true'", 15000), qPrintable(quick.lastError()));
        // Its view answers: the keyboard, the mode, the lighting of the active profile.
        QVERIFY(quick.waitFor("document.querySelector('#quick-keyboard').textContent.includes('ZQA300')"));
        QCOMPARE(quick.evaluate("document.querySelector('#mode-switch [aria-checked=true]')?.dataset.mode").toString(),
                 QStringLiteral("1"));
        QVERIFY(quick.evaluate("!document.querySelector('#view-lighting').hidden").toBool());
        QVERIFY(quick.evaluate("!document.querySelector('#toasts .error')").toBool());
        // The whole quick view lies inside the window.
        QVERIFY(quick.evaluate("document.scrollingElement.scrollWidth <= innerWidth").toBool());
        QVERIFY(!session->screenshot("popup").isEmpty());

        // While the pop-up's view takes the page queries, the main page is answered too.
        QVERIFY(ask(main, "getDevicesList").startsWith("ok:"));
        QVERIFY(ask(quick, "getConf").startsWith("ok:"));

        QVERIFY(quick.click("#effect-choices [data-value=breathing]"));
        QTRY_COMPARE_WITH_TIMEOUT(session->simProperty(1, 1), QStringLiteral("0x02"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains("effect=\"breathing\""), 5000);
        // The main window's page follows.
        QVERIFY(main.waitFor("document.querySelector('#effect-choices [data-value=breathing]')?.getAttribute('aria-checked') === 'true'"));

        // The shortcut closes it; the main page is answered afterwards.
        quick.evaluate("window.zqaClosedPopup = true");
        QVERIFY(session->pressKeys({"ctrl+alt+m"}));
        QTRY_VERIFY_WITH_TIMEOUT(!popupViewable(), 10000);
        QVERIFY(ask(main, "getConf").startsWith("ok:"));

        // Opened again, its own close button closes it; the main page still answers.
        QVERIFY(session->pressKeys({"ctrl+alt+m"}));
        QTRY_VERIFY_WITH_TIMEOUT(popupViewable(), 10000);
        // The closed pop-up's page may still be listed for a moment: the new one is the page
        // that answers.
        std::unique_ptr<DevToolsClient> again;
        for (int attempt = 0; attempt < 20 && !again; ++attempt) {
            auto client = std::make_unique<DevToolsClient>();
            if (client->connectToPage(session->debuggingPort(), QStringLiteral("/view/index.html#quick"), 5000)
                && client->waitFor("document.documentElement.dataset.ready === 'true' && !window.zqaClosedPopup", 3000))
                again = std::move(client);
            else
                QTest::qWait(300);
        }
        QVERIFY(again);
        // Pressed from the page (input events to a page shown a moment ago were refused now
        // and then on a loaded machine), after the evaluation has answered: the click closes the
        // pop-up, and its page may be gone before a reply to the same evaluation could leave it.
        QVERIFY2(again->evaluate("(setTimeout(() => document.getElementById('btn-close').click(), 50), true)").toBool(),
                 qPrintable(again->lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(!popupViewable(), 10000);
        QVERIFY(ask(main, "getDevicesList").startsWith("ok:"));
        QVERIFY(session->windowViewable());
    }
};

ZQA_TEST_CLASS(TestPagePopup)
#include "testpagepopup.moc"
