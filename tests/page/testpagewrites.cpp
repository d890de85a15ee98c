// What reaching the keyboard costs it: a mode switch or a replug compares every property block
// and macro with what the keyboard holds and writes only what differs, counted by the simulated
// keyboard itself (devsim-ctl writes).

#include "pagetest.h"
#include "zqa_test.h"

#include <QFile>
#include <QtTest>

namespace {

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
};

ZQA_TEST_CLASS(TestPageWrites)
#include "testpagewrites.moc"
