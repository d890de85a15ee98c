// The maximise and restore commands the main window carries out on the raw request text, the
// document write-outs, and what profile edits cost in settings programs.

#include "recordingcallback.h"
#include "scopedvariable.h"
#include "zqa_test.h"

#include "browser/clienthandler.h"
#include "browser/windowtesthandler.h"
#include "cef/cef_app.h"
#include "shell/pagecommands.h"
#include "shell/velk.h"

#include <QApplication>
#include <QScreen>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Stand-ins for the desktop's settings programs, first on PATH: each start adds a line to a
// file, and every read finds the time the program applies already held.
class SettingsProgramStubs {
public:
    SettingsProgramStubs() : path_("PATH", dir_.path().toLocal8Bit() + ':' + qgetenv("PATH"))
    {
        for (const char* name : {"gsettings", "kreadconfig5", "kwriteconfig5", "xfconf-query"}) {
            QFile stub(dir_.filePath(QLatin1String(name)));
            if (!stub.open(QIODevice::WriteOnly))
                return;
            stub.write("#!/bin/sh\necho \"$0 $*\" >> '" + startsFile().toLocal8Bit()
                       + "'\necho 970\n");
            stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    int starts() const
    {
        QFile file(startsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    }
    void forgetStarts() const { QFile::remove(startsFile()); }

private:
    QString startsFile() const { return dir_.filePath(QStringLiteral("starts")); }

    QTemporaryDir dir_;
    ScopedVariable path_;
};

} // namespace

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
        const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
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

    // Changed documents reach the disk when the page's minimise command (through the client
    // handler's query handler) minimises the window and when the window quits, not before.
    void minimiseAndQuitWriteDocuments()
    {
        const QString name = QStringLiteral("zqa-window-test-%1.xml").arg(QCoreApplication::applicationPid());
        const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
        writeFile(path, "<root><item/></root>");
        CefEnsureContextInitialized();
        CefRefPtr<ClientHandler> handler = new ClientHandler;
        ClientHandler::setInstance(handler);
        {
            velk window;
            PageCommands commands(window);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            handler->SetMainHwnd(window.winId());
            CefRefPtr<RecordingCallback> callback = new RecordingCallback;
            const QString edit = QStringLiteral(
                R"({"funcname":"modifyAddProfile","filePath":"%1","xpath":"/root/item","attribute":"a","attributeValue":"%2"})");

            window.onJsMessage(edit.arg(name, "1"), callback.get());
            QCOMPARE(callback->answers(), 1);
            QVERIFY(!readFile(path).contains("a=\"1\""));
            window_test::Handler queries(handler.get());
            QVERIFY(queries.OnQuery(nullptr, nullptr, 1, QStringLiteral("{\"funcname\":\"minisizeWindow\"}"),
                                    false, callback.get()));
            QVERIFY(readFile(path).contains("a=\"1\""));
            QTRY_VERIFY(window.isMinimized());

            window.onJsMessage(edit.arg(name, "2"), callback.get());
            window.quitApp();
            QVERIFY(readFile(path).contains("a=\"2\""));
            QVERIFY(!window.isVisible());
        }
        QTRY_COMPARE_WITH_TIMEOUT(ClientHandler::liveBrowserCount(), 0, 10000);
        ClientHandler::setInstance(nullptr);
        QFile::remove(path);
    }

    // Every profile edit asks for the same double-click time. Once it is applied, further edits
    // start no settings program, and none of them waits for one.
    void unchangedDoubleClickTimeStartsNoProgram()
    {
        SettingsProgramStubs stubs;
        const QString name = QStringLiteral("zqa-click-test-%1.xml").arg(QCoreApplication::applicationPid());
        const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
        writeFile(path, "<root><item a=\"0\"/></root>");
        velk window;
        PageCommands commands(window);
        CefRefPtr<RecordingCallback> callback = new RecordingCallback;
        const QString edit = QStringLiteral(
            R"({"funcname":"modifyProfile","filePath":"%1","xpath":"/root/item","attribute":"a","attributeValue":"%2"})");

        window.onJsMessage(edit.arg(name).arg(0), callback.get());
        window.doubleClickTime().waitForWrites();
        QVERIFY2(stubs.starts() > 0, "the first edit applies the time through the stores");
        stubs.forgetStarts();

        for (int i = 1; i <= 100; ++i)
            window.onJsMessage(edit.arg(name).arg(i), callback.get());
        window.doubleClickTime().waitForWrites();
        QCOMPARE(callback->successes.size(), 101);
        QCOMPARE(stubs.starts(), 0);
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
