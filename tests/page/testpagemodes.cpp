// Program-bound modes end to end: a program bound to mode 2 in the page, the program started and
// ended while the window is hidden, and the keyboard switched to mode 2's profile and back.

#include "keyboardpagetest.h"
#include "x11windows.h"
#include "zqa_test.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestPageModes : public KeyboardPageTest {
    Q_OBJECT

private slots:
    void cleanup()
    {
        if (program) {
            program->kill();
            program->waitForFinished(5000);
        }
        program.reset();
        PageTest::cleanup();
    }

    void boundProgramSwitchesModeWhileHidden()
    {
        // A copy of its own, so no other test's copies of the idle program count.
        QTemporaryDir programDir;
        const QString programPath = programDir.filePath("zqa-bound-game");
        QVERIFY(QFile::copy(QStringLiteral(IDLE_PROGRAM_PATH), programPath));
        QVERIFY(QFile::setPermissions(programPath, QFile::ReadOwner | QFile::ExeOwner));

        DevToolsClient& page = this->page();
        QVERIFY(page.click("#nav [data-view=modes]"));
        QVERIFY(page.click("#mode-2-path"));
        QVERIFY(page.insertText(programPath));
        QVERIFY(page.click("#mode-2-bind"));
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains(
            QStringLiteral("<mode index=\"2\" name=\"\" bindingProcess=\"%1\"").arg(programPath).toUtf8()), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(session->simLastNotify(), QStringLiteral("0x0101"), 5000);

        // The monitor reads the bindings when it starts; after a restart the page shows them.
        QVERIFY2(session->restart(), qPrintable(session->error()));
        QVERIFY(page.click("#nav [data-view=modes]"));
        QCOMPARE(page.evaluate("document.querySelector('#mode-2-path').value").toString(), programPath);

        QVERIFY(x11windows::requestClose(session->windowId()));
        QTRY_VERIFY_WITH_TIMEOUT(!session->windowViewable(), 5000);
        program = std::make_unique<QProcess>();
        program->start(programPath, QStringList());
        QVERIFY(program->waitForStarted(5000));

        // Mode 2's profile (static red, Win key lock) reaches the keyboard within a polling cycle.
        QTRY_COMPARE_WITH_TIMEOUT(session->simLastNotify(), QStringLiteral("0x0201"), 10000);
        QCOMPARE(session->simProperty(1, 1), QStringLiteral("0x01"));
        QCOMPARE(session->simProperty(2, 2), QStringLiteral("0x03,0x01"));
        const QString reason = page.evaluate("document.querySelector('#modes-reason').textContent").toString();
        QVERIFY2(reason.contains(QStringLiteral("Mode 2 — bound to %1, running since ").arg(programPath)), qPrintable(reason));
        QVERIFY(page.evaluate("document.querySelector('#mode-pill').textContent").toString().contains("zqa-bound-game"));

        program->kill();
        program->waitForFinished(5000);
        QTRY_COMPARE_WITH_TIMEOUT(session->simLastNotify(), QStringLiteral("0x0101"), 10000);
        QCOMPARE(session->simProperty(2, 2), QStringLiteral("0x03,0x00"));
        QVERIFY(page.evaluate("document.querySelector('#modes-reason').textContent").toString().contains("chosen by you"));
    }

    void exportsAndImportsAProfileThroughFileDialogs()
    {
        DevToolsClient& page = this->page();
        QVERIFY(page.waitFor("document.documentElement.dataset.conf", 10000));
        if (page.evaluate("document.documentElement.dataset.conf").toString() != QLatin1String("loaded"))
            QSKIP("the program does not offer its file dialogs yet");
        const QString exported = session->homePath("Documents/mode1");
        QVERIFY(page.click("#nav [data-view=modes]"));
        QVERIFY(page.click("#mode-1-export"));
        QVERIFY(session->answerFileDialog("Export profile", exported));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(exported + ".pfd"), 5000);
        QFile file(exported + ".pfd");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(4).toHex(), QByteArray("0a0b0c0d"));
        QVERIFY(QByteArray::fromBase64(file.readAll().mid(4)).contains("<lighting effect=\"wave\""));

        // Changed, then the export imported again: the profile and the keyboard are as exported.
        QVERIFY(page.click("#nav [data-view=lighting]"));
        QVERIFY(page.click("#effect-choices [data-value=off]"));
        QTRY_COMPARE_WITH_TIMEOUT(session->simProperty(1, 1), QStringLiteral("0x00"), 5000);
        QVERIFY(page.click("#nav [data-view=modes]"));
        QVERIFY(page.click("#mode-1-import"));
        QVERIFY(session->answerFileDialog("Import profile", exported + ".pfd"));
        QTRY_COMPARE_WITH_TIMEOUT(session->simProperty(1, 1), QStringLiteral("0x03"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains("<lighting effect=\"wave\""), 5000);
    }

private:
    std::unique_ptr<QProcess> program;
};

ZQA_TEST_CLASS(TestPageModes)
#include "testpagemodes.moc"
