// The translator: each of the seven modules is compiled into the resources and, once
// selected, turns the native texts into its language; a setting without a module reads
// English; selecting the module installed changes nothing.

#include "zqa_test.h"

#include "language/nativelanguage.h"

#include <QCoreApplication>
#include <QFile>
#include <QtTest>

namespace {

QString trayOpen()
{
    return QCoreApplication::translate("SystemTray", "Open");
}

} // namespace

class TestNativeLanguage : public QObject {
    Q_OBJECT

private slots:
    void selectsTheModule_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("open");
        QTest::newRow("en") << "en" << "en" << "Open";
        QTest::newRow("zh") << "zh" << "zh" << "打开";
        QTest::newRow("zh-TW") << "zh-TW" << "zh-TW" << "打開";
        QTest::newRow("zh-HK") << "zh-HK" << "zh-TW" << "打開";
        QTest::newRow("de-DE") << "de-DE" << "de-DE" << "Öffnen";
        QTest::newRow("ja") << "ja" << "ja" << "オープン";
        QTest::newRow("ru") << "ru" << "ru" << "Открыть";
        QTest::newRow("ko") << "ko" << "ko" << "열기";
        QTest::newRow("de") << "de" << "en" << "Open";
        QTest::newRow("empty") << "" << "en" << "Open";
    }
    void selectsTheModule()
    {
        QFETCH(QString, setting);
        QFETCH(QString, module);
        QFETCH(QString, open);
        NativeLanguage language;
        QVERIFY(QFile::exists(NativeLanguage::resourcePath(module)));
        QVERIFY(language.select(setting));
        QCOMPARE(language.module(), module);
        QCOMPARE(trayOpen(), open);
    }

    // One translator: a switch replaces the texts, and leaving removes them.
    void switchesAndLeaves()
    {
        {
            NativeLanguage language;
            QVERIFY(language.select("ru"));
            QVERIFY(language.select("ko"));
            QCOMPARE(trayOpen(), QStringLiteral("열기"));
            QVERIFY(language.select("ko"));
            QCOMPARE(language.module(), QStringLiteral("ko"));
        }
        QCOMPARE(trayOpen(), QStringLiteral("Open"));
    }
};

ZQA_TEST_CLASS(TestNativeLanguage)
#include "testnativelanguage.moc"
