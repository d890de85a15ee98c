// A check the user asked for always ends in a visible answer within 10 s: with the service
// down, with an error status, with an answer that cannot be read and with no answer at all the
// dialog says why, in the client's language, with Retry; Retry asks again in the same dialog.
// The dialogs are saved as screenshots into the test output folder.
#include "fakeupdatehost.h"
#include "update/updatecheck.h"
#include "language/nativelanguage.h"
#include "update/updatedlg.h"
#include "zqa_test.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

namespace {

// A loopback service whose answer the test sets: a status and a body, or silence.
class ScriptedService : public QObject
{
public:
    // Listens on any free loopback port. Each request is answered from status, body and silent as
    // they stand when its headers are complete, so a test can change them between requests.
    ScriptedService()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                // Bytes gather until the blank line that ends the headers arrives; any request
                // body is not awaited.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    request += socket->readAll();
                    // When silent, the request is left unanswered and the connection stays open,
                    // so the client runs into its own timeout.
                    if (!request.contains("\r\n\r\n") || silent)
                        return;
                    // Cleared so the next request starts from an empty buffer.
                    request.clear();
                    // The reason phrase is always "Status"; only the code and the body vary, and
                    // Content-Length matches the body.
                    socket->write("HTTP/1.1 " + QByteArray::number(status) + " Status\r\n"
                                  "Content-Type: application/json\r\nConnection: close\r\n"
                                  "Content-Length: " + QByteArray::number(body.size())
                                  + "\r\n\r\n" + body);
                    // disconnectFromHost closes the connection only after the written answer has
                    // gone out.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // A base URL with no path, handed straight to doCheckUpdate.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }

    int status = 200;
    QByteArray body;
    bool silent = false;

private:
    QTcpServer server;
    QByteArray request;
};

} // namespace

class UpdateCheckFailureTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answersWithinTenSeconds_data();
    void answersWithinTenSeconds();
    void retryAsksAgainInTheSameDialog();
    void speaksTheClientsLanguage();
};

// The dialog as the program shows it, with the program's style sheet.
void UpdateCheckFailureTest::initTestCase()
{
    // Loaded from the Qt resources so the screenshots look as they do in the program.
    QFile styleSheet(":/qss/velk");
    QVERIFY(styleSheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
}

void UpdateCheckFailureTest::answersWithinTenSeconds_data()
{
    // mode picks the service's behaviour: "down", "bad", "silent" or a status number. said is the
    // text the dialog must show.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("said");
    QTest::newRow("service down") << "down"
        << "The update service could not be reached (Connection refused). Please check the "
           "network and try again.";
    QTest::newRow("HTTP error") << "503"
        << "The update service answered with an error (HTTP 503). Please try again later.";
    QTest::newRow("bad answer") << "bad"
        << "The update service sent an answer that could not be read. Please try again later.";
    QTest::newRow("no answer") << "silent"
        << "The update service did not answer within 8 seconds. Please try again later.";
}

void UpdateCheckFailureTest::answersWithinTenSeconds()
{
    QFETCH(QString, mode);
    QFETCH(QString, said);
    ScriptedService service;
    QString url = service.url();
    if (mode == "down") {
        QTcpServer closed;  // a port that was free a moment ago: nothing listens there now
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        // Only the port number is kept; the listener closes when it leaves scope at the end of
        // this branch, before the check starts.
        url = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    } else if (mode == "bad") {
        // A 200 answer whose body is HTML, not JSON.
        service.body = "<html>maintenance</html>";
    } else if (mode == "silent") {
        service.silent = true;
    } else {
        // The mode is a status number here. The body is well-formed JSON, so only the status can
        // fail the check.
        service.status = mode.toInt();
        service.body = R"({"code":0,"ret":{"type":"0","deployment":"html"}})";
    }

    FakeUpdateHost host;
    host.values = {{"language", "en"}};
    UpdateCheck check(host);
    QString shown;
    QString title;
    bool retryVisible = false;
    QString closeText;
    QTimer watcher;
    // Polls every 20 ms for the modal dialog. It reads the dialog once, when stack page 2 is shown
    // and nothing has been recorded yet.
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<updateDlg*>(QApplication::activeModalWidget());
        if (!dialog || !shown.isEmpty() || !dialog->isVisible())
            return;
        if (dialog->findChild<QStackedWidget*>("stack")->currentIndex() != 2)
            return;
        shown = dialog->findChild<QLabel*>("lb_info")->text();
        title = dialog->windowTitle();
        retryVisible = dialog->findChild<QPushButton*>("checkRetryButton")->isVisible();
        closeText = dialog->findChild<QPushButton*>("pb_ok")->text();
        QDir().mkpath(QStringLiteral(ZQA_BUILD_DIR "/test-output/update-check"));
        dialog->grab().save(QStringLiteral(ZQA_BUILD_DIR "/test-output/update-check/") + mode + ".png");
        // Rejecting closes the modal dialog so the check can return.
        dialog->reject();
    });
    watcher.start(20);
    check.doCheckUpdate(url, QString(), QString(), "1.0.0", true);
    // Every case, including the 8-second no-answer case, must show its answer within 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);
    QCOMPARE(shown, said);
    QCOMPARE(title, QString("ZQA300 Update"));
    QVERIFY(retryVisible);
    QCOMPARE(closeText, QString("Close"));
}

void UpdateCheckFailureTest::retryAsksAgainInTheSameDialog()
{
    ScriptedService service;
    service.status = 500;
    FakeUpdateHost host;
    host.values = {{"language", "en"}};
    UpdateCheck check(host);
    QStringList texts;
    updateDlg* first = nullptr;
    bool sameDialog = false;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<updateDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        const QString text = dialog->findChild<QLabel*>("lb_info")->text();
        // A text is recorded only when it differs from the last one, so texts holds the sequence
        // of distinct messages.
        if (texts.isEmpty() || texts.last() != text)
            texts.append(text);
        // At the first error the service is switched to a 200 answer with {"code":1} before Retry
        // is clicked, so the retried check finds the latest version.
        if (!first && text.contains("HTTP 500")) {
            first = dialog;
            service.status = 200;
            service.body = R"({"code":1})";
            dialog->findChild<QPushButton*>("checkRetryButton")->click();
        } else if (text == "The current version is the latest version") {
            // True only if Retry reused the dialog that showed the error.
            sameDialog = dialog == first;
            dialog->reject();
        }
    });
    watcher.start(20);
    check.doCheckUpdate(service.url(), QString(), QString(), "1.0.0", true);
    QTRY_VERIFY_WITH_TIMEOUT(texts.contains("The current version is the latest version"), 10000);
    QVERIFY(sameDialog);
    QCOMPARE(texts.first(),
             QString("The update service answered with an error (HTTP 500). Please try again later."));
}

void UpdateCheckFailureTest::speaksTheClientsLanguage()
{
    FakeUpdateHost host;
    host.values = {{"language", "de-DE"}};
    NativeLanguage language;
    // The language is selected before the dialog is built, so its texts come out in German.
    QVERIFY(language.select("de-DE"));
    updateDlg dialog(host);
    QCOMPARE(dialog.windowTitle(), QString("ZQA300-Aktualisierung"));
    dialog.showLatestVersionInfo();
    QCOMPARE(dialog.findChild<QPushButton*>("pb_ok")->text(), QString("OK"));
    QCOMPARE(dialog.findChild<QPushButton*>("cancelButton")->text(), QString("Abbrechen"));
    // After a check failure, the same pb_ok button reads Schließen instead of OK.
    dialog.showCheckFailure("x");
    QCOMPARE(dialog.findChild<QPushButton*>("checkRetryButton")->text(), QString("Wiederholen"));
    QCOMPARE(dialog.findChild<QPushButton*>("pb_ok")->text(), QString("Schließen"));
    FakeUpdateHost english;
    english.values = {{"language", "en"}};
    // Switched back to English so the English dialog built next shows English texts.
    QVERIFY(language.select("en"));
    updateDlg englishDialog(english);
    englishDialog.showLatestVersionInfo();
    QCOMPARE(englishDialog.findChild<QPushButton*>("pb_ok")->text(), QString("OK"));
    QCOMPARE(englishDialog.findChild<QPushButton*>("cancelButton")->text(), QString("Cancel"));
}

ZQA_TEST_CLASS(UpdateCheckFailureTest)
#include "updatecheckfailuretest.moc"
