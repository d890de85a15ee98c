// The profile document's history as a user meets it on the Modes & profiles view: Restore
// first says what it takes back and asks; once done, its message offers Undo, which puts the
// document back byte for byte; the list follows versions native code keeps while it is shown;
// an entry from another day shows its date; and a setting changed in one movement is one
// version.

#include "pagetest.h"
#include "zqa_test.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

const char* const kVersionFolder = "view/xml/history/configuration.xml";
// A version kept long ago: its name carries its time (UTC).
const char* const kOldVersion = "20240301-101500-000.xml";

// Mode 1 with a macro "GG"; `bound` adds a program bound to mode 2 and F6 playing the macro.
QByteArray document(bool bound)
{
    return QByteArray(
        "<?xml version=\"1.0\"?>\n<conf version=\"1\">\n\t<modeSetting>\n\t\t<modes>\n"
        "\t\t\t<mode index=\"1\" name=\"\" bindingProcess=\"\" default=\"true\" />\n"
        "\t\t\t<mode index=\"2\" name=\"\" bindingProcess=\"")
        + (bound ? "/usr/bin/zqa-game" : "") + "\" default=\"false\" />\n"
        "\t\t</modes>\n\t</modeSetting>\n\t<profiles>\n\t\t<profile mode=\"1\">\n"
        "\t\t\t<lighting effect=\"static\" brightness=\"40\" speed=\"2\" color=\"#00ff00\" />\n"
        "\t\t\t<performance pollingRate=\"1000\" winLock=\"false\" altTabLock=\"false\" altF4Lock=\"false\" capsLockOff=\"false\" />\n"
        "\t\t\t<keys>\n\t\t\t\t<key code=\"58\" ext=\"false\" action=\"key\" target=\"29\" targetExt=\"false\" />\n"
        + (bound ? "\t\t\t\t<key code=\"64\" ext=\"false\" action=\"macro\" slot=\"1\" />\n" : "")
        + "\t\t\t</keys>\n\t\t\t<macros>\n"
        "\t\t\t\t<macro slot=\"1\" name=\"GG\" repeat=\"once\" delays=\"recorded\" fixedDelay=\"50\">\n"
        "\t\t\t\t\t<step type=\"down\" code=\"34\" ext=\"false\" />\n\t\t\t\t\t<step type=\"up\" code=\"34\" ext=\"false\" />\n"
        "\t\t\t\t</macro>\n\t\t\t</macros>\n\t\t</profile>\n\t\t<profile mode=\"2\">\n"
        "\t\t\t<lighting effect=\"wave\" brightness=\"80\" speed=\"3\" color=\"#d2302c\" />\n"
        "\t\t\t<performance pollingRate=\"1000\" winLock=\"false\" altTabLock=\"false\" altF4Lock=\"false\" capsLockOff=\"false\" />\n"
        "\t\t\t<keys />\n\t\t\t<macros />\n\t\t</profile>\n\t</profiles>\n"
        "\t<systemSetting>\n\t\t<mouse speed=\"10\" scrollLines=\"3\" doubleClick=\"4\" />\n\t</systemSetting>\n</conf>\n";
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

class TestPageHistory : public PageTest {
    Q_OBJECT

    QStringList versionFiles() const
    {
        return QDir(session->appPath(kVersionFolder)).entryList({"*.xml"}, QDir::Files, QDir::Name);
    }

    // The entries of the History card: version name -> [time text, what changed].
    QJsonObject entries()
    {
        return page().evaluate(
            "Object.fromEntries([...document.querySelectorAll('#history-list .history-entry')].map(e =>"
            " [e.dataset.version, [e.querySelector('.history-time').textContent,"
            " e.querySelector('.history-what').textContent]]))").toObject();
    }

    bool showHistory()
    {
        return page().click("#nav [data-view=modes]")
            && page().waitFor("document.querySelector('#history').dataset.ready === 'true'", 10000);
    }

    void dismissMessages()
    {
        while (page().evaluate("!!document.querySelector('#toasts .toast-close')").toBool())
            QVERIFY(page().click("#toasts .toast-close"));
    }

private slots:
    void init()
    {
        session = std::make_unique<PageSession>();
        QVERIFY2(session->prepare(), qPrintable(session->error()));
        QVERIFY(QDir().mkpath(session->appPath(kVersionFolder)));
        QVERIFY(writeFile(session->appPath(kVersionFolder) + "/" + kOldVersion, document(false)));
        QVERIFY(writeFile(session->appPath("view/xml/configuration.xml"), document(true)));
        QVERIFY2(session->start(), qPrintable(session->error()));
    }

    // The old version: its entry shows its date; Restore names the binding and the key mapping
    // it takes back and waits for the answer; Undo puts the document back as it was.
    void restoreAsksFirstAndCanBeUndone()
    {
        QVERIFY(showHistory());
        const QJsonObject before = entries();
        const QString old = before.value(kOldVersion).toArray().at(0).toString();
        QVERIFY2(old.contains("2024"), qPrintable(old));
        const QString label = before.value(kOldVersion).toArray().at(1).toString();
        QVERIFY2(label.contains("Mode 2 binding") && label.contains("Mode 1 keys"), qPrintable(label));

        const QString button = page().evaluate(
            "document.querySelector('#history-list [data-version=\"" + QString(kOldVersion)
            + "\"] button').id").toString();
        dismissMessages(); // they would cover the buttons
        QVERIFY(page().click("#" + button));
        QVERIFY(page().waitFor("document.querySelector('#history-preview-text')", 5000));
        const QString preview = text("#history-preview-text");
        QVERIFY2(preview.contains("also removes: Mode 2 binding, F6 → GG."), qPrintable(preview));
        session->screenshot(QStringLiteral("history-restore-preview"));
        // Nothing happens before the answer; Cancel leaves everything as it is.
        QCOMPARE(session->documentOnDisk(), document(true));
        QVERIFY(page().click("#history-cancel"));
        QVERIFY(page().waitFor("!document.querySelector('#history-preview')", 5000));
        QCOMPARE(session->documentOnDisk(), document(true));

        QVERIFY(page().click("#" + button));
        QVERIFY(page().waitFor("document.querySelector('#history-confirm')", 5000));
        QVERIFY(page().click("#history-confirm"));
        QTRY_COMPARE_WITH_TIMEOUT(session->documentOnDisk(), document(false), 5000);
        QVERIFY(page().waitFor("document.querySelector('#restore-toast .toast-action')", 5000));
        QVERIFY2(text("#restore-toast").contains("is back"), qPrintable(text("#restore-toast")));
        // The page shows the restored document: mode 2 is bound no more.
        QVERIFY(page().waitFor("document.querySelector('#mode-2-path') && !document.querySelector('#mode-2-path').value", 5000));
        // The restore is a version of its own; every earlier entry keeps its own label.
        QVERIFY(page().waitFor(QStringLiteral("document.querySelectorAll('#history-list .history-entry').length === %1")
                                   .arg(before.size() + 1), 10000));
        const QJsonObject after = entries();
        for (const QString& version : before.keys())
            QCOMPARE(after.value(version), before.value(version));

        QVERIFY(page().click("#restore-toast .toast-action"));
        QTRY_COMPARE_WITH_TIMEOUT(session->documentOnDisk(), document(true), 5000);
        QVERIFY(page().waitFor("document.querySelector('#toasts').textContent.includes('Undone')", 5000));
        QVERIFY(page().waitFor("document.querySelector('#mode-2-path').value === '/usr/bin/zqa-game'", 5000));
    }

    // A version native code keeps while the card is shown (the keyboard changed the brightness
    // by itself) appears without the view being left.
    void listFollowsKeptVersions()
    {
        QVERIFY(showHistory());
        const int shown = entries().size();
        const int kept = versionFiles().size();
        session->devsim({"keydata", PageSession::kKeyboard, "0250"});
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains("brightness=\"80\""), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(versionFiles().size(), kept + 1, 5000);
        QVERIFY(page().waitFor(QStringLiteral("document.querySelectorAll('#history-list .history-entry').length === %1")
                                   .arg(shown + 1), 5000));
        const QString newest = page().evaluate(
            "document.querySelector('#history-list .history-what').textContent").toString();
        QVERIFY2(newest.contains("Mode 1 lighting"), qPrintable(newest));
    }

    // The brightness slider moved in one movement passes through many values and is one version.
    void oneMovementIsOneVersion_data()
    {
        QTest::addColumn<bool>("mouse"); // dragged with the mouse, else moved with arrow keys
        QTest::newRow("mouse drag") << true;
        QTest::newRow("arrow keys") << false;
    }

    void oneMovementIsOneVersion()
    {
        QFETCH(bool, mouse);
        QVERIFY(page().click("#nav [data-view=lighting]"));
        QVERIFY(page().waitFor("document.querySelector('#lighting-brightness')", 5000));
        const int kept = versionFiles().size();
        const QByteArray original = session->documentOnDisk();
        // The view draws the slider again after each committed step, so values are counted
        // wherever the slider is.
        page().evaluate("window.__zqaValues = new Set(); document.addEventListener('input', (e) => {"
                        " if (e.target.id === 'lighting-brightness') window.__zqaValues.add(e.target.value); }, true)");
        if (mouse) {
            const QJsonArray box = page().evaluate(
                "(() => { const r = document.querySelector('#lighting-brightness').getBoundingClientRect();"
                " return [r.left, r.top + r.height / 2, r.width]; })()").toArray();
            const double x = box.at(0).toDouble(), y = box.at(1).toDouble(), width = box.at(2).toDouble();
            auto mouseEvent = [&](const char* type, double at, int buttons) {
                return !page().call("Input.dispatchMouseEvent",
                                    {{"type", type}, {"x", at}, {"y", y}, {"button", "left"},
                                     {"buttons", buttons}, {"clickCount", 1}})
                            .contains("error");
            };
            // From the thumb at 40 % to the far right, in steps as a hand moves.
            double at = x + width * 0.4;
            QVERIFY(mouseEvent("mouseMoved", at, 0));
            QVERIFY(mouseEvent("mousePressed", at, 1));
            for (int step = 0; step < 12; ++step) {
                at += width * 0.05;
                QVERIFY(mouseEvent("mouseMoved", at, 1));
            }
            QVERIFY(mouseEvent("mouseReleased", at, 0));
        } else {
            QVERIFY(page().focus("#lighting-brightness"));
            QStringList keys;
            for (int step = 0; step < 10; ++step)
                keys << "Right";
            QVERIFY(session->pressKeys(keys));
        }
        QVERIFY(page().evaluate("window.__zqaValues.size").toInt() > 3);
        const QString value = page().evaluate("document.querySelector('#lighting-brightness').value").toString();
        QVERIFY(value != QLatin1String("40"));
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains(("brightness=\"" + value + "\"").toUtf8()), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(versionFiles().size(), kept + 1, 5000);
        QFile version(session->appPath(kVersionFolder) + "/" + versionFiles().last());
        QVERIFY(version.open(QIODevice::ReadOnly));
        QCOMPARE(version.readAll(), original);
    }
};

ZQA_TEST_CLASS(TestPageHistory)
#include "testpagehistory.moc"
