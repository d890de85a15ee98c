// The page's file dialogs as a user meets them: a cancelled dialog leaves no wait behind, and
// a choice made after the page has waited a while is still taken; the export dialog is dark on
// the screen and suggests a file name that names the mode.

#include "keyboardpagetest.h"
#include "zqa_test.h"
#include "x11windows.h"

#include <QFile>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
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
        QVERIFY(session->cancelFileDialog("Import profile"));
        // The dialog never answers a cancel; the page takes the pointer moving over it again as
        // the sign that the dialog is gone.
        QTRY_COMPARE_WITH_TIMEOUT(x11windows::viewableCount("Import profile"), 0, 5000);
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
        QVERIFY(session->answerFileDialog("Export profile", exported));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(exported + ".pfd"), 5000);
    }

    // Longer than any request of the page waits for an answer (5 s): the dialog has none.
    void lateChoiceIsTaken()
    {
        QVERIFY(page().click("#nav [data-view=modes]"));
        QVERIFY(page().click("#mode-2-export"));
        QTest::qWait(6000);
        const QString exported = session->homePath("Documents/late");
        QVERIFY(session->answerFileDialog("Export profile", exported));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(exported + ".pfd"), 5000);
    }
    void exportDialogIsDarkAndSuggestsAName()
    {
        QVERIFY(page().click("#nav [data-view=modes]"));
        QVERIFY(page().click("#mode-1-export"));
        QRect geometry;
        for (int i = 0; i < 100 && geometry.isEmpty(); ++i) {
            QTest::qWait(100);
            for (const x11windows::TopLevel& window : x11windows::withTitle("Export profile"))
                if (window.viewable)
                    geometry = window.geometry;
        }
        QVERIFY(!geometry.isEmpty());
        QTest::qWait(500); // painted
        // The picture on the screen, as the user sees it.
        const QImage picture = QGuiApplication::primaryScreen()
                                   ->grabWindow(0, geometry.x(), geometry.y(), geometry.width(), geometry.height())
                                   .toImage();
        QVERIFY(!picture.isNull());
        picture.save(PageSession::outputFolder() + "/export-dialog.png");
        double lightness = 0;
        int samples = 0;
        for (int y = 0; y < picture.height(); y += 4)
            for (int x = 0; x < picture.width(); x += 4, ++samples)
                lightness += QColor(picture.pixel(x, y)).lightnessF();
        QVERIFY2(samples && lightness / samples < 0.3, qPrintable(QString::number(lightness / samples)));
        // Accepted as suggested: the mode's file in the documents folder.
        const QString window = QString::number(x11windows::withTitle("Export profile").value(0).id);
        QVERIFY(QProcess::execute("xdotool", {"windowfocus", "--sync", window}) == 0);
        QVERIFY(QProcess::execute("xdotool", {"key", "Return"}) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(session->homePath("Documents/ZQA300 Mode 1.pfd")), 5000);
    }
};

ZQA_TEST_CLASS(TestPageFileDialogs)
#include "testpagefiledialogs.moc"
