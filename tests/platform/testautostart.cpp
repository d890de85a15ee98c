// Start at logon through the XDG autostart entry: where it lies, how its Exec line quotes the
// executable's path, and that switching it on and off writes and removes exactly that file.

#include "scopedvariable.h"
#include "zqa_test.h"

#include "platform/autostart.h"
#include "platform/linux/autostartentry_linux.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestAutoStart : public QObject {
    Q_OBJECT

private slots:
    void execLineQuotesThePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/zqa/velk" << R"("/opt/zqa/velk" -autostart)";
        QTest::newRow("blanks") << "/home/a b/My Apps/velk" << R"("/home/a b/My Apps/velk" -autostart)";
        QTest::newRow("quote") << R"(/x/say "hi"/velk)" << R"("/x/say \\"hi\\"/velk" -autostart)";
        QTest::newRow("dollar and backtick") << "/x/$HOME`id`/velk"
                                             << R"("/x/\\$HOME\\`id\\`/velk" -autostart)";
        QTest::newRow("backslash") << R"(/x/a\b/velk)" << R"("/x/a\\\\b/velk" -autostart)";
        QTest::newRow("percent") << "/x/100%/velk" << R"("/x/100%%/velk" -autostart)";
        QTest::newRow("line feed") << "/x/a\nb/velk" << R"("/x/a\nb/velk" -autostart)";
    }
    void execLineQuotesThePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(platform::autostartentry::execLine(path), exec);
    }

    void entryLiesInTheConfigurationFolder()
    {
        QTemporaryDir config;
        ScopedVariable variable("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        QCOMPARE(platform::autostartentry::filePath(),
                 config.path() + QStringLiteral("/autostart/varodin.desktop"));
    }

    void switchingOnWritesAndOffRemoves()
    {
        QTemporaryDir config;
        ScopedVariable variable("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        const QString entry = config.path() + QStringLiteral("/autostart/varodin.desktop");
        QVERIFY(platform::setAutoStart(true)); // creates the autostart folder too
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        file.close();
        QVERIFY(text.startsWith(QLatin1String("[Desktop Entry]\n")));
        QVERIFY(text.contains(QLatin1String("\nType=Application\n")));
        QVERIFY(text.contains(QLatin1Char('\n')
                              + QStringLiteral("Exec=\"%1/velk\" -autostart\n")
                                    .arg(QCoreApplication::applicationDirPath())));
        // Nothing but the entry: written atomically, no temporary file left beside it.
        QCOMPARE(QDir(config.path() + QStringLiteral("/autostart")).entryList(QDir::Files),
                 QStringList{QStringLiteral("varodin.desktop")});

        QVERIFY(platform::setAutoStart(false));
        QVERIFY(!QFile::exists(entry));
        QVERIFY(platform::setAutoStart(false)); // nothing there is fine
    }

    void unwritableFolderFails()
    {
        QTemporaryDir config;
        QFile blocker(config.filePath(QStringLiteral("autostart")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        ScopedVariable variable("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        QVERIFY(!platform::setAutoStart(true));
    }
};

ZQA_TEST_CLASS(TestAutoStart)
#include "testautostart.moc"
