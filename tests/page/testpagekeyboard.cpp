// The page as a user meets it with the simulated keyboard: the keyboard list, lighting,
// performance and key settings written to the keyboard and kept in the profile document, a
// keyboard plugged in later getting the profile, settings that survive a restart, the
// keyboard's own reports, the window's size commands and screenshots of the main views.

#include "keyboardpagetest.h"
#include "zqa_test.h"

#include <QtTest>

// Each private slot is one test case that drives the page through page() and the simulated
// keyboard through session; screenshots are named after the view and the window size.
class TestPageKeyboard : public KeyboardPageTest {
    Q_OBJECT

private slots:
    void keyboardSettingsLandOnKeyboardAndDisk()
    {
        DevToolsClient& page = this->page();
        // The device list must show the simulated keyboard's name before anything is clicked; on a
        // timeout the client's last error is printed.
        QVERIFY2(page.waitFor("document.querySelector('#device-list .device-name')?.textContent === 'ZQA300'"),
                 qPrintable(page.lastError()));
        // The version string and the serial number are both read from the same description list.
        QVERIFY(text("#device-list dl").contains("1.0.0"));
        QVERIFY(text("#device-list dl").contains("SN00000001"));
        // The keyboard found at start has the user's mode written: profile 1, then notified.
        QTRY_COMPARE_WITH_TIMEOUT(session->simProperty(1, 8), QStringLiteral("0x03,0x50,0x03,0xd2,0x30,0x2c,0x00,0x00"), 5000);
        // The notify value's first byte follows the mode in use: 0x0101 here, 0x0301 once mode 3
        // is picked and 0x0201 after the mode key asks for mode 2.
        QTRY_COMPARE_WITH_TIMEOUT(session->simLastNotify(), QStringLiteral("0x0101"), 5000);
        // A non-empty result means an image was captured; nothing else about the image is checked.
        QVERIFY(!session->screenshot("keyboard-1024x700").isEmpty());

        QVERIFY(page.click("#nav [data-view=lighting]"));
        QVERIFY(page.click("#effect-choices [data-value=breathing]"));
        // Clicking gives the brightness slider focus, so the key presses below move it.
        QVERIFY(page.click("#lighting-brightness"));
        // End sends the slider to its top and each Left steps it down one, which lands on the 95
        // that both the property read and the saved document expect.
        QVERIFY(session->pressKeys({"End", "Left", "Left", "Left", "Left", "Left"}));
        QVERIFY(page.click("button.swatch[data-color='#3ddc84']"));
        // After the leading byte, 0x5f is brightness 95, 0x03 is speed 3 and 0x3d,0xdc,0x84 is the
        // chosen colour #3ddc84, the same values the lighting element on disk holds.
        QTRY_COMPARE_WITH_TIMEOUT(session->simProperty(1, 8), QStringLiteral("0x02,0x5f,0x03,0x3d,0xdc,0x84,0x00,0x00"), 5000);
        QVERIFY(!session->screenshot("lighting-1024x700").isEmpty());

        QVERIFY(page.click("#nav [data-view=performance]"));
        QVERIFY(page.click("#polling-choices [data-value='500']"));
        QVERIFY(page.click("label[for=toggle-winLock]"));
        // The polling rate and the winLock toggle are checked together in one four-byte property
        // read, taken after the second click.
        QTRY_COMPARE_WITH_TIMEOUT(session->simProperty(2, 4), QStringLiteral("0x02,0x01,0x00,0x00"), 5000);

        QVERIFY(page.click("#nav [data-view=keys]"));
        QVERIFY(page.click("[data-key='58:0']")); // Caps Lock
        QVERIFY(page.focus("#key-action"));
        // default -> another key -> macro -> disabled, taken with Enter
        QVERIFY(session->pressKeys({"Down", "Down", "Down", "Return"}));
        // 0x3a is key code 58, the code in data-key, and the 0x00 after it matches ext="false" in
        // the saved key element.
        QTRY_VERIFY_WITH_TIMEOUT(session->simProperty(3, 8).startsWith("0x3a,0x00,0x03,0x00,0x00"), 5000);
        QVERIFY(page.waitFor("document.querySelector('#remap-list')?.textContent.includes('Caps')"));
        QVERIFY(!session->screenshot("keys-1024x700").isEmpty());

        // The test polls until the lighting line is on disk, then checks the performance and key
        // elements in a single read of the document.
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains(
            "<lighting effect=\"breathing\" brightness=\"95\" speed=\"3\" color=\"#3ddc84\" />"), 5000);
        const QByteArray document = session->documentOnDisk();
        QVERIFY(document.contains("<performance pollingRate=\"500\" winLock=\"true\""));
        QVERIFY(document.contains("<key code=\"58\" ext=\"false\" action=\"disabled\" />"));
    }

    void pluggedKeyboardGetsProfileAndSettingsSurviveRestart()
    {
        DevToolsClient& page = this->page();
        // Waiting for the start-up mode notification keeps the unplug from racing the first write
        // to the keyboard.
        QTRY_COMPARE_WITH_TIMEOUT(session->simLastNotify(), QStringLiteral("0x0101"), 5000);

        session->devsim({"unplug", PageSession::kKeyboard});
        QVERIFY2(page.waitFor("document.querySelector('#no-devices')", 5000), qPrintable(page.lastError()));
        // A change made while no keyboard is there goes into the profile only...
        QVERIFY(page.click("#nav [data-view=lighting]"));
        QVERIFY(page.click("#effect-choices [data-value=spectrum]"));
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains("effect=\"spectrum\""), 5000);
        // 0x03 is still the effect byte from before the unplug, so nothing reached the keyboard
        // while it was absent; with spectrum it becomes 0x05 below.
        QCOMPARE(session->simProperty(1, 1), QStringLiteral("0x03"));
        // ...and reaches the keyboard when it is plugged in, read back by the page.
        session->devsim({"plug", PageSession::kKeyboard});
        QTRY_COMPARE_WITH_TIMEOUT(session->simProperty(1, 1), QStringLiteral("0x05"), 5000);
        // The sync state reads ok once the page has read the plugged keyboard's settings back.
        QVERIFY(page.waitFor("document.querySelector('#sync-state').dataset.state === 'ok'"));

        // The user's mode is kept too.
        QVERIFY(page.click("#mode-switch [data-mode='3']"));
        QTRY_COMPARE_WITH_TIMEOUT(session->simLastNotify(), QStringLiteral("0x0301"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains("<mode index=\"3\" name=\"\" bindingProcess=\"\" default=\"true\" />"), 5000);
        // Mode 3's lighting bytes differ from mode 1's at start-up, which shows the mode change
        // rewrote the keyboard.
        QCOMPARE(session->simProperty(1, 8), QStringLiteral("0x02,0x50,0x03,0x3a,0x7b,0xd5,0x00,0x00"));

        QVERIFY2(session->restart(), qPrintable(session->error()));
        // After the restart the mode switch must still mark mode 3, the mode kept in the saved
        // profile.
        QVERIFY(page.waitFor("document.querySelector(\"#mode-switch [data-mode='3']\")?.getAttribute('aria-checked') === 'true'"));
        QVERIFY(page.click("#mode-switch [data-mode='1']"));
        QVERIFY(page.click("#nav [data-view=lighting]"));
        QVERIFY(page.waitFor("document.querySelector('#effect-choices [data-value=spectrum]')?.getAttribute('aria-checked') === 'true'"));
        // Going back to mode 1 brings back the spectrum effect chosen while the keyboard was
        // unplugged.
        QTRY_COMPARE_WITH_TIMEOUT(session->simProperty(1, 1), QStringLiteral("0x05"), 5000);
    }

    void keyboardReportsChangeTheProfile()
    {
        DevToolsClient& page = this->page();
        // The report's last byte, 0x32, is 50: the page shows it as 50 %, and the brightness
        // slider takes the same value.
        session->devsim({"keydata", PageSession::kKeyboard, "0232"});
        QVERIFY2(page.waitFor("document.querySelector('#reports')?.textContent.includes('50\\u00a0%')", 5000),
                 qPrintable(page.lastError()));
        QVERIFY(page.click("#nav [data-view=lighting]"));
        QCOMPARE(page.evaluate("document.querySelector('#lighting-brightness').value").toString(), QStringLiteral("50"));
        // The reported value goes back to the keyboard as its brightness, 0x32 again.
        QTRY_COMPARE_WITH_TIMEOUT(session->simProperty(1, 2), QStringLiteral("0x03,0x32"), 5000);
        session->devsim({"keydata", PageSession::kKeyboard, "0102"}); // mode key: mode 2
        QTRY_COMPARE_WITH_TIMEOUT(session->simLastNotify(), QStringLiteral("0x0201"), 5000);
    }

    void windowSizeCommandsAndScreenshots()
    {
        DevToolsClient& page = this->page();
        // The window starts at the size the 1024x700 screenshots are named after.
        QCOMPARE(session->windowGeometry().size(), QSize(1024, 700));
        QVERIFY(page.click("#nav [data-view=modes]"));
        QVERIFY(!session->screenshot("modes-1024x700").isEmpty());
        QVERIFY(page.click("#nav [data-view=settings]"));
        QVERIFY(!session->screenshot("settings-1024x700").isEmpty());

        QVERIFY(page.click("#btn-maximise"));
        QTRY_COMPARE_WITH_TIMEOUT(session->windowGeometry().size(), QSize(1600, 1200), 5000);
        QVERIFY(page.click("#nav [data-view=keys]"));
        // A key is selected first so that the maximised keys screenshot shows a chosen key.
        QVERIFY(page.click("[data-key='30:0']"));
        QVERIFY(!session->screenshot("keys-maximised").isEmpty());
        QVERIFY(page.click("#nav [data-view=keyboard]"));
        QVERIFY(!session->screenshot("keyboard-maximised").isEmpty());
        // A double click on the title bar restores the earlier size.
        QVERIFY(page.clickAt(QPointF(300, 20), 1));
        QVERIFY(page.clickAt(QPointF(300, 20), 2));
        QTRY_COMPARE_WITH_TIMEOUT(session->windowGeometry().size(), QSize(1024, 700), 5000);

        // Dragging the title bar moves the window.
        const QPoint before = session->windowGeometry().topLeft();
        // Press, move and release are sent as raw mouse events so that the button stays down
        // during the move; only the reply to the press is checked.
        QVERIFY(page.call("Input.dispatchMouseEvent", {{"type", "mousePressed"}, {"x", 300}, {"y", 20}, {"button", "left"}, {"buttons", 1}, {"clickCount", 1}}).isEmpty());
        page.call("Input.dispatchMouseEvent", {{"type", "mouseMoved"}, {"x", 340}, {"y", 50}, {"button", "left"}, {"buttons", 1}});
        page.call("Input.dispatchMouseEvent", {{"type", "mouseReleased"}, {"x", 340}, {"y", 50}, {"button", "left"}, {"buttons", 0}, {"clickCount", 1}});
        // The expected offset equals the pointer's travel from (300, 20) to (340, 50).
        QTRY_COMPARE_WITH_TIMEOUT(session->windowGeometry().topLeft(), before + QPoint(40, 30), 5000);
    }
};

ZQA_TEST_CLASS(TestPageKeyboard)
#include "testpagekeyboard.moc"
