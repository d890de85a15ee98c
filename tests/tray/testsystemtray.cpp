// The tray menu's texts by language setting, compared exactly, and their change when the
// setting changes while the menu exists; the entries, in order, and what choosing them signals.

#include "zqa_test.h"

#include "language/nativelanguage.h"
#include "tray/systemtray.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

class TestSystemTray : public QObject {
    Q_OBJECT

private slots:
    void textsByLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("exit");
        QTest::newRow("zh") << "zh" << "打开" << "关闭";
        QTest::newRow("zh-TW") << "zh-TW" << "打開" << "關閉";
        QTest::newRow("zh-HK") << "zh-HK" << "打開" << "關閉";
        QTest::newRow("ja") << "ja" << "オープン" << "クローズ";
        // German, Russian and Korean: the words of a menu, not of a door or a distance.
        QTest::newRow("de-DE") << "de-DE" << "Öffnen" << "Beenden";
        QTest::newRow("ru") << "ru" << "Открыть" << "Выход";
        QTest::newRow("ko") << "ko" << "열기" << "종료";
        QTest::newRow("en") << "en" << "Open" << "Exit";
        QTest::newRow("language part only") << "de" << "Open" << "Exit";
        QTest::newRow("other letter case") << "ZH" << "Open" << "Exit";
        QTest::newRow("region of another") << "zh-CN" << "Open" << "Exit";
    }
    // Made in the language, and switched to it from another while the menu exists.
    void textsByLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, open);
        QFETCH(QString, exit);
        NativeLanguage language;
        language.select(code);
        QWidget window;
        SystemTray tray(&window);
        QCOMPARE(tray.openEntry()->text(), open);
        QCOMPARE(tray.exitEntry()->text(), exit);

        const QString other = open == QStringLiteral("Open") ? QStringLiteral("ko")
                                                             : QStringLiteral("en");
        QVERIFY(language.select(other));
        QTRY_VERIFY(tray.openEntry()->text() != open);
        QVERIFY(language.select(code));
        QTRY_COMPARE(tray.openEntry()->text(), open);
        QCOMPARE(tray.exitEntry()->text(), exit);
        QCOMPARE(tray.menu()->actions().at(2)->text(), exit);
    }

    // An empty setting reads English, as the page does; it no longer keeps the last language.
    void emptySettingReadsEnglish()
    {
        NativeLanguage language;
        QVERIFY(language.select(QStringLiteral("ja")));
        QWidget window;
        SystemTray tray(&window);
        QCOMPARE(tray.openEntry()->text(), QStringLiteral("オープン"));
        QVERIFY(language.select(QString()));
        QTRY_COMPARE(tray.openEntry()->text(), QStringLiteral("Open"));
        QCOMPARE(tray.exitEntry()->text(), QStringLiteral("Exit"));
    }

    void entriesAndTheirSignals()
    {
        QWidget window;
        SystemTray tray(&window);
        QCOMPARE(tray.contextMenu(), tray.menu());
        QCOMPARE(tray.menu()->parentWidget(), &window);
        const QList<QAction*> actions = tray.menu()->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions.at(0), tray.openEntry());
        QVERIFY(actions.at(1)->isSeparator());
        QCOMPARE(actions.at(2), tray.exitEntry());
        QVERIFY(tray.isVisible());
        QCOMPARE(tray.toolTip(), QString());

        QSignalSpy shown(&tray, &SystemTray::showWidget);
        QSignalSpy closed(&tray, &SystemTray::closeApp);
        tray.openEntry()->trigger();
        QCOMPARE(shown.count(), 1);
        QCOMPARE(closed.count(), 0);
        tray.exitEntry()->trigger();
        QCOMPARE(closed.count(), 1);
    }
};

ZQA_TEST_CLASS(TestSystemTray)
#include "testsystemtray.moc"
