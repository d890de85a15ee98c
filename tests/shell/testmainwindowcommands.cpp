// The maximise and restore commands the main window carries out on the raw request text.

#include "recordingcallback.h"
#include "zqa_test.h"

#include "shell/velk.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QtTest>

class TestMainWindowCommands : public QObject {
    Q_OBJECT

private slots:
    void maximiseAndRestore()
    {
        velk window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect before = window.geometry();
        const QRect workArea = QApplication::desktop()->availableGeometry(-1);
        CefRefPtr<RecordingCallback> callback = new RecordingCallback;

        window.onJsMessage(QStringLiteral("{\"funcname\": \"maxsizeWindow\"}"), callback.get());
        QCOMPARE(window.geometry(), before);

        window.onJsMessage(QStringLiteral("{\"funcname\":\"maxsizeWindow\"}"), callback.get());
        QTRY_COMPARE(window.geometry(), workArea);
        QCOMPARE(window.savedGeometry(), before);

        // A second maximise remembers the maximised rectangle.
        window.onJsMessage(QStringLiteral("{\"funcname\":\"maxsizeWindow\"}"), callback.get());
        QCOMPARE(window.savedGeometry(), workArea);
        window.onJsMessage(QStringLiteral("{\"funcname\":\"restoreWindow\"}"), callback.get());
        QTRY_COMPARE(window.geometry(), workArea);
        QCOMPARE(callback->answers(), 0);
    }

    // Restore before any maximise applies the empty rectangle; the minimum size still holds.
    void restoreBeforeMaximise()
    {
        velk window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CefRefPtr<RecordingCallback> callback = new RecordingCallback;
        window.onJsMessage(QStringLiteral("{\"funcname\":\"restoreWindow\"}"), callback.get());
        QTRY_COMPARE(window.size(), window.minimumSize());
        QCOMPARE(window.minimumSize(), QSize(800, 600));
        QCOMPARE(callback->answers(), 0);
    }
};

ZQA_TEST_CLASS(TestMainWindowCommands)
#include "testmainwindowcommands.moc"
