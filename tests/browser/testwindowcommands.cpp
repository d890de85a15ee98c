// The page's move and minimise commands on a real top-level window.

#include "zqa_test.h"

#include "browser/windowcommands.h"

#include <QWidget>
#include <QtTest>

// Registered so std::optional<QVector<int>> can be a QTest data column and be compared.
Q_DECLARE_METATYPE(std::optional<QVector<int>>)

class TestWindowCommands : public QObject {
    Q_OBJECT

private slots:
    // A request parses only with exactly four integers, separated by a colon or blanks and commas.
    // Three, five, an empty field, letters or no separator give no value. Text after the fourth
    // number is ignored, so "1,2,3,4;x" gives 1,2,3,4.
    void parseMove_data()
    {
        using Values = std::optional<QVector<int>>;
        QTest::addColumn<QString>("request");
        QTest::addColumn<Values>("values");
        QTest::newRow("colon and commas") << "moveWindow:10,20,800,600" << Values({10, 20, 800, 600});
        QTest::newRow("blanks") << "moveWindow 10, 20, 800, 600" << Values({10, 20, 800, 600});
        QTest::newRow("negative") << "moveWindow:-5,-7,640,480" << Values({-5, -7, 640, 480});
        QTest::newRow("three") << "moveWindow:10,20,800" << Values();
        QTest::newRow("five") << "moveWindow:10,20,800,600,1" << Values();
        QTest::newRow("two commas") << "moveWindow:10,,20,800,600" << Values();
        QTest::newRow("letters") << "moveWindow:a,b,c,d" << Values();
        QTest::newRow("no separator") << "moveWindow" << Values();
        QTest::newRow("trailing text") << "moveWindow:1,2,3,4;x" << Values({1, 2, 3, 4});
    }
    void parseMove()
    {
        QFETCH(QString, request);
        QFETCH(std::optional<QVector<int>>, values);
        QCOMPARE(windowcommands::parseMove(request), values);
    }

    void moveByOffsets()
    {
        QWidget window;
        window.setGeometry(100, 100, 400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The first two values are offsets from the current frame position and the last two are
        // the size. From 100,100, moving by 10,20 puts the frame at 110,120 with 800x600.
        windowcommands::move(window.winId(), {10, 20, 800, 600});
        QTRY_COMPARE(window.frameGeometry(), QRect(110, 120, 800, 600));
    }

    // A maximised window is restored at its corner with the requested size; offsets unused.
    void moveWhileMaximised()
    {
        QWidget window;
        window.setGeometry(50, 60, 400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setWindowState(Qt::WindowMaximized);
        QTRY_VERIFY(window.isMaximized());
        // The corner is taken while maximised. After the move the window is restored, its frame
        // starts there at 640x480, and the 10,20 offsets are not applied.
        const QPoint corner = window.frameGeometry().topLeft();
        windowcommands::move(window.winId(), {10, 20, 640, 480});
        QTRY_VERIFY(!window.isMaximized());
        QTRY_COMPARE(window.frameGeometry(), QRect(corner, QSize(640, 480)));
    }

    // Minimise writes the documents out first, then toggles between minimised and shown.
    void minimiseToggles()
    {
        QWidget window;
        window.setGeometry(0, 0, 300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QList<bool> minimisedAtWriteOut;
        // Records whether the window was minimised when the documents were written out. The first
        // toggle writes before minimising (false), and the second writes while still minimised,
        // before showing (true).
        const auto writeOut = [&] { minimisedAtWriteOut.append(window.isMinimized()); };
        windowcommands::toggleMinimized(window.winId(), writeOut);
        QTRY_VERIFY(window.isMinimized());
        windowcommands::toggleMinimized(window.winId(), writeOut);
        QTRY_VERIFY(!window.isMinimized());
        QCOMPARE(minimisedAtWriteOut, (QList<bool>{false, true}));
        // The second toggle brings the window back shown, not hidden.
        QVERIFY(window.isVisible());
    }

    // Before the main window handle is set the commands find no window: none moves or
    // minimises, not even the active one, and the documents are still written out.
    void noWindowMovesNothing()
    {
        QWidget window;
        window.setGeometry(100, 100, 300, 200);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QRect before = window.frameGeometry();
        int writeOuts = 0;
        // Handle 0 names no window, so neither the active window's geometry nor its state may
        // change. The write-out callback still runs exactly once.
        windowcommands::move(0, {10, 20, 640, 480});
        windowcommands::toggleMinimized(0, [&] { ++writeOuts; });
        QTest::qWait(300);
        QCOMPARE(writeOuts, 1);
        QCOMPARE(window.frameGeometry(), before);
        QVERIFY(!window.isMinimized());
    }
};

ZQA_TEST_CLASS(TestWindowCommands)
#include "testwindowcommands.moc"
