// The update check against the development server: the request line the server saw and what
// each answer leads to (the offer, the information page, nothing), for manual and silent
// checks.
#include "fakeupdatehost.h"
#include "logcapture.h"
#include "testpackages.h"
#include "update/updatecheck.h"
#include "update/updatedlg.h"
#include "updateserverprocess.h"
#include "zqa_test.h"

#include <QApplication>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Page value recorded when no update dialog appeared. It matches the -1 in the page column for
// checks that are expected to stay silent.
constexpr int noDialog = -1;

} // namespace

class UpdateCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void answerRules_data();
    void answerRules();
    void dialogIsCentredOverMainWindow();
    void newCheckReplacesDialog();

private:
    // Starts the development server, answering every check with answer and status.
    bool startServer(const QByteArray& answer, int status = 200);

    // A new temporary folder is made for each test function. It holds the answer file that the
    // server reads.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<UpdateServerProcess> server;
    // What runCheck's watcher saw of the dialog. page keeps noDialog unless a dialog opened. kinds
    // is compared only when the offer page (0) was expected.
    struct Seen {
        int page = noDialog;
        QStringList kinds;
    };
    // Runs one check; every dialog it opens is looked at and closed.
    void runCheck(FakeUpdateHost& host, bool manual, const QString& loggedText, Seen& seen,
                  int* found);
};

void UpdateCheckTest::init()
{
    // Made before each test, so that startServer has a folder to write answer.json into.
    folder = std::make_unique<QTemporaryDir>();
}

void UpdateCheckTest::cleanup()
{
    // The server process is released first, while the answer file it was started with still
    // exists. The folder goes after it.
    server.reset();
    folder.reset();
}

bool UpdateCheckTest::startServer(const QByteArray& answer, int status)
{
    // The server gets the answer body by path through --upgrade and the HTTP status through
    // --upgrade-status. If the write or the start fails, this returns false and the caller's
    // QVERIFY fails.
    const QString answerFile = folder->filePath("answer.json");
    if (!TestPackages::writeFile(answerFile, answer))
        return false;
    server = std::make_unique<UpdateServerProcess>(QStringList{
        "--upgrade", answerFile, "--upgrade-status", QString::number(status)});
    return server->start();
}

void UpdateCheckTest::answerRules_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<int>("page");  // -1: no dialog, 0: the offer, 2: up to date
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("kinds");

    // An offer for two kinds. The deployment string is split at its commas into the offered kinds,
    // here client and html.
    const QByteArray offer = R"({"code":0,"ret":{"type":"0","deployment":"client,html",)"
                             R"("clientPackage":"http://h/pkg/c","devicePackage":"http://h/pkg/h"}})";
    QTest::newRow("code 0 offers, silent") << offer << 200 << false << 0 << true
                                           << QStringList{"client", "html"};
    QTest::newRow("code 0 offers, manual") << offer << 200 << true << 0 << true
                                           << QStringList{"client", "html"};
    QTest::newRow("code 1, manual: up to date")
        << QByteArray(R"({"code":1})") << 200 << true << 2 << false << QStringList();
    QTest::newRow("code 1, silent: nothing")
        << QByteArray(R"({"code":1})") << 200 << false << noDialog << false << QStringList();
    // A check the user asked for always ends in an answer: what offers nothing to show is a bad
    // answer then (the information page with the reason and Retry); a silent check stays quiet.
    QTest::newRow("code 2, manual: bad answer")
        << QByteArray(R"({"code":2,"ret":{"type":"0","deployment":"html"}})") << 200 << true
        << 2 << false << QStringList();
    QTest::newRow("code 2, silent: nothing")
        << QByteArray(R"({"code":2,"ret":{"type":"0","deployment":"html"}})") << 200 << false
        << noDialog << false << QStringList();
    // A code given as the string "1" is expected to act like code 0: the offer page is shown and
    // FindNewVersion fires once.
    QTest::newRow("code \"1\" as text counts as 0")
        << QByteArray(R"({"code":"1","ret":{"type":"0","deployment":"html"}})") << 200 << true
        << 0 << true << QStringList{"html"};
    // With type as the number 0 rather than the string "0", FindNewVersion still fires. The dialog
    // shows the information page (2), not the offer.
    QTest::newRow("type 0 as a number")
        << QByteArray(R"({"code":0,"ret":{"type":0,"deployment":"html"}})") << 200 << true
        << 2 << true << QStringList();
    QTest::newRow("type \"1\"")
        << QByteArray(R"({"code":0,"ret":{"type":"1","deployment":"html"}})") << 200 << true
        << 2 << true << QStringList();
    QTest::newRow("type \"1\", silent")
        << QByteArray(R"({"code":0,"ret":{"type":"1","deployment":"html"}})") << 200 << false
        << noDialog << true << QStringList();
    QTest::newRow("empty deployment")
        << QByteArray(R"({"code":0,"ret":{"type":"0","deployment":""}})") << 200 << true
        << 2 << true << QStringList();
    // The empty piece between the two commas is kept, so three kinds are offered with an empty one
    // in the middle. This silent check still shows the offer.
    QTest::newRow("client,,html keeps the empty kind")
        << QByteArray(R"({"code":0,"ret":{"type":"0","deployment":"client,,html"}})") << 200
        << false << 0 << true << QStringList{"client", "", "html"};
    QTest::newRow("code 0 without ret")
        << QByteArray(R"({"code":0})") << 200 << true << 2 << false << QStringList();
    QTest::newRow("no code") << QByteArray(R"({"ret":{"type":"0","deployment":"html"}})") << 200
                             << true << 2 << false << QStringList();
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << 200 << true << 2
                              << false << QStringList();
    QTest::newRow("not JSON, silent") << QByteArray("<html>busy</html>") << 200 << false
                                      << noDialog << false << QStringList();
    // A non-200 status counts as an error whatever the body holds. There is no FindNewVersion, and
    // the manual check ends on the information page.
    QTest::newRow("HTTP 500 with an offer in its body")
        << offer << 500 << true << 2 << false << QStringList();
    QTest::newRow("HTTP 500, silent") << offer << 500 << false << noDialog << false << QStringList();
}

void UpdateCheckTest::answerRules()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(bool, manual);
    QFETCH(int, page);
    QFETCH(bool, found);
    QFETCH(QStringList, kinds);
    QVERIFY(startServer(answer, status));

    FakeUpdateHost host;
    host.values.insert("version", "1.0.0");
    int foundCount = 0;
    // For a 200 answer, runCheck waits until the body itself appears as a log line. For any other
    // status it waits for an error line, marked by the "Error: " prefix in loggedText.
    const QString logged = status == 200 ? QString::fromUtf8(answer) : QString("Error: ");
    Seen seen;
    runCheck(host, manual, logged, seen, &foundCount);
    QCOMPARE(seen.page, page);
    // found is a flag in the data but is counted here, so a second FindNewVersion for one check
    // fails the comparison.
    QCOMPARE(foundCount, found ? 1 : 0);
    if (page == 0)
        QCOMPARE(seen.kinds, kinds);
    // Without a keyboard the id and firmware version still go out, empty.
    QTRY_COMPARE(server->requests(),
             QStringList{"request GET /api/system/upgrade?deviceid=&fwversion=&noencrypt=1&test=1"
                         "&version=1.0.0 range=-"});
}

void UpdateCheckTest::runCheck(FakeUpdateHost& host, bool manual, const QString& loggedText,
                               Seen& seen, int* found)
{
    LogCapture log;
    UpdateCheck check(host);
    // Each FindNewVersion emission raises the caller's counter by one.
    connect(&check, &UpdateCheck::FindNewVersion, this, [found] { ++*found; });
    QTimer watcher;
    // Polls every 20 ms for a modal update dialog. When one is up, it records the stack page and
    // the offered kinds, then rejects the dialog, so a modal dialog cannot hold the test.
    connect(&watcher, &QTimer::timeout, this, [&seen] {
        auto* dialog = qobject_cast<updateDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen.page = dialog->findChild<QStackedWidget*>("stack")->currentIndex();
        seen.kinds = dialog->offeredKinds();
        dialog->reject();
    });
    watcher.start(20);
    // An empty device id and firmware version are passed. The request comparison in answerRules
    // expects them as empty query values.
    check.doCheckUpdate(server->url(QString()), QString(), QString(), "1.0.0", manual);
    // Every answer, or the error, is logged once the check has ended; the dialog it shows (at
    // once, without waiting inside the check) has been looked at and closed.
    const auto ended = [&] {
        const bool logged = loggedText.startsWith("Error: ") ? log.text().contains("] Error: ")
                                                             : log.hasLine(loggedText);
        return logged && !qobject_cast<updateDlg*>(QApplication::activeModalWidget());
    };
    // Waits up to 10 s for both conditions: the answer or the error has been logged, and no modal
    // update dialog is left open.
    QTRY_VERIFY_WITH_TIMEOUT(ended(), 10000);
}

void UpdateCheckTest::dialogIsCentredOverMainWindow()
{
    // Code 1 on a manual check shows the information page, so a dialog appears whose position can
    // be read.
    QVERIFY(startServer(R"({"code":1})"));
    FakeUpdateHost host;
    // The 600 by 380 dialog is expected centred on this window. x = 100 + 512 - 300 = 312 and y =
    // 50 + 350 - 190 = 210, with 1024 and 700 as the sizes that are halved.
    host.window = QRect(100, 50, 1025, 701);
    UpdateCheck check(host);
    QPoint position;
    QTimer::singleShot(200, this, [&position] {
        if (auto* dialog = qobject_cast<updateDlg*>(QApplication::activeModalWidget())) {
            position = dialog->pos();
            dialog->reject();
        }
    });
    // The device name "ZQA 300" goes out percent-encoded, its space written as %20, as the request
    // comparison below shows.
    check.doCheckUpdate(server->url("/"), "ZQA 300", "2.1", "1.0.0", true);
    QTRY_VERIFY(!position.isNull());
    QCOMPARE(position, QPoint(100 + 1024 / 2 - 600 / 2, 50 + 700 / 2 - 380 / 2));
    QTRY_COMPARE(server->requests(),
                 QStringList{"request GET /api/system/upgrade?deviceid=ZQA%20300&fwversion=2.1"
                             "&noencrypt=1&test=1&version=1.0.0 range=-"});
}

void UpdateCheckTest::newCheckReplacesDialog()
{
    QVERIFY(startServer(R"({"code":1})"));
    FakeUpdateHost host;
    UpdateCheck check(host);
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [] {
        if (auto* dialog = qobject_cast<updateDlg*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    watcher.start(20);
    check.doCheckUpdate(server->url(QString()), QString(), QString(), "1", true);
    // QTRY is used because the dialog exists only after the server's answer has arrived.
    QTRY_VERIFY(check.dialog());
    // A QPointer turns null when the dialog it watches is deleted, which is what the second check
    // is expected to do to this dialog.
    QPointer<updateDlg> first = check.dialog();
    // The watcher has rejected the first dialog, so it is hidden but still exists until the next
    // check runs.
    QTRY_VERIFY(first->isHidden());
    check.doCheckUpdate(server->url(QString()), QString(), QString(), "1", true);
    QTRY_VERIFY(first.isNull());
    QVERIFY(check.dialog());
}

ZQA_TEST_CLASS(UpdateCheckTest)
#include "updatechecktest.moc"
