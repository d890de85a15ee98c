// Resizing the frameless main window by its edges and corners: which edges a point grabs, how a
// drag changes the window's rectangle, and a drag of the real window's corner on the display.

#include "zqa_test.h"

#include "browser/velkwebview.h"
#include "shell/velk.h"
#include "shell/windowedges.h"

#include <QProcess>
#include <QtTest>

class TestWindowEdges : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a point in window coordinates and the Qt::Edges bits it should grab, stored
    // as an int.
    void edgesAt_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("edges");
        const int left = Qt::LeftEdge, right = Qt::RightEdge, top = Qt::TopEdge, bottom = Qt::BottomEdge;
        // A window of 800 × 600 with a band of 4.
        QTest::newRow("inside") << QPoint(400, 300) << 0;
        // x of 4 is the first column past the band, so the left band covers x 0 to 3; by the same
        // rule the right band starts at 796 and the bottom one at 596.
        QTest::newRow("just inside the band") << QPoint(4, 300) << 0;
        QTest::newRow("left") << QPoint(0, 300) << left;
        QTest::newRow("right") << QPoint(799, 300) << right;
        QTest::newRow("top") << QPoint(400, 3) << top;
        QTest::newRow("bottom") << QPoint(400, 596) << bottom;
        QTest::newRow("top left") << QPoint(0, 0) << (top | left);
        QTest::newRow("bottom right") << QPoint(799, 599) << (bottom | right);
        // A corner grabs both edges further along each side than the band is deep: here 10 pixels
        // from the right, while still inside the bottom band.
        QTest::newRow("corner reach along the bottom") << QPoint(790, 598) << (bottom | right);
        QTest::newRow("corner reach along the left") << QPoint(1, 8) << (top | left);
        // x of 800 is one past the last column, so a point outside the window grabs nothing.
        QTest::newRow("outside") << QPoint(800, 300) << 0;
    }
    void edgesAt()
    {
        QFETCH(QPoint, point);
        QFETCH(int, edges);
        // Size and band are passed in, so these rows need no window.
        QCOMPARE(int(WindowEdges::edgesAt(point, QSize(800, 600), 4)), edges);
    }

    // Each row drags the given edges by delta. Only the axis an edge moves along is used, so the y
    // of 9 in the first row changes nothing.
    void resized_data()
    {
        QTest::addColumn<int>("edges");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QRect>("result");
        // From 100,100 800 × 600, never below 640 × 480.
        QTest::newRow("right wider") << int(Qt::RightEdge) << QPoint(50, 9) << QRect(100, 100, 850, 600);
        QTest::newRow("bottom right") << int(Qt::BottomEdge | Qt::RightEdge) << QPoint(30, 40) << QRect(100, 100, 830, 640);
        QTest::newRow("left wider") << int(Qt::LeftEdge) << QPoint(-20, 0) << QRect(80, 100, 820, 600);
        QTest::newRow("top lower") << int(Qt::TopEdge) << QPoint(0, 70) << QRect(100, 170, 800, 530);
        // The width of 800 − 500 = 300 falls below 640, so it is held at 640.
        QTest::newRow("right below the minimum") << int(Qt::RightEdge) << QPoint(-500, 0) << QRect(100, 100, 640, 600);
        // A clamped left edge keeps the right edge at 900, so x becomes 900 − 640 = 260. In the
        // same way, a clamped top keeps the bottom at 700, so y becomes 700 − 480 = 220.
        QTest::newRow("left below the minimum keeps the right edge") << int(Qt::LeftEdge) << QPoint(500, 0)
                                                                      << QRect(260, 100, 640, 600);
        QTest::newRow("top below the minimum keeps the bottom") << int(Qt::TopEdge) << QPoint(0, 400)
                                                                 << QRect(100, 220, 800, 480);
    }
    void resized()
    {
        QFETCH(int, edges);
        QFETCH(QPoint, delta);
        QFETCH(QRect, result);
        QCOMPARE(WindowEdges::resized(QRect(100, 100, 800, 600), Qt::Edges(edges), delta, QSize(640, 480)), result);
    }

    // A drag of the bottom right corner on the display, as a user does it with the mouse.
    void dragOfTheCornerResizesTheWindow()
    {
        velk window;
        window.move(40, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect before = window.geometry();
        // bottomRight() is the last pixel inside the rectangle, so one more step in puts the press
        // just inside the bottom right corner.
        const QPoint corner = before.bottomRight() - QPoint(1, 1);
        QProcess drag;
        // --sync waits until the pointer has arrived. The pauses make the press, the two moves and
        // the release reach the window as separate events, ending 120 × 90 from the start.
        drag.start("xdotool", {"mousemove", "--sync", QString::number(corner.x()), QString::number(corner.y()),
                               "sleep", "0.2", "mousedown", "1", "sleep", "0.2",
                               "mousemove", QString::number(corner.x() + 60), QString::number(corner.y() + 40),
                               "sleep", "0.2", "mousemove", QString::number(corner.x() + 120), QString::number(corner.y() + 90),
                               "sleep", "0.2", "mouseup", "1"});
        QVERIFY(drag.waitForStarted());
        // The release has been sent once xdotool has exited, and only then is the geometry
        // checked.
        QTRY_VERIFY_WITH_TIMEOUT(drag.state() == QProcess::NotRunning, 10000);
        // The top left stays put and the size grows by the whole drag.
        QTRY_COMPARE(window.geometry(), QRect(before.topLeft(), before.size() + QSize(120, 90)));
        // The page keeps the window's size less the band on each side.
        QCOMPARE(window.webView()->geometry(),
                 QRect(QPoint(0, 0), window.size()).adjusted(WindowEdges::kBandWidth, WindowEdges::kBandWidth,
                                                             -WindowEdges::kBandWidth, -WindowEdges::kBandWidth));
    }
};

ZQA_TEST_CLASS(TestWindowEdges)
#include "testwindowedges.moc"
