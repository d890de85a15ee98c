// The tray menu's texts by language code, compared exactly; an empty code keeps the texts;
// the entries, in order, and what choosing them signals.

#include "zqa_test.h"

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
    void textsByLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, open);
        QFETCH(QString, exit);
        QWidget window;
        SystemTray tray(&window);
        tray.retranslate(code);
        QCOMPARE(tray.openEntry()->text(), open);
        QCOMPARE(tray.exitEntry()->text(), exit);
    }

    void emptyCodeKeepsTheTexts()
    {
        QWidget window;
        SystemTray tray(&window);
        QCOMPARE(tray.openEntry()->text(), QStringLiteral("Open"));
        tray.retranslate(QStringLiteral("ja"));
        tray.retranslate(QString());
        QCOMPARE(tray.openEntry()->text(), QStringLiteral("オープン"));
        QCOMPARE(tray.exitEntry()->text(), QStringLiteral("クローズ"));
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
