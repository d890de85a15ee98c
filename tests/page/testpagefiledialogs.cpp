// The page's file dialogs as a user meets them: a cancelled dialog leaves no wait behind, and
// a choice made after the page has waited a while is still taken.

#include "keyboardpagetest.h"
#include "zqa_test.h"
#include "x11windows.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

class TestPageFileDialogs : public KeyboardPageTest {
    Q_OBJECT

private slots:
    void cancelledDialogStopsTheWait()
    {
        QVERIFY(page().click("#nav [data-view=modes]"));
        QVERIFY(page().click("#mode-1-import"));
        QVERIFY(page().waitFor("!document.querySelector('#busy').hidden"));
        QVERIFY(session->cancelFileDialog("OpenFileDialog"));
        // The dialog never answers a cancel; the page takes the pointer moving over it again as
        // the sign that the dialog is gone.
        QTRY_COMPARE_WITH_TIMEOUT(x11windows::viewableCount("OpenFileDialog"), 0, 5000);
        const QPoint middle = session->windowGeometry().center();
        QVERIFY(QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(middle.x()),
                                              QString::number(middle.y())}) == 0);
        // A user's pointer keeps moving while they look at the page.
        bool waitShown = true;
        for (int i = 0; i < 50 && waitShown; ++i) {
            const QString step = QString::number(i % 2 ? -5 : 5);
            QProcess::execute("xdotool", {"mousemove_relative", "--", step, step});
            QTest::qWait(100);
            waitShown = !page().evaluate("document.querySelector('#busy').hidden").toBool();
        }
        QVERIFY2(!waitShown, "the wait is still shown");

        // The next dialog works as the first would have.
        const QString exported = session->homePath("Documents/after-cancel");
        QVERIFY(page().click("#mode-1-export"));
        QVERIFY(session->answerFileDialog("SaveFileDialog", exported));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(exported + ".pfd"), 5000);
    }

    // Longer than any request of the page waits for an answer (5 s): the dialog has none.
    void lateChoiceIsTaken()
    {
        QVERIFY(page().click("#nav [data-view=modes]"));
        QVERIFY(page().click("#mode-2-export"));
        QTest::qWait(6000);
        const QString exported = session->homePath("Documents/late");
        QVERIFY(session->answerFileDialog("SaveFileDialog", exported));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(exported + ".pfd"), 5000);
    }
};

ZQA_TEST_CLASS(TestPageFileDialogs)
#include "testpagefiledialogs.moc"
