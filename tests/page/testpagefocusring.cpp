// The focus ring as keyboard and pointer users meet it, driven through the X server: real
// clicks and real Tab presses.

#include "keyboardpagetest.h"
#include "zqa_test.h"

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QtTest>

class TestPageFocusRing : public KeyboardPageTest {
    Q_OBJECT

private slots:
    // The focus ring shows for keyboard use only: after a real click on a control its ring is
    // off, after Tab the next control shows it, after Shift+Tab the clicked one shows it, and a
    // click takes it away again. The ring is read from the computed style of what the user sees
    // (on a picture of the window).
    void focusRingForKeyboardUseOnly_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("clicked");  // where the pointer presses
        QTest::addColumn<QString>("focused");  // what takes the focus then
        QTest::newRow("sidebar button") << "keyboard" << "#nav [data-view=lighting]" << "#nav [data-view=lighting]";
        QTest::newRow("radio") << "lighting" << "#effect-choices [data-value=breathing]" << "#effect-choices [data-value=breathing]";
        QTest::newRow("slider") << "lighting" << "#lighting-brightness" << "#lighting-brightness";
        QTest::newRow("switch") << "performance" << "label[for=toggle-winLock] .switch" << "#toggle-winLock";
        QTest::newRow("button") << "macros" << "#macro-new" << "#macro-new";
    }
    void focusRingForKeyboardUseOnly()
    {
        QFETCH(QString, view);
        QFETCH(QString, clicked);
        QFETCH(QString, focused);
        DevToolsClient& page = this->page();
        QVERIFY(clickOnScreen(QStringLiteral("#nav [data-view=%1]").arg(view)));
        QVERIFY(page.waitFor(QStringLiteral("document.querySelector('%1')").arg(clicked)));
        const QString focusedIs = QStringLiteral("document.activeElement === document.querySelector('%1')").arg(focused);

        QVERIFY(clickOnScreen(clicked));
        QVERIFY2(page.waitFor(focusedIs), qPrintable(page.evaluate("document.activeElement.outerHTML.slice(0, 120)").toString()));
        QVERIFY(!ringShown());
        QVERIFY(session->pressKeys({"Tab"}));
        QVERIFY(page.waitFor(QStringLiteral("!(%1)").arg(focusedIs)));
        QVERIFY2(ringShown(), qPrintable(page.evaluate("document.activeElement.outerHTML.slice(0, 120)").toString()));
        QVERIFY(session->pressKeys({"shift+Tab"}));
        QVERIFY(page.waitFor(focusedIs));
        QVERIFY(ringShown());
        QVERIFY(clickOnScreen(clicked));
        QVERIFY(page.waitFor(focusedIs));
        QVERIFY(!ringShown());
    }

private:
    // Whether a ring shows: the engine's outline on the focused control, or the page's ring
    // colour on the screen around what shows it (the switch beside a switch's hidden box), read
    // from a picture of the window.
    bool ringShown()
    {
        const QJsonObject box = page().evaluate(
            "(() => { const e = document.activeElement; const shown = e.matches('.toggle input') ? e.nextElementSibling : e;"
            " const r = shown.getBoundingClientRect(); return { x: r.left, y: r.top, w: r.width, h: r.height,"
            " outline: getComputedStyle(e).outlineStyle !== 'none' }; })()").toObject();
        // The engine's own ring, in its own colour.
        if (box.value("outline").toBool())
            return true;
        const QImage picture(session->screenshot(QStringLiteral("focus-ring-%1").arg(++pictures)));
        if (box.isEmpty() || picture.isNull())
            return false;
        const QRect around = QRect(int(box.value("x").toDouble()), int(box.value("y").toDouble()),
                                   int(box.value("w").toDouble()), int(box.value("h").toDouble()))
                                 .adjusted(-6, -6, 6, 6)
                                 .intersected(picture.rect());
        int ring = 0;
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                ring += qAbs(c.red() - 0xf5) < 30 && qAbs(c.green() - 0xc5) < 30 && qAbs(c.blue() - 0x42) < 40;
            }
        return ring >= 8;
    }

    int pictures = 0;
};

ZQA_TEST_CLASS(TestPageFocusRing)
#include "testpagefocusring.moc"
