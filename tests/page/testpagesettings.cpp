// The settings view against the program's configuration commands: language, close behaviour,
// start at logon and a shortcut land in the configuration file and the autostart folder, the
// about box names the configured version, and where the program does not answer a command the
// page says so instead of waiting silently.

#include "pagetest.h"
#include "zqa_test.h"

#include <QFile>
#include <QtTest>

class TestPageSettings : public PageTest {
    Q_OBJECT

private slots:
    void init()
    {
        PageTest::init();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(page().waitFor("document.documentElement.dataset.conf", 10000));
        confAnswered = page().evaluate("document.documentElement.dataset.conf").toString() == QLatin1String("loaded");
    }

    void unansweredCommandsAreShown()
    {
        if (confAnswered)
            QSKIP("the program answers getConf");
        DevToolsClient& page = this->page();
        QVERIFY(page.click("#nav [data-view=settings]"));
        QVERIFY(page.evaluate("document.querySelector('#settings-unavailable').textContent").toString()
                    .contains("No answer from the program to getConf"));
        QVERIFY(page.evaluate("[...document.querySelectorAll('.toast.error')].some(t => t.textContent.includes('getConf'))").toBool());
        // The keyboard still works meanwhile.
        QVERIFY(page.click("#nav [data-view=keyboard]"));
        QVERIFY(page.waitFor("document.querySelector('#device-list .device-name')?.textContent === 'ZQA300'"));
    }

    void settingsLandInConfigurationAndAutostart()
    {
        if (!confAnswered)
            QSKIP("the program does not answer getConf yet");
        DevToolsClient& page = this->page();
        QVERIFY(page.click("#nav [data-view=settings]"));
        QVERIFY(page.evaluate("document.querySelector('#about-version').textContent").toString().contains("1.0.0"));

        QVERIFY(page.click("label[for=setting-autostart]"));
        const QString entry = session->homePath(".config/autostart/varodin.desktop");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(entry), 5000);
        QFile desktop(entry);
        QVERIFY(desktop.open(QIODevice::ReadOnly));
        const QByteArray text = desktop.readAll();
        QVERIFY2(text.contains(session->appPath("velk").toUtf8()) && text.contains("-autostart"), text.constData());
        QTRY_VERIFY_WITH_TIMEOUT(conf().contains("autoStart=\"true\""), 5000);
        QVERIFY(page.click("label[for=setting-autostart]"));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(entry), 5000);

        // The lists write once the choice is made: an arrow, then Enter.
        QVERIFY(page.focus("#setting-close"));
        QVERIFY(session->pressKeys({"Down", "Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(conf().contains("closeFunc=\"closeapp\""), 5000);

        QVERIFY(page.click("#shortcut-showConf"));
        QVERIFY(session->pressKeys({"ctrl+alt+k"}));
        QTRY_VERIFY_WITH_TIMEOUT(conf().contains("showConf=\"Ctrl+Alt+K\""), 5000);
        QVERIFY(page.waitFor("document.querySelector('#shortcut-showConf').value === 'Ctrl+Alt+K'"));
        QVERIFY(!page.evaluate("!!document.querySelector('#shortcut-showConf-warning')").toBool());

        // The slider starts at what the desktop keeps (the X server's default acceleration is
        // the top of the scale), so the change goes to the slow end.
        QVERIFY(page.waitFor("document.documentElement.dataset.mouse === 'read'"));
        QVERIFY(page.focus("#setting-mouse-speed"));
        QVERIFY(session->pressKeys({"Home"}));
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains("<mouse speed=\"1\""), 5000);

        QVERIFY(page.focus("#setting-language"));
        QVERIFY(session->pressKeys({"Down", "Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(conf().contains("language=\"zh\""), 5000);
        QVERIFY(page.waitFor("document.querySelector('#nav [data-view=keyboard]').textContent === '键盘'"));
        QVERIFY(!session->screenshot("settings-zh-1024x700").isEmpty());

        // The language is the program's setting, so a restarted program's page speaks it at once.
        QVERIFY2(session->restart(), qPrintable(session->error()));
        QVERIFY(session->page().waitFor("document.querySelector('#nav [data-view=settings]').textContent === '设置'", 10000));
    }

    // Only English is part of the page's script; a language whose own script is missing (a
    // damaged installation) leaves the page as it was and says so.
    void missingLanguageTextsAreShown()
    {
        if (!confAnswered)
            QSKIP("the program does not answer getConf yet");
        DevToolsClient& page = this->page();
        QVERIFY(QFile::remove(session->appPath("view/js/lang/zh.js")));
        QVERIFY(page.click("#nav [data-view=settings]"));
        QVERIFY(page.focus("#setting-language"));
        QVERIFY(session->pressKeys({"Down", "Return"})); // the list writes when the choice is committed
        QTRY_VERIFY_WITH_TIMEOUT(conf().contains("language=\"zh\""), 5000);
        QVERIFY(page.waitFor("[...document.querySelectorAll('.toast.error')].some(t => "
                             "t.textContent.includes('简体中文') && t.textContent.includes('could not be read'))"));
        QCOMPARE(page.evaluate("document.querySelector('#nav [data-view=keyboard]').textContent").toString(),
                 QStringLiteral("Keyboard"));
        QCOMPARE(page.evaluate("document.documentElement.lang").toString(), QStringLiteral("en"));
    }

private:
    QByteArray conf() const
    {
        QFile file(session->appPath("Resources/profiles/conf.xml"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool confAnswered = false;
};

ZQA_TEST_CLASS(TestPageSettings)
#include "testpagesettings.moc"
