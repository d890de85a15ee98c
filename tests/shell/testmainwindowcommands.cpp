// The maximise and restore commands the main window carries out on the raw request text.

#include "recordingcallback.h"
#include "zqa_test.h"

#include "browser/windowcommands.h"
#include "shell/velk.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QFile>
#include <QtTest>

class TestMainWindowCommands : public QObject {
    Q_OBJECT

private:
    static void writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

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

    // Changed documents reach the disk when the page minimises the window and when the window
    // quits, not before.
    void minimiseAndQuitWriteDocuments()
    {
        const QString name = QStringLiteral("zqa-window-test-%1.xml").arg(QCoreApplication::applicationPid());
        const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
        writeFile(path, "<root><item/></root>");
        velk window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CefRefPtr<RecordingCallback> callback = new RecordingCallback;
        const QString edit = QStringLiteral(
            R"({"funcname":"modifyAddProfile","filePath":"%1","xpath":"/root/item","attribute":"a","attributeValue":"%2"})");

        window.onJsMessage(edit.arg(name, "1"), callback.get());
        QCOMPARE(callback->answers(), 1);
        QVERIFY(!readFile(path).contains("a=\"1\""));
        windowcommands::toggleMinimized(window.winId());
        QVERIFY(readFile(path).contains("a=\"1\""));
        QTRY_VERIFY(window.isMinimized());

        window.onJsMessage(edit.arg(name, "2"), callback.get());
        window.quitApp();
        QVERIFY(readFile(path).contains("a=\"2\""));
        QVERIFY(!window.isVisible());
        QFile::remove(path);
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
