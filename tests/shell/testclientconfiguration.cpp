// The client configuration file: settings map with the computed network identity, the text
// for editors, and the write-back.

#include "zqa_test.h"

#include "shell/clientconfiguration.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// Each test writes its input to a new numbered file in the shared temporary folder, so data rows
// never read one another's files.
class TestClientConfiguration : public QObject {
    Q_OBJECT

private slots:
    void settingsFromFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("no attributes") << QByteArray("<root><client/></root>")
                                       << QStringList{"IpAddress", "MacAddress"};
        // Only the first client element's attributes are loaded, which is why extra from the
        // second element is absent. Names are expected in code-point order, with upper case first,
        // so MacAddress comes before clientSize.
        QTest::newRow("settings") << QByteArray(
            "<root><client clientSize=\"1024,700\" language=\"zh\"/><client extra=\"1\"/></root>")
            << QStringList{"IpAddress", "MacAddress", "clientSize", "language"};
        // Addresses written in the file are replaced by the computed ones, as the comparisons in
        // settingsFromFile check.
        QTest::newRow("computed names win") << QByteArray(
            "<root><client MacAddress=\"00:00:00:00:00:00\" IpAddress=\"1.2.3.4\"/></root>")
            << QStringList{"IpAddress", "MacAddress"};
        // Without a client element, only the two computed names appear.
        QTest::newRow("no client") << QByteArray("<root/>")
                                   << QStringList{"IpAddress", "MacAddress"};
    }
    void settingsFromFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, names);
        ClientConfiguration configuration(writeFile(content));
        configuration.load();
        QCOMPARE(configuration.values().keys(), names);
        QCOMPARE(configuration.value("MacAddress"), ClientConfiguration::firstHardwareAddress());
        QCOMPARE(configuration.value("IpAddress"), ClientConfiguration::firstIpv4Address());
        // The computed IPv4 address must not be loopback, so this test needs a host with a
        // non-loopback address.
        QVERIFY(configuration.value("IpAddress") != QLatin1String("127.0.0.1"));
        // text() gives back the file content decoded unchanged, since these inputs hold no
        // carriage returns.
        QCOMPARE(configuration.text(), QString::fromUtf8(content));
    }

    void unreadableFileLeavesEverythingEmpty_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("malformed") << QByteArray("<root><client a=\"1\"></root>");
        // A null array stands for a file that does not exist; QByteArray("") would not be null and
        // would write an empty file instead.
        QTest::newRow("missing") << QByteArray();
    }
    void unreadableFileLeavesEverythingEmpty()
    {
        QFETCH(QByteArray, content);
        const QString path = content.isNull() ? dir.filePath("absent.xml") : writeFile(content);
        ClientConfiguration configuration(path);
        configuration.load();
        QVERIFY(configuration.values().isEmpty());
        // A readable file without a client element still gets the computed addresses; an
        // unreadable one gets nothing, not even those.
        QVERIFY(configuration.text().isEmpty());
    }

    void textKeepsLineEndsAsLineFeeds()
    {
        // The CRLF line ends must come back as LF, and the é checks that the bytes are read as
        // UTF-8.
        ClientConfiguration configuration(writeFile("<root>\r\n<client a=\"é\"/>\r\n</root>\r\n"));
        configuration.load();
        QCOMPARE(configuration.text(), QStringLiteral("<root>\n<client a=\"é\"/>\n</root>\n"));
        QCOMPARE(configuration.value("a"), QStringLiteral("é"));
    }

    void onlyKnownSettingsChange()
    {
        ClientConfiguration configuration(writeFile("<root><client closeFunc=\"hide\"/></root>"));
        configuration.load();
        // setValue refuses a name the file did not hold, here autoStart, and adds nothing.
        // closeFunc was loaded, so it may change.
        QVERIFY(!configuration.setValue("autoStart", "true"));
        QVERIFY(!configuration.values().contains("autoStart"));
        QVERIFY(configuration.setValue("closeFunc", "closeapp"));
        QCOMPARE(configuration.value("closeFunc"), QStringLiteral("closeapp"));
    }

    void writtenAsUtf8WithoutByteOrderMark()
    {
        const QString path = writeFile("<root><client/></root>");
        ClientConfiguration configuration(path);
        configuration.load();
        configuration.setText(QStringLiteral("<root>\n<client language=\"中文\"/>\n</root>\n"));
        // Checks that the file's bytes equal the plain UTF-8 encoding of the text, with no byte
        // order mark in front.
        QVERIFY(configuration.writeText().ok());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QString("<root>\n<client language=\"中文\"/>\n</root>\n").toUtf8());
    }

private:
    QString writeFile(const QByteArray& content)
    {
        // The counter gives each call its own file name: conf1.xml, then conf2.xml, and so on.
        const QString path = dir.filePath(QStringLiteral("conf%1.xml").arg(++files));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

    QTemporaryDir dir;
    int files = 0;
};

ZQA_TEST_CLASS(TestClientConfiguration)
#include "testclientconfiguration.moc"
