// What reaching the keyboard costs it: a mode switch or a replug compares every property block
// and macro with what the keyboard holds and writes only what differs, counted by the simulated
// keyboard itself (devsim-ctl writes). Choices made with the keyboard alone write once, when
// committed; a key is never pointed at a macro the keyboard does not hold.

#include "pagetest.h"
#include "zqa_test.h"

#include <QFile>
#include <QtTest>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Modes 1 and 3 differ only in their lighting; both carry the same macro in slot 1, mode 2 a
// different one.
const char* const kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<conf version="1">
	<modeSetting>
		<modes>
			<mode index="1" name="" bindingProcess="" default="true"/>
			<mode index="2" name="" bindingProcess="" default="false"/>
			<mode index="3" name="" bindingProcess="" default="false"/>
		</modes>
	</modeSetting>
	<profiles>
		<profile mode="1">
			<lighting effect="wave" brightness="80" speed="3" color="#d2302c"/>
			<performance pollingRate="1000" winLock="false" altTabLock="false" altF4Lock="false" capsLockOff="false"/>
			<keys><key code="58" ext="false" action="macro" slot="1"/></keys>
			<macros><macro slot="1" name="Hi" repeat="once" delays="recorded" fixedDelay="50"><step type="down" code="35" ext="false"/><step type="delay" ms="40"/><step type="up" code="35" ext="false"/></macro></macros>
		</profile>
		<profile mode="2">
			<lighting effect="wave" brightness="80" speed="3" color="#d2302c"/>
			<performance pollingRate="1000" winLock="false" altTabLock="false" altF4Lock="false" capsLockOff="false"/>
			<keys><key code="58" ext="false" action="macro" slot="1"/></keys>
			<macros><macro slot="1" name="Ho" repeat="once" delays="recorded" fixedDelay="50"><step type="down" code="24" ext="false"/><step type="up" code="24" ext="false"/></macro></macros>
		</profile>
		<profile mode="3">
			<lighting effect="static" brightness="40" speed="3" color="#3a7bd5"/>
			<performance pollingRate="1000" winLock="false" altTabLock="false" altF4Lock="false" capsLockOff="false"/>
			<keys><key code="58" ext="false" action="macro" slot="1"/></keys>
			<macros><macro slot="1" name="Hi" repeat="once" delays="recorded" fixedDelay="50"><step type="down" code="35" ext="false"/><step type="delay" ms="40"/><step type="up" code="35" ext="false"/></macro></macros>
		</profile>
	</profiles>
	<systemSetting>
		<mouse speed="10" scrollLines="3" doubleClick="4"/>
	</systemSetting>
</conf>
)";

// The simulated keyboard's write counts: "prop1" … "prop4" and "memory".
using WriteCounts = QMap<QString, int>;

// How many writes each place got between two readings; places with none are left out.
WriteCounts writesBetween(const WriteCounts& before, const WriteCounts& after)
{
    WriteCounts difference;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (it.value() != before.value(it.key()))
            difference.insert(it.key(), it.value() - before.value(it.key()));
    return difference;
}

} // namespace

class TestPageWrites : public PageTest {
    Q_OBJECT

    WriteCounts writeCounts()
    {
        WriteCounts counts;
        for (const QByteArray& line : session->devsim({"writes", PageSession::kKeyboard}).split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() == 3)
                counts.insert(QString::fromUtf8(fields.at(0) + fields.at(1)), fields.at(2).toInt());
            else if (fields.size() == 2)
                counts.insert(QString::fromUtf8(fields.at(0)), fields.at(1).toInt());
        }
        return counts;
    }

    // Switches the mode from the sidebar and waits until the keyboard was told.
    bool switchMode(int mode)
    {
        const QString notified = QStringLiteral("0x%1").arg((mode << 8) | 1, 4, 16, QLatin1Char('0'));
        return page().click(QStringLiteral("#mode-switch [data-mode=\"%1\"]").arg(mode))
            && QTest::qWaitFor([&] { return session->simLastNotify() == notified; }, 10000);
    }

private slots:
    void init()
    {
        session = std::make_unique<PageSession>();
        QVERIFY2(session->prepare(), qPrintable(session->error()));
        QFile document(session->appPath("view/xml/configuration.xml"));
        QVERIFY(document.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(document.write(kDocument) > 0);
        document.close();
        QVERIFY2(session->start(), qPrintable(session->error()));
        QVERIFY(page().waitFor("document.querySelector('#device-list')"));
        // The start wrote mode 1's profile, macro included.
        QTRY_COMPARE_WITH_TIMEOUT(session->simLastNotify(), QStringLiteral("0x0101"), 10000);
        QVERIFY(session->simMemory(0x1000, 4).startsWith("0x4d,0x03"));
    }

    void modeSwitchWritesOnlyTheDifferingBlock()
    {
        const WriteCounts before = writeCounts();
        QVERIFY(switchMode(3));
        QCOMPARE(writesBetween(before, writeCounts()), (WriteCounts{{"prop1", 1}}));
        QCOMPARE(session->simProperty(1, 2), QStringLiteral("0x01,0x28"));

        // Another macro in slot 1: the macro memory and its directory are written, lighting
        // and everything else is left alone.
        const WriteCounts beforeMacro = writeCounts();
        QVERIFY(switchMode(2));
        const WriteCounts macroWrites = writesBetween(beforeMacro, writeCounts());
        QCOMPARE(macroWrites.value("prop1"), 1);
        QCOMPARE(macroWrites.value("prop4"), 1);
        QVERIFY(macroWrites.value("memory") > 0);
        QVERIFY(!macroWrites.contains("prop2") && !macroWrites.contains("prop3"));
    }

    void replugOfAnUnchangedKeyboardWritesNothing()
    {
        const WriteCounts before = writeCounts();
        session->devsim({"unplug", PageSession::kKeyboard});
        QVERIFY(page().waitFor("document.querySelector('#no-devices')", 10000));
        session->devsim({"plug", PageSession::kKeyboard});
        QVERIFY(page().waitFor("document.querySelector('#device-list')", 10000));
        // The keyboard's writes run one after the other, so once the mode switch that follows
        // has reached the keyboard, so has whatever the replug wrote.
        QVERIFY(switchMode(3));
        QCOMPARE(writesBetween(before, writeCounts()), (WriteCounts{{"prop1", 1}}));
    }
    void replugOfAKeyboardChangedElsewhereWritesWhatDiffers()
    {
        const WriteCounts before = writeCounts();
        session->devsim({"unplug", PageSession::kKeyboard});
        QVERIFY(page().waitFor("document.querySelector('#no-devices')", 10000));
        // Meanwhile another computer changed its performance block and its macro's bytes.
        const QString performance = session->simProperty(2, 4);
        const QString macro = session->simMemory(0x1000, 8);
        session->devsim({"set-prop", PageSession::kKeyboard, "2", "0x01,0x01,0x01,0x01"});
        session->devsim({"set-memory", PageSession::kKeyboard, "1004", "0x01,0x1e,0x00,0x00"});
        QCOMPARE(session->simProperty(2, 4), QStringLiteral("0x01,0x01,0x01,0x01"));
        session->devsim({"plug", PageSession::kKeyboard});
        QVERIFY(page().waitFor("document.querySelector('#device-list')", 10000));
        QVERIFY(switchMode(3));
        // The keyboard is the profile again, and only the differing blocks were written: the
        // performance block, the macro with its directory, and the lighting of the mode switch.
        QCOMPARE(session->simProperty(2, 4), performance);
        QCOMPARE(session->simMemory(0x1000, 8), macro);
        const WriteCounts writes = writesBetween(before, writeCounts());
        QCOMPARE(writes.value("prop1"), 1);
        QCOMPARE(writes.value("prop2"), 1);
        QCOMPARE(writes.value("prop4"), 1);
        QVERIFY(writes.value("memory") > 0);
        QVERIFY(!writes.contains("prop3"));
    }

    void keyboardOnlyRemapChoiceWritesOnce()
    {
        DevToolsClient& page = this->page();
        QVERIFY(page.click("#nav [data-view=keys]"));
        QVERIFY(page.click("[data-key='16:0']")); // Q
        const WriteCounts before = writeCounts();
        QVERIFY(page.focus("#key-action"));
        // Arrows move through the actions; Enter takes "Another key", which waits for its target.
        QVERIFY(session->pressKeys({"Down", "Return"}));
        QVERIFY(page.waitFor("document.querySelector('#key-target')"));
        QVERIFY(page.focus("#key-target"));
        QVERIFY(session->pressKeys({"Down", "Down", "Down"}));
        // Nothing was written while the user looked through the list...
        QVERIFY(!page.evaluate("document.querySelector('#remap-list')?.textContent.includes('Q')").toBool());
        QVERIFY(session->pressKeys({"Return"}));
        QVERIFY(page.waitFor("document.querySelector('#remap-list')?.textContent.includes('Q')"));
        // ...and the choice once it was made: one remap block. A lighting change has its write
        // queued behind it, so once that landed every write of the choice has landed too.
        QVERIFY(page.click("#nav [data-view=lighting]"));
        QVERIFY(page.click("#effect-choices [data-value=static]"));
        QTRY_COMPARE_WITH_TIMEOUT(session->simProperty(1, 1), QStringLiteral("0x01"), 5000);
        WriteCounts writes = writesBetween(before, writeCounts());
        writes.remove("prop1");
        QCOMPARE(writes, (WriteCounts{{"prop3", 1}}));
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains("<key code=\"16\" ext=\"false\" action=\"key\""), 5000);
    }

    // The settings view's lists write the settings file when the choice is made, not on every
    // arrow press: the page's setConf requests counted as they leave it, the file read back.
    void settingsListsWriteOnCommit_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("browse");
        QTest::addColumn<QString>("commit");
        QTest::addColumn<QString>("written");
        QTest::newRow("language, Enter") << "#setting-language" << QStringList{"Down", "Down", "Down"} << "Return"
                                         << "language=\"de-DE\"";
        QTest::newRow("language, Tab away") << "#setting-language" << QStringList{"Down", "Down"} << "Tab"
                                            << "language=\"zh-TW\"";
        QTest::newRow("close behaviour, Enter") << "#setting-close" << QStringList{"Down", "Up", "Down"} << "Return"
                                                << "closeFunc=\"closeapp\"";
    }
    void settingsListsWriteOnCommit()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, browse);
        QFETCH(QString, commit);
        QFETCH(QString, written);
        DevToolsClient& page = this->page();
        QVERIFY(page.click("#nav [data-view=settings]"));
        QVERIFY(page.waitFor("document.documentElement.dataset.conf === 'loaded'"));
        page.evaluate("(() => { window.zqaSetConf = 0; const real = window.cefQuery; window.cefQuery = (q) => {"
                      " if (JSON.parse(q.request).funcname === 'setConf') ++window.zqaSetConf; return real(q); }; })()");
        const QString lang = page.evaluate("document.documentElement.lang").toString();
        QVERIFY(page.focus(list));
        QVERIFY(session->pressKeys(browse));
        // Looked through: nothing written, the page still in its language.
        QVERIFY(page.waitFor(QStringLiteral("document.querySelector('%1').selectedIndex === %2")
                                 .arg(list).arg(browse.count("Down") - browse.count("Up"))));
        QTest::qWait(300);
        QCOMPARE(page.evaluate("window.zqaSetConf").toInt(), 0);
        QCOMPARE(page.evaluate("document.documentElement.lang").toString(), lang);
        // Chosen: one write.
        QVERIFY(session->pressKeys({commit}));
        QTRY_VERIFY_WITH_TIMEOUT(readAll(session->appPath("Resources/profiles/conf.xml")).contains(written.toUtf8()), 5000);
        QTest::qWait(300);
        QCOMPARE(page.evaluate("window.zqaSetConf").toInt(), 1);
    }

    void assigningAMacroWritesItFirst()
    {
        DevToolsClient& page = this->page();
        QVERIFY(page.click("#nav [data-view=macros]"));
        QVERIFY(page.click("#macro-new"));
        QVERIFY(page.waitFor("document.querySelector('#macro-list [data-slot=\"2\"]')"));
        QVERIFY(page.click("#macro-add-delay"));
        QVERIFY(page.waitFor("document.querySelectorAll('#macro-steps li').length === 1"));
        const WriteCounts before = writeCounts();
        QVERIFY(page.focus("#macro-assign"));
        QVERIFY(session->pressKeys({"Down", "Down", "Return"})); // F1, the second key of the list
        QTRY_COMPARE_WITH_TIMEOUT(session->simProperty(3, 8).left(19), QStringLiteral("0x3a,0x00,0x02,0x01"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(session->simProperty(3, 8).contains(QLatin1String("0x3b,0x00,0x02,0x02")), 5000);
        // The macro in slot 2 is in the keyboard's memory and directory, written once.
        QVERIFY(session->simProperty(4, 8).mid(20) != QLatin1String("0x00,0x00,0x00,0x00"));
        const WriteCounts writes = writesBetween(before, writeCounts());
        QCOMPARE(writes.value("prop3"), 1);
        QCOMPARE(writes.value("prop4"), 1);
        QVERIFY(writes.value("memory") > 0);
        QVERIFY(page.waitFor("document.querySelector('#sync-state').dataset.state === 'ok'"));
    }

    void deletingTheLastMacroClearsItOnTheKeyboard()
    {
        DevToolsClient& page = this->page();
        QVERIFY(page.click("#nav [data-view=macros]"));
        QVERIFY(page.click("#macro-delete"));
        QVERIFY(page.waitFor("!document.querySelector('#macro-list')"));
        // The key no longer plays it and the directory is empty: nothing left to press.
        QTRY_COMPARE_WITH_TIMEOUT(session->simProperty(4, 4), QStringLiteral("0x00,0x00,0x00,0x00"), 5000);
        QVERIFY(!session->simProperty(3, 4).startsWith(QLatin1String("0x3a,0x00,0x02")));
        QVERIFY(page.waitFor("document.querySelector('#sync-state').dataset.state === 'ok'"));
        // Mode 3 keeps its own copy of the macro.
        QTRY_COMPARE_WITH_TIMEOUT(session->documentOnDisk().count("name=\"Hi\""), 1, 5000);
    }
};

ZQA_TEST_CLASS(TestPageWrites)
#include "testpagewrites.moc"
