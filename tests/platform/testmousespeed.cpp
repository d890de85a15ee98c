// The pointer speed on plain X (no desktop, no settings store on PATH) goes through the X
// server's pointer control: the scale 1 to 20 becomes the acceleration speed/10 and is read back
// from the server; values off the scale change nothing.

#include "zqa_test.h"

#include "platform/mousesettings.h"
#include "scopedvariable.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <X11/Xlib.h>

namespace {

// Acceleration is the X server's pointer acceleration kept as the fraction it reports, a numerator
// over a denominator.
struct Acceleration {
    int numerator = 0;
    int denominator = 0;
    // Fractions are compared by cross multiplication, so 7/10 equals 14/20 and a server that
    // stores the fraction reduced or scaled still matches.
    bool operator==(const Acceleration& other) const
    {
        return numerator * other.denominator == other.numerator * denominator;
    }
};

// Each call opens the display named by DISPLAY, reads the pointer control and closes it again;
// with no display it returns the default 0/0. The threshold is read only because the call requires
// it.
Acceleration serverAcceleration()
{
    Acceleration acceleration;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return acceleration;
    int threshold = 0;
    XGetPointerControl(display, &acceleration.numerator, &acceleration.denominator, &threshold);
    XCloseDisplay(display);
    return acceleration;
}

// QCOMPARE prints failing Acceleration values through this overload, found by argument lookup in
// the same namespace, as for example "7/10"; QtTest releases the qstrdup copy itself.
char* toString(const Acceleration& acceleration)
{
    return qstrdup(QByteArray::number(acceleration.numerator) + '/'
                   + QByteArray::number(acceleration.denominator));
}

} // namespace

class TestMouseSpeed : public QObject {
    Q_OBJECT

    QTemporaryDir noTools;
    // Both overrides live for the whole test case, so every test function runs with the changed
    // environment until cleanupTestCase.
    std::unique_ptr<ScopedVariable> path;
    std::unique_ptr<ScopedVariable> desktop;

private slots:
    void initTestCase()
    {
        // PATH names an empty folder so no settings tool is found, and the desktop is emptied,
        // leaving the X server's pointer control as the only way to set the speed.
        path = std::make_unique<ScopedVariable>("PATH", noTools.path().toLocal8Bit());
        desktop = std::make_unique<ScopedVariable>("XDG_CURRENT_DESKTOP", QByteArray());
    }
    void cleanupTestCase()
    {
        desktop.reset();
        path.reset();
    }

    void speedOnTheScale_data()
    {
        QTest::addColumn<int>("speed");
        QTest::newRow("slowest") << 1;
        QTest::newRow("default") << 10;
        QTest::newRow("fastest") << 20;
    }
    void speedOnTheScale()
    {
        QFETCH(int, speed);
        // Starting from another value makes a call that changed nothing fail the check: for speed
        // 10 the start is 3, for 1 and 20 it is 10.
        QVERIFY(platform::setMouseSpeed(speed == 10 ? 3 : 10)); // start elsewhere
        QVERIFY(platform::setMouseSpeed(speed));
        // The acceleration is speed/10, so speed 20 must read back as 20/10 and speed 1 as 1/10.
        QCOMPARE(serverAcceleration(), (Acceleration{speed, 10}));
    }

    void speedOffTheScaleChangesNothing_data()
    {
        QTest::addColumn<int>("speed");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -1;
        QTest::newRow("above") << 21;
    }
    void speedOffTheScaleChangesNothing()
    {
        QFETCH(int, speed);
        // A known 7/10 is set first, so a rejected speed that still touched the server shows up as
        // a different fraction.
        QVERIFY(platform::setMouseSpeed(7));
        QVERIFY(!platform::setMouseSpeed(speed));
        QCOMPARE(serverAcceleration(), (Acceleration{7, 10}));
    }
};

ZQA_TEST_CLASS(TestMouseSpeed)
#include "testmousespeed.moc"
