// The settings view against the program's configuration commands. Where the program does not
// answer a command, the page says so instead of waiting silently.

#include "pagesession.h"
#include "zqa_test.h"

#include <QtTest>

class TestPageSettings : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        session = std::make_unique<PageSession>();
        QVERIFY2(session->prepare(), qPrintable(session->error()));
        QVERIFY2(session->start(), qPrintable(session->error()));
    }

    void cleanup() { session.reset(); }

    void unansweredCommandsAreShown()
    {
        DevToolsClient& page = session->page();
        QVERIFY(page.waitFor("document.documentElement.dataset.conf", 10000));
        if (page.evaluate("document.documentElement.dataset.conf").toString() == QLatin1String("loaded"))
            QSKIP("the program answers getConf; the settings tests cover it");
        QVERIFY(page.click("#nav [data-view=settings]"));
        QVERIFY(page.evaluate("document.querySelector('#settings-unavailable').textContent").toString()
                    .contains("No answer from the program to getConf"));
        QVERIFY(page.evaluate("[...document.querySelectorAll('.toast.error')].some(t => t.textContent.includes('getConf'))").toBool());
        // The keyboard still works meanwhile.
        QVERIFY(page.waitFor("document.querySelector('#nav [data-view=keyboard]')"));
        QVERIFY(page.click("#nav [data-view=keyboard]"));
        QVERIFY(page.waitFor("document.querySelector('#device-list .device-name')?.textContent === 'ZQA300'"));
    }

private:
    std::unique_ptr<PageSession> session;
};

ZQA_TEST_CLASS(TestPageSettings)
#include "testpagesettings.moc"
