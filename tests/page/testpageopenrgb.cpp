// Another program drives the keyboard through the OpenRGB SDK server, with a client nobody
// here wrote (the npm package openrgb-sdk, run by node): switched on in Settings, it lists the
// keyboard with its effects as modes, sets a steady red and then a breathing blue; each reaches
// the simulated keyboard's lighting property and the profile document on disk (its earlier
// text kept in the history), and the Lighting view names the client. A second client and two
// clients sending broken packets do not disturb the first.

#include "keyboardpagetest.h"
#include "zqa_test.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QtTest>

namespace {

// Asks the system for an unused loopback port by listening on port 0 and reading back the port it
// assigned; the probe closes when it goes out of scope, leaving the port for the program to take,
// and a failed listen returns 0, which the test checks.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace

class TestPageOpenRgb : public KeyboardPageTest {
    Q_OBJECT

    QByteArray conf() const
    {
        // A missing or unreadable conf.xml yields an empty array, so every contains() check on it
        // fails instead of passing by accident.
        QFile file(session->appPath("Resources/profiles/conf.xml"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs the published client for one step; its report.
    QJsonObject client(quint16 port, const QString& step)
    {
        // The script gets the port and the step name as arguments and is expected to print one
        // JSON object, its report, on standard output.
        QProcess node;
        node.start(QStringLiteral("node"), {QStringLiteral(ZQA_SOURCE_DIR "/tests/openrgb/client/drive.js"),
                                            QString::number(port), step});
        // A client still running after 30 seconds is killed and reaped, so no node process
        // outlives the step; its partial output then usually fails to parse.
        if (!node.waitForFinished(30000)) {
            node.kill();
            node.waitForFinished();
        }
        const QByteArray output = node.readAllStandardOutput();
        // Only the first 600 bytes are logged, enough to see the report without flooding the test
        // log.
        qInfo().noquote() << step << output.left(600);
        if (!node.readAllStandardError().isEmpty())
            qWarning() << "node said something on its error output";
        // Empty or malformed output gives an empty object, so each value() below reads as 0 or an
        // empty string and the comparisons fail with a readable mismatch.
        return QJsonDocument::fromJson(output).object();
    }

    int historyVersions() const
    {
        // Counts the files kept in the history folder; compared before and after a change to show
        // that the earlier text was saved as a new version.
        return QDir(session->appPath("view/xml/history/configuration.xml")).entryList(QDir::Files).size();
    }

private slots:
    void clientDrivesKeyboardAndProfile()
    {
        // A missing tool fails the test rather than skipping it, so a machine without node cannot
        // pass silently.
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()
            || !QFile::exists(QStringLiteral(ZQA_SOURCE_DIR "/tests/openrgb/client/node_modules/openrgb-sdk/package.json")))
            QFAIL("node or openrgb-sdk is missing: run script/bootstrap");
        DevToolsClient& page = this->page();
        // The server must start switched off, so the later toggle switches it on.
        QVERIFY(conf().contains("openrgbServer=\"false\""));
        const quint16 port = freeLoopbackPort();
        QVERIFY(port != 0);

        QVERIFY(page.click("#nav [data-view=settings]"));
        QVERIFY(page.waitFor("document.querySelector('#setting-openrgb')"));
        // The port is typed before the switch is turned on, so the server's first listen uses the
        // free port found above.
        QVERIFY(retype("#setting-openrgb-port", QString::number(port)));
        QTRY_VERIFY_WITH_TIMEOUT(conf().contains(QStringLiteral("openrgbPort=\"%1\"").arg(port).toUtf8()), 5000);
        QVERIFY(page.click("label[for=setting-openrgb]"));
        QTRY_VERIFY_WITH_TIMEOUT(conf().contains("openrgbServer=\"true\""), 5000);
        // On failure the message carries the status text and every toast, joined with " / ".
        QVERIFY2(page.waitFor(QStringLiteral("document.querySelector('#openrgb-status')?.textContent.includes('%1')").arg(port)),
                 qPrintable(text("#openrgb-status") + " | " + page.evaluate("[...document.querySelectorAll('.toast')].map(t => t.textContent).join(' / ')").toString()));
        session->screenshot(QStringLiteral("openrgb-settings"));

        // Read before any client runs, so the check after the static step can show that the steady
        // red is a change and not the starting value.
        const QString lightingBefore = session->simProperty(1, 8);
        const int versionsBefore = historyVersions();
        const QJsonObject first = client(port, QStringLiteral("static"));
        QCOMPARE(first.value("count").toInt(), 1);
        QCOMPARE(first.value("protocol").toInt(), 5);
        const QJsonObject device = first.value("device").toObject();
        QCOMPARE(device.value("name").toString(), QStringLiteral("ZQA300"));
        QCOMPARE(device.value("type").toInt(), 5); // keyboard
        QCOMPARE(device.value("serial").toString(), QStringLiteral("SN00000001"));
        QCOMPARE(device.value("modes").toArray().toVariantList(),
                 QVariantList({"Static", "Breathing", "Wave", "Reactive", "Spectrum Cycle", "Off"}));
        QCOMPARE(device.value("activeMode").toString(), QStringLiteral("Static"));
        QCOMPARE(device.value("colors").toArray().first().toObject().value("red").toInt(), 255);

        QVERIFY(lightingBefore != QStringLiteral("0x01,0x64,0x03,0xff,0x00,0x00,0x00,0x00"));
        // Compared at once with no polling wait: the property must already hold the new value when
        // the client step has finished.
        QCOMPARE(session->simProperty(1, 8), QStringLiteral("0x01,0x64,0x03,0xff,0x00,0x00,0x00,0x00"));
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains(
                                     "<lighting effect=\"static\" brightness=\"100\" speed=\"3\" color=\"#ff0000\""), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(historyVersions() > versionsBefore, 5000);

        const QJsonObject second = client(port, QStringLiteral("breathing"));
        // The breathing step reports, besides its own result, whether both broken clients were
        // closed and what a second client saw, all in one object.
        QCOMPARE(second.value("brokenClientsClosed").toArray().toVariantList(), QVariantList({true, true}));
        QCOMPARE(second.value("secondCount").toInt(), 1);
        QCOMPARE(second.value("device").toObject().value("activeMode").toString(), QStringLiteral("Breathing"));
        QCOMPARE(session->simProperty(1, 8), QStringLiteral("0x02,0x3c,0x02,0x00,0x00,0xff,0x00,0x00"));
        QTRY_VERIFY_WITH_TIMEOUT(session->documentOnDisk().contains(
                                     "<lighting effect=\"breathing\" brightness=\"60\" speed=\"2\" color=\"#0000ff\""), 5000);

        QVERIFY(page.click("#nav [data-view=lighting]"));
        QVERIFY(page.waitFor("document.querySelector('#lighting-source')?.textContent === \"Lighting set by OpenRGB client 'Home Assistant'\""));
        QVERIFY(page.waitFor("document.querySelector('#effect-choices [aria-checked=true]')?.dataset.value === 'breathing'"));
        session->screenshot(QStringLiteral("openrgb-lighting"));

        // Off again: nothing listens on the port any more.
        QVERIFY(page.click("#nav [data-view=settings]"));
        QVERIFY(page.click("label[for=setting-openrgb]"));
        QTRY_VERIFY_WITH_TIMEOUT(conf().contains("openrgbServer=\"false\""), 5000);
        // A connection that fails within 2 seconds shows the server stopped listening once the
        // switch was turned off.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(!probe.waitForConnected(2000));
    }
};

ZQA_TEST_CLASS(TestPageOpenRgb)
#include "testpageopenrgb.moc"
