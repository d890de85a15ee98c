// The frameless window moved by the page's title bar: the page keeps the window's size, also
// now that a resize band lies between the window's border and the page.

#include "pagetest.h"
#include "zqa_test.h"

#include <QProcess>
#include <QtTest>

class TestPageWindow : public PageTest {
    Q_OBJECT

private slots:
    void draggingTheTitleBarMovesTheWindowAsItIs()
    {
        const QRect before = session->windowGeometry();
        QVERIFY(before.isValid());
        // The size the page sends with every move is the window's own, band included.
        QCOMPARE(page().evaluate("window.outerWidth").toInt(), before.width());
        QCOMPARE(page().evaluate("window.outerHeight").toInt(), before.height());
        // A point of the title bar away from its buttons and texts.
        const QPoint grab = before.topLeft() + QPoint(before.width() / 2, 20);
        QProcess drag;
        drag.start("xdotool", {"mousemove", "--sync", QString::number(grab.x()), QString::number(grab.y()),
                               "sleep", "0.2", "mousedown", "1", "sleep", "0.2",
                               "mousemove", QString::number(grab.x() + 30), QString::number(grab.y() + 20),
                               "sleep", "0.2", "mousemove", QString::number(grab.x() + 60), QString::number(grab.y() + 40),
                               "sleep", "0.3", "mouseup", "1"});
        QVERIFY(drag.waitForStarted());
        QVERIFY(drag.waitForFinished(10000));
        QTRY_COMPARE_WITH_TIMEOUT(session->windowGeometry().topLeft(), before.topLeft() + QPoint(60, 40), 5000);
        QCOMPARE(session->windowGeometry().size(), before.size());
    }
};

ZQA_TEST_CLASS(TestPageWindow)
#include "testpagewindow.moc"
