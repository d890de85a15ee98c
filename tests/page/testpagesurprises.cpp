// No surprises for the page's user: nothing reaches the keyboard before a choice is complete, a
// typed field is saved when it is left, every step that replaces part of a profile can be undone
// from its message (the exact earlier document comes back, and the keyboard with it), messages
// come after what they report, the sync state tells the truth, and the macro editor fits the
// configured window without a second scroll bar.

#include "keyboardpagetest.h"
#include "zqa_test.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

// Mode 1 with a three-step macro in slot 1, played by F1, and Caps Lock sending Esc.
QByteArray fixtureDocument(int extraDelays = 0)
{
    QByteArray steps = "<step type=\"down\" code=\"30\" ext=\"false\"/><step type=\"delay\" ms=\"40\"/>"
                       "<step type=\"up\" code=\"30\" ext=\"false\"/>";
    for (int i = 0; i < extraDelays; ++i)
        steps += "<step type=\"delay\" ms=\"" + QByteArray::number(10 + i) + "\"/>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<conf version=\"1\"><modeSetting><modes>"
           "<mode index=\"1\" name=\"\" bindingProcess=\"\" default=\"true\"/>"
           "<mode index=\"2\" name=\"\" bindingProcess=\"\" default=\"false\"/></modes></modeSetting><profiles>"
           "<profile mode=\"1\"><lighting effect=\"wave\" brightness=\"80\" speed=\"3\" color=\"#d2302c\"/>"
           "<performance pollingRate=\"1000\" winLock=\"false\" altTabLock=\"false\" altF4Lock=\"false\" capsLockOff=\"false\"/>"
           "<keys><key code=\"58\" ext=\"false\" action=\"key\" target=\"1\" targetExt=\"false\"/>"
           "<key code=\"59\" ext=\"false\" action=\"macro\" slot=\"1\"/></keys>"
           "<macros><macro slot=\"1\" name=\"Fixture\" repeat=\"once\" delays=\"recorded\" fixedDelay=\"50\">"
           + steps + "</macro></macros></profile>"
           "<profile mode=\"2\"><lighting effect=\"static\" brightness=\"80\" speed=\"3\" color=\"#d2302c\"/>"
           "<performance pollingRate=\"1000\" winLock=\"true\" altTabLock=\"false\" altF4Lock=\"false\" capsLockOff=\"false\"/>"
           "<keys/><macros/></profile></profiles>"
           "<systemSetting><mouse speed=\"10\" scrollLines=\"3\" doubleClick=\"4\"/></systemSetting></conf>\n";
}

// An exported profile (.pfd): lighting off, no keys, no macros.
bool writeExport(const QString& path)
{
    const QByteArray profile = "<?xml version=\"1.0\"?>\n<profile mode=\"1\"><lighting effect=\"off\" brightness=\"20\" speed=\"1\" color=\"#ffffff\"/>"
                               "<performance pollingRate=\"500\" winLock=\"false\" altTabLock=\"false\" altF4Lock=\"false\" capsLockOff=\"false\"/>"
                               "<keys/><macros/></profile>\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setVersion(14);
    out.setByteOrder(QDataStream::BigEndian);
    out << quint32(0x0A0B0C0D) << profile.toBase64();
    return out.status() == QDataStream::Ok;
}

} // namespace

class TestPageSurprises : public KeyboardPageTest {
    Q_OBJECT

private slots:
    void anotherKeyWaitsForItsTarget()
    {
        DevToolsClient& page = this->page();
        const QString remap = session->simProperty(3, 8);
        QCOMPARE(remap, QStringLiteral("0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00"));
        QVERIFY(page.click("#nav [data-view=keys]"));
        QVERIFY(page.click("[data-key='58:0']")); // Caps Lock
        QVERIFY(page.focus("#key-action"));
        QVERIFY(session->pressKeys({"Down"})); // Another key
        QVERIFY(page.waitFor("document.querySelector('#key-target')?.value === ''"));
        QVERIFY(text("#view-keys .columns").contains("Nothing changes on the keyboard until you choose the key it sends."));
        // Whatever the page would write goes through its one queue; an edit written after the
        // choice shows that the queue has run past it.
        QVERIFY(page.click("#nav [data-view=lighting]"));
        QVERIFY(page.click("#effect-choices [data-value=static]"));
        QTRY_COMPARE_WITH_TIMEOUT(session->simProperty(1, 1), QStringLiteral("0x01"), 5000);
        QCOMPARE(session->simProperty(3, 8), remap);
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains("effect=\"static\""), 5000);
        QVERIFY(!session->documentOnDisk().contains("<key "));

        // The target chosen: now Caps Lock sends Esc.
        QVERIFY(page.click("#nav [data-view=keys]"));
        QVERIFY(page.focus("#key-target"));
        QVERIFY(session->pressKeys({"Down", "Return"})); // Esc, the first key after "choose a key"
        QTRY_COMPARE_WITH_TIMEOUT(session->simProperty(3, 4), QStringLiteral("0x3a,0x00,0x01,0x01"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains("<key code=\"58\" ext=\"false\" action=\"key\" target=\"1\" targetExt=\"false\" />"), 5000);
    }

    void typedProgramPathIsSavedWhenTheFieldIsLeft()
    {
        DevToolsClient& page = this->page();
        const QString path = QStringLiteral("/opt/games/zqa-test-game");
        QVERIFY(page.click("#nav [data-view=modes]"));
        QVERIFY(page.click("#mode-2-path"));
        QVERIFY(page.insertText(path));
        // Until it is left, the field says plainly that the path is not saved.
        QVERIFY(page.waitFor("!document.querySelector('#mode-2-unsaved').hidden"));
        QVERIFY(!session->documentOnDisk().contains(path.toUtf8()));
        QVERIFY(session->pressKeys({"Tab"}));
        // Nothing is there yet: the page warns before binding, and binds when told to.
        QVERIFY(page.waitFor("document.querySelector('#mode-2-path-warning')?.textContent.includes('/opt/games/zqa-test-game')"));
        QVERIFY(!session->documentOnDisk().contains(path.toUtf8()));
        QVERIFY(page.click("#mode-2-bind-anyway"));
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains(
            QStringLiteral("<mode index=\"2\" name=\"\" bindingProcess=\"%1\"").arg(path).toUtf8()), 5000);
        QVERIFY(page.waitFor("document.querySelector('#mode-2-unsaved').hidden"));
        QVERIFY(page.waitFor("[...document.querySelectorAll('.toast')].some(t => t.textContent.includes('Mode 2 is bound to'))"));
    }

    void undoRestoresTheExactDocument_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("record over steps") << "record";
        QTest::newRow("delete a macro") << "delete";
        QTest::newRow("reset keys") << "reset";
        QTest::newRow("import over a profile") << "import";
    }

    void undoRestoresTheExactDocument()
    {
        QFETCH(QString, step);
        QVERIFY(useDocument(fixtureDocument()));
        DevToolsClient& page = this->page();
        // One edit first, so the document on disk is as the program writes it.
        QVERIFY(page.click("#nav [data-view=performance]"));
        QVERIFY(page.click("#polling-choices [data-value='500']"));
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains("pollingRate=\"500\""), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(session->simProperty(2, 1), QStringLiteral("0x02"), 5000);
        const QByteArray before = session->documentOnDisk();
        const QString lightingBefore = session->simProperty(1, 8);
        const QString remapBefore = session->simProperty(3, 12);
        QVERIFY(before.contains("name=\"Fixture\""));

        if (step == QLatin1String("record")) {
            QVERIFY(page.click("#nav [data-view=macros]"));
            QVERIFY(page.waitFor("document.querySelectorAll('#macro-steps li').length === 3"));
            QVERIFY(page.click("#macro-record"));
            QVERIFY(page.waitFor("document.querySelector('#macro-recording')"));
            QVERIFY(QProcess::execute("xdotool", {"key", "--delay", "120", "b"}) == 0);
            QVERIFY(page.waitFor("document.querySelectorAll('#macro-steps li').length >= 2", 5000));
            QVERIFY(page.click("#macro-stop"));
            QVERIFY(page.waitFor("[...document.querySelectorAll('.toast')].some(t => t.textContent.includes('replaced its 3 earlier steps'))"));
        } else if (step == QLatin1String("delete")) {
            QVERIFY(page.click("#nav [data-view=macros]"));
            QVERIFY(page.click("#macro-delete"));
            QVERIFY(page.waitFor("[...document.querySelectorAll('.toast')].some(t => t.textContent.includes('Fixture deleted'))"));
        } else if (step == QLatin1String("reset")) {
            QVERIFY(page.click("#nav [data-view=keys]"));
            QVERIFY(page.click("#keys-reset"));
            QTRY_COMPARE_WITH_TIMEOUT(session->simProperty(3, 4), QStringLiteral("0x00,0x00,0x00,0x00"), 5000);
        } else {
            QVERIFY(page.waitFor("document.documentElement.dataset.conf", 10000));
            if (page.evaluate("document.documentElement.dataset.conf").toString() != QLatin1String("loaded"))
                QSKIP("the program does not offer its file dialogs yet");
            const QString file = session->homePath("Documents/plain.pfd");
            QVERIFY(writeExport(file));
            QVERIFY(page.click("#nav [data-view=modes]"));
            QVERIFY(page.click("#mode-1-import"));
            QVERIFY(session->answerFileDialog("Import profile", file));
            QTRY_COMPARE_WITH_TIMEOUT(session->simProperty(1, 1), QStringLiteral("0x00"), 5000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk() != before, 5000);

        QVERIFY(page.waitFor("document.querySelector('#toasts .toast-action')"));
        QCOMPARE(text("#toasts .toast-action"), QStringLiteral("Undo"));
        QVERIFY(page.click("#toasts .toast-action"));
        QTRY_COMPARE_WITH_TIMEOUT(session->documentOnDisk(), before, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(session->simProperty(3, 12), remapBefore, 5000);
        QCOMPARE(session->simProperty(1, 8), lightingBefore);
        QVERIFY(page.waitFor("[...document.querySelectorAll('.toast')].some(t => t.textContent.includes('Undone'))"));
    }

    void connectedMessageComesOnceTheProfileIsWritten()
    {
        DevToolsClient& page = this->page();
        session->devsim({"unplug", PageSession::kKeyboard});
        QVERIFY(page.waitFor("document.querySelector('#no-devices')", 5000));
        QVERIFY(page.click("#nav [data-view=lighting]"));
        QVERIFY(page.click("#effect-choices [data-value=spectrum]"));
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains("effect=\"spectrum\""), 5000);
        session->devsim({"plug", PageSession::kKeyboard});
        QVERIFY(page.waitFor("[...document.querySelectorAll('.toast')].some(t => t.textContent.includes('ZQA300 connected —'))", 10000));
        // By the time the message is there, the keyboard has the profile and was told so.
        QCOMPARE(session->simProperty(1, 1), QStringLiteral("0x05"));
        QCOMPARE(session->simLastNotify(), QStringLiteral("0x0101"));
    }

    void syncStateSaysWhenMacroEditsAreNotOnTheKeyboard()
    {
        DevToolsClient& page = this->page();
        QVERIFY(page.waitFor("document.querySelector('#sync-state').dataset.state === 'ok'", 5000));
        QVERIFY(page.click("#nav [data-view=macros]"));
        QVERIFY(page.click("#macro-new"));
        QVERIFY(page.click("#macro-add-delay"));
        QVERIFY(page.waitFor("document.querySelector('#sync-state').dataset.state === 'pending'"));
        QVERIFY(text("#sync-state").contains("not yet written"));
        QVERIFY(page.click("#macro-write"));
        QVERIFY(page.waitFor("document.querySelector('#macro-verify')?.textContent.includes('checked')", 5000));
        QVERIFY(page.waitFor("document.querySelector('#sync-state').dataset.state === 'ok'"));
        QCOMPARE(text("#sync-state"), QStringLiteral("Keyboard matches the profile"));
    }

    void macroEditorFitsTheWindowWithOneScrollingList()
    {
        QVERIFY(useDocument(fixtureDocument(60)));
        DevToolsClient& page = this->page();
        QVERIFY(page.click("#nav [data-view=macros]"));
        QVERIFY(page.waitFor("document.querySelectorAll('#macro-steps li').length === 63"));
        QCOMPARE(session->windowGeometry().size(), QSize(1024, 700));
        // The page itself does not scroll; the step list does, and name, Record and Write stay in view.
        QVERIFY(page.evaluate("(() => { const c = document.querySelector('#content'); return c.scrollHeight <= c.clientHeight; })()").toBool());
        QVERIFY(page.evaluate("(() => { const s = document.querySelector('#macro-steps'); return s.scrollHeight > s.clientHeight; })()").toBool());
        for (const char* id : {"#macro-name", "#macro-record", "#macro-write", "#macro-delete", "#macro-assign"}) {
            QVERIFY2(page.evaluate(QStringLiteral("(() => { const r = document.querySelector('%1').getBoundingClientRect();"
                                                  " return r.top >= 0 && r.bottom <= innerHeight && r.height > 0; })()").arg(id)).toBool(), id);
        }
        QVERIFY(!session->screenshot("macros-many-steps-1024x700").isEmpty());
        // The fixed delay field looks off while delays are as recorded.
        QVERIFY(page.evaluate("document.querySelector('#macro-fixed-delay').disabled").toBool());
        QVERIFY(page.evaluate("Number(getComputedStyle(document.querySelector('#macro-fixed-delay')).opacity) < 0.6").toBool());
        // Numbers are held together with their units by no-break spaces.
        QVERIFY(text("#macro-memory").contains(QStringLiteral("of 8\u00a0192\u00a0bytes")));
    }

private:
    // Starts the program again with `document` as the profile document.
    bool useDocument(const QByteArray& document)
    {
        session->stop();
        QFile file(session->appPath("view/xml/configuration.xml"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(document) != document.size())
            return false;
        file.close();
        return session->start() && page().waitFor("document.querySelector('#device-list')");
    }
};

ZQA_TEST_CLASS(TestPageSurprises)
#include "testpagesurprises.moc"
