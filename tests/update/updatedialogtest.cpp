// The update dialog as a user meets it: its pages (saved as screenshots into the test output
// folder), which offered kinds start a download, the progress bar, the restart offer after a
// staged client (its version left for the Updater to record), the page package installed
// into view/, and the dialog's texts in each of the client's languages.
#include "fakeupdatehost.h"
#include "testpackages.h"
#include "language/languagerule.h"
#include "language/nativelanguage.h"
#include "update/updatedlg.h"
#include "update/updaterhandoff.h"
#include "update/updaterun.h"
#include "update/updatestaging.h"
#include "updateserverprocess.h"
#include "zqa_test.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The view folder sits beside the test executable. init and cleanup delete it, so page installs
// start from nothing.
QString viewFolder()
{
    return QCoreApplication::applicationDirPath() + "/view";
}

// What a screen reader reads for the widget.
QString accessibleName(QWidget* widget)
{
    // queryAccessibleInterface may return null. In that case an empty name is returned, and a
    // comparison against a real name fails.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// conf.xml text holding client version 1.0.0. Tests compare host.text with it afterwards to show
// that the dialog did not rewrite the settings.
const char* const confWithVersion =
    "<?xml version=\"1.0\"?>\n<root>\n\t<client version=\"1.0.0\" language=\"en\" />\n</root>\n";

} // namespace

class UpdateDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pagesLookAsDesigned_data();
    void pagesLookAsDesigned();
    void offeredKindsStartDownloads_data();
    void offeredKindsStartDownloads();
    void progressIgnoresUnknownTotals();
    void failedDownloadSaysSo();
    void clientAndPageInstall();
    void speaksTheClientsLanguage_data();
    void speaksTheClientsLanguage();
    void followsTheLanguageWhileOpen();
    void failureFollowsTheLanguage();

private:
    QJsonObject packageInfo(const QString& clientUrl, const QString& pageUrl) const;
    static QString outputFolder();

    // Holds the package files that the development server serves under /pkg/ for the whole test
    // case.
    QTemporaryDir served;
    std::unique_ptr<UpdateServerProcess> server;
    // One fake host is shared by every test function. init puts back its text, values and write
    // counter.
    FakeUpdateHost host;
};

void UpdateDialogTest::initTestCase()
{
    // The program's style sheet styles the dialog by object name.
    QFile styleSheet(":/qss/velk");
    QVERIFY(styleSheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
    // The packages below are signed with the main keys. Giving the host the matching public key
    // lets them pass verification.
    host.key = TestPackages::mainKeys().publicPem;
    // client 2.0.0 and html 2.0.1 are both newer than the installed 1.0.0. The html package
    // carries a nested image folder and an xml profile, to show how those are installed.
    QVERIFY(TestPackages::writeFile(served.filePath("client.bin"),
                      TestPackages::build("client", "2.0.0", {{"c/velk", "new program"}})));
    QVERIFY(TestPackages::writeFile(served.filePath("html.bin"),
                      TestPackages::build("html", "2.0.1",
                                          {{"h/index.html", "new page"},
                                           {"h/xml/profile.xml", "<p>new</p>"},
                                           {"h/img/sub/key.png", "png"}})));
    server = std::make_unique<UpdateServerProcess>(QStringList{"--packages", served.path()});
    QVERIFY(server->start());
}

void UpdateDialogTest::init()
{
    // Each test starts with no staged update, no updates or view folder, and a fresh version
    // record. Earlier installs therefore cannot make updateReady or the view tree pass by
    // themselves.
    UpdaterHandoff::resetFlags();
    deleteFolder(updatesRoot());
    deleteFolder(viewFolder());
    QFile::remove(UpdateRun::versionRecordPath());
    QVERIFY(TestPackages::writeFreshVersionRecord());  // as a fresh installation has it
    host.text = confWithVersion;
    host.values = {{"version", "1.0.0"}};
    // Reset so that host.writes counts only this test's writes to conf.
    host.writes = 0;
}

void UpdateDialogTest::cleanup()
{
    QFile::remove(UpdateRun::versionRecordPath());
    QVERIFY(TestPackages::writeFreshVersionRecord());  // as a fresh installation has it
    deleteFolder(updatesRoot());
    deleteFolder(viewFolder());
}

QString UpdateDialogTest::outputFolder()
{
    // Screenshots go under the build tree, which outlives the temporary folders. The failure test
    // writes into the same folder.
    return QStringLiteral(ZQA_BUILD_DIR) + "/test-output/update-dialog";
}

QJsonObject UpdateDialogTest::packageInfo(const QString& clientUrl, const QString& pageUrl) const
{
    // firmwarePackage is empty, so no firmware step runs. A test that offers only one kind passes
    // an empty URL for the other.
    return QJsonObject{{"type", "0"}, {"clientPackage", clientUrl}, {"devicePackage", pageUrl},
                       {"firmwarePackage", ""}};
}

void UpdateDialogTest::pagesLookAsDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("offer") << "offer";
    QTest::newRow("progress") << "progress";
    QTest::newRow("latest") << "latest";
    QTest::newRow("restart") << "restart";
}

void UpdateDialogTest::pagesLookAsDesigned()
{
    QFETCH(QString, name);
    updateDlg dialog(host);
    // Fixed size and layout checks: a changed size, frame flag or child geometry fails here before
    // any screenshot is taken.
    QCOMPARE(dialog.size(), QSize(600, 380));
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    auto* stack = dialog.findChild<QStackedWidget*>("stack");
    auto* button = dialog.findChild<QPushButton*>("uninstallButton");
    QCOMPARE(dialog.findChild<QPushButton*>("btn_closeSetuper")->geometry(), QRect(562, 20, 18, 18));
    QCOMPARE(stack->geometry(), QRect(10, 60, 580, 310));
    if (name == "progress") {
        // Empty URLs are enough for this page. The click moves the stack to the progress page (1),
        // and the bar is set to 42 only for the screenshot.
        dialog.setUpdateInfo(packageInfo("", ""), {"client"});
        button->click();
        dialog.findChild<QProgressBar*>("pb_install")->setValue(42);
        QCOMPARE(stack->currentIndex(), 1);
    } else if (name == "latest") {
        dialog.showLatestVersionInfo();
        QCOMPARE(dialog.findChild<QLabel*>("lb_info")->text(),
                 QString("The current version is the latest version"));
    } else if (name == "restart") {
        // A file is put in the staged client folder before clientUnpacked reports 2.0.0 as
        // unpacked. After that the dialog shows the restart offer on its first page.
        QVERIFY(TestPackages::writeFile(UpdaterHandoff::stagedClientFolder() + "/velk", "x"));
        dialog.setUpdateInfo(packageInfo(server->url("/pkg/client.bin"), ""), {"client"});
        dialog.run().clientUnpacked("2.0.0");
        QCOMPARE(button->text(), QString("Restart Now"));
        QCOMPARE(dialog.findChild<QLabel*>("lb_text")->text(),
                 QString("The download is complete,Restart now?"));
        // The button now only asks for the restart: no download starts.
        QSignalSpy restart(&dialog, &updateDlg::needupdate);
        button->click();
        QCOMPARE(restart.count(), 1);
        QCOMPARE(stack->currentIndex(), 0);
        // No client.bin.download file appears in the client kind folder, so the click began no
        // download.
        QVERIFY(!QFileInfo::exists(kindFolder("client") + "client.bin.download"));
    } else {
        QCOMPARE(button->text(), QString("Update"));
        QCOMPARE(button->pos(), QPoint(300, 190));
    }
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(QDir().mkpath(outputFolder()));
    // grab renders the dialog as shown, style sheet and background included. The same image is
    // saved and then sampled for its colour.
    const QImage shot = dialog.grab().toImage();
    QVERIFY(shot.save(outputFolder() + "/" + name + ".png"));
    // The background image is drawn: a dark pixel inside the frame, not the default grey.
    QCOMPARE(shot.pixelColor(300, 200).red() < 0x40, true);
}

void UpdateDialogTest::offeredKindsStartDownloads_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<bool>("withClientUrl");
    QTest::addColumn<QStringList>("downloaded");
    // Row one offers client without a URL, so only html is downloaded and installed. Row two shows
    // kinds are matched case-sensitively: "Client" starts nothing. Row three shows an empty kind
    // is skipped without stopping html.
    QTest::newRow("client and html, no client URL") << QStringList{"client", "html"} << false
                                                     << QStringList{"html"};
    QTest::newRow("Client with a capital C") << QStringList{"Client"} << true << QStringList();
    QTest::newRow("an empty kind") << QStringList{"", "html"} << true << QStringList{"html"};
}

void UpdateDialogTest::offeredKindsStartDownloads()
{
    QFETCH(QStringList, kinds);
    QFETCH(bool, withClientUrl);
    QFETCH(QStringList, downloaded);
    updateDlg dialog(host);
    dialog.setUpdateInfo(packageInfo(withClientUrl ? server->url("/pkg/client.bin") : QString(),
                                     server->url("/pkg/html.bin")),
                         kinds);
    dialog.findChild<QPushButton*>("uninstallButton")->click();
    // When html is expected, waiting for index.html lets that download finish before the fixed
    // wait below.
    if (downloaded.contains("html"))
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(viewFolder() + "/index.html"), 10000);
    // The extra 300 ms gives a download that should not happen the time to show itself before the
    // absence checks.
    QTest::qWait(300);
    QCOMPARE(QFileInfo::exists(viewFolder() + "/index.html"), downloaded.contains("html"));
    // No client kind folder means nothing was staged for the program in any row, not even where a
    // client URL was given.
    QVERIFY(!QFileInfo::exists(kindFolder("client")));
    QVERIFY(!UpdaterHandoff::updateReady());
}

void UpdateDialogTest::progressIgnoresUnknownTotals()
{
    updateDlg dialog(host);
    auto* bar = dialog.findChild<QProgressBar*>("pb_install");
    // The bar holds a percentage: 30 of 60 gives 50.
    dialog.on_finishPart(30, 60);
    QCOMPARE(bar->value(), 50);
    // A total of 0 or -1 is unknown. Either one leaves the bar at its last value, 50.
    dialog.on_finishPart(10, 0);
    dialog.on_finishPart(10, -1);
    QCOMPARE(bar->value(), 50);
    // 3000000000 of 4000000000 gives 75. Both numbers are beyond the range of a 32-bit int, so the
    // result holds only if the arithmetic keeps them as 64-bit values.
    dialog.on_finishPart(3000000000LL, 4000000000LL);  // beyond 32 bits
    QCOMPARE(bar->value(), 75);
}

void UpdateDialogTest::failedDownloadSaysSo()
{
    updateDlg dialog(host);
    // Only the html kind is offered, from a loopback address where the test expects the download
    // to fail. The failure is reported in the install label.
    dialog.setUpdateInfo(packageInfo(QString(), "http://127.0.0.1:9/pkg/html.bin"), {"html"});
    dialog.findChild<QPushButton*>("uninstallButton")->click();
    auto* label = dialog.findChild<QLabel*>("lb_install");
    QTRY_COMPARE_WITH_TIMEOUT(label->text(),
                              QString("Page update failed: Download failed, please check the network"),
                              10000);
    // After the failure the dialog stays on the progress page (1) with Retry shown.
    QVERIFY(!dialog.findChild<QPushButton*>("retryButton")->isHidden());
    QCOMPARE(dialog.findChild<QStackedWidget*>("stack")->currentIndex(), 1);
}

void UpdateDialogTest::clientAndPageInstall()
{
    // An existing page and a user-edited profile.xml are put in place before the install. They
    // show what the page package replaces and what it keeps.
    QVERIFY(TestPackages::writeFile(viewFolder() + "/index.html", "old page"));
    QVERIFY(TestPackages::writeFile(viewFolder() + "/xml/profile.xml", "<p>mine</p>"));
    updateDlg dialog(host);
    dialog.setUpdateInfo(packageInfo(server->url("/pkg/client.bin"), QString()), {"client"});
    dialog.findChild<QPushButton*>("uninstallButton")->click();
    // updateReady turns true once the client package is staged for the Updater. The stack then
    // stays on page 0, where the restart offer is shown.
    QTRY_VERIFY_WITH_TIMEOUT(UpdaterHandoff::updateReady(), 10000);
    QCOMPARE(dialog.findChild<QStackedWidget*>("stack")->currentIndex(), 0);
    // The version is the Updater's to record, once it has applied the files.
    QCOMPARE(host.text, QString(confWithVersion));
    QCOMPARE(host.writes, 0);
    // The staged version file carries 2.0.0, to be recorded later by the Updater.
    QCOMPARE(TestPackages::readFile(UpdateRun::stagedVersionPath()), QByteArray("2.0.0"));

    // The page package installed: the dialog says so and stays until the user closes it.
    const int reloadsBefore = host.pageReloads;
    updateDlg second(host);
    second.setUpdateInfo(packageInfo(QString(), server->url("/pkg/html.bin")), {"html"});
    second.show();
    // show is needed because the checks below use isVisible, which is false for a widget that was
    // never shown.
    second.findChild<QPushButton*>("uninstallButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(second.findChild<QLabel*>("lb_install")->text(),
                              QString("Update Complete"), 10000);
    QVERIFY(second.isVisible());
    QVERIFY(second.findChild<QPushButton*>("closeButton")->isVisible());
    QVERIFY(!second.findChild<QPushButton*>("retryButton")->isVisible());
    // The user's document stays; the package's copy is the shipped default; the page reloads.
    QCOMPARE(TestPackages::readTree(viewFolder()),
             (QMap<QString, QByteArray>{{"index.html", "new page"},
                                        {"xml/profile.xml", "<p>mine</p>"},
                                        {"xml/profile.default.xml", "<p>new</p>"},
                                        {"img/sub/key.png", "png"}}));
    // Exactly one page reload follows a successful page install.
    QCOMPARE(host.pageReloads, reloadsBefore + 1);
    second.findChild<QPushButton*>("closeButton")->click();
    QTRY_VERIFY(second.isHidden());
}

void UpdateDialogTest::speaksTheClientsLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("offer");
    QTest::addColumn<QString>("update");
    // Each row gives a language code, then the offer text and the Update button text expected in
    // it.
    QTest::newRow("English") << "en" << "Found the new version,update now?" << "Update";
    // An unknown code falls back to the English texts.
    QTest::newRow("unknown code reads English") << "xx" << "Found the new version,update now?"
                                                << "Update";
    QTest::newRow("Simplified Chinese") << "zh" << "发现新版本，是否立即更新？" << "更新";
    // Taiwan and Hong Kong both get the same traditional Chinese texts.
    QTest::newRow("Traditional Chinese, Taiwan") << "zh-TW" << "發現新版本，是否立即更新？" << "更新";
    QTest::newRow("Traditional Chinese, Hong Kong") << "zh-HK" << "發現新版本，是否立即更新？" << "更新";
    QTest::newRow("German") << "de-DE" << "Eine neue Version ist verfügbar. Jetzt aktualisieren?"
                            << "Aktualisieren";
    QTest::newRow("Japanese") << "ja" << "新しいバージョンがあります。今すぐ更新しますか？" << "更新";
    QTest::newRow("Russian") << "ru" << "Доступна новая версия. Обновить сейчас?" << "Обновить";
    QTest::newRow("Korean") << "ko" << "새 버전이 있습니다. 지금 업데이트하시겠습니까?" << "업데이트";
}

void UpdateDialogTest::speaksTheClientsLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, offer);
    QFETCH(QString, update);
    // The language is set in the host's values and through NativeLanguage before the dialog is
    // built, so its first texts already come in that language.
    host.values.insert("language", language);
    NativeLanguage nativeLanguage;
    QVERIFY(nativeLanguage.select(language));
    updateDlg dialog(host);
    QCOMPARE(dialog.findChild<QLabel*>("lb_text")->text(), offer);
    // Whole on the page in every language.
    const QRect offerPlace = dialog.findChild<QLabel*>("lb_text")->geometry();
    // 580 is the width of the stack page the label sits on. On failure, the message prints the
    // label's left and right edges.
    QVERIFY2(offerPlace.left() >= 0 && offerPlace.right() < 580,
             qPrintable(QString("%1, %2").arg(offerPlace.left()).arg(offerPlace.right())));
    QCOMPARE(dialog.findChild<QPushButton*>("uninstallButton")->text(), update);
    // Every text of the language exists and no English text carries the Chinese ellipsis.
    const UpdateTexts texts;
    // Walks every id below IdCount, so a text added without a translation fails with its id
    // printed.
    for (int id = 0; id < UpdateTexts::IdCount; ++id) {
        const QString text = texts.text(UpdateTexts::Id(id));
        QVERIFY2(!text.isEmpty(), qPrintable(QString::number(id)));
        if (LanguageRule::moduleFor(language) == "en")
            QVERIFY2(!text.contains(QString::fromUtf8("。")), qPrintable(text));
    }
    // The OlderVersion reason carries both versions, and the message is expected to name them in
    // every language.
    const QString failure =
        texts.failure("html", {UpdateFailure::Reason::OlderVersion, "1.0", "2.0"});
    QVERIFY2(failure.contains("1.0") && failure.contains("2.0"), qPrintable(failure));
}

// The language setting changes (as setConf changes it in the program) while the dialog is on
// the screen: its words change at once, as widgets, as a screen reader reads them and as drawn.
void UpdateDialogTest::followsTheLanguageWhileOpen()
{
    NativeLanguage language;
    QVERIFY(language.select("en"));
    updateDlg dialog(host);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* offer = dialog.findChild<QLabel*>("lb_text");
    auto* update = dialog.findChild<QPushButton*>("uninstallButton");
    auto* cancel = dialog.findChild<QPushButton*>("cancelButton");
    QCOMPARE(offer->text(), QString("Found the new version,update now?"));
    // The English rendering is kept to show later that the drawn pixels change, not only the
    // widget texts.
    const QImage english = dialog.grab().toImage();

    // QTRY is used because the texts are only expected to change after the switch, not within
    // select itself.
    QVERIFY(language.select("de-DE"));
    QTRY_COMPARE(offer->text(), QString("Eine neue Version ist verfügbar. Jetzt aktualisieren?"));
    QCOMPARE(update->text(), QString("Aktualisieren"));
    QCOMPARE(cancel->text(), QString("Abbrechen"));
    QCOMPARE(accessibleName(update), QString("Aktualisieren"));
    QCOMPARE(accessibleName(offer), offer->text());
    QCOMPARE(dialog.windowTitle(), QString("ZQA300-Aktualisierung"));
    // The longer words are not cut off: the label is as wide as they are, within the page.
    QVERIFY(offer->width() >= offer->sizeHint().width());
    QVERIFY(offer->geometry().right() < offer->parentWidget()->width());
    QVERIFY(dialog.grab().toImage() != english);

    // The dialog moves to the information page before the next switch, so the change is also
    // checked on a page other than the offer.
    dialog.showLatestVersionInfo();
    QVERIFY(language.select("zh-HK"));
    QTRY_COMPARE(dialog.findChild<QLabel*>("lb_info")->text(), QString("目前已是最新版本"));
    QCOMPARE(dialog.findChild<QPushButton*>("pb_ok")->text(), QString("確定"));
    QCOMPARE(dialog.windowTitle(), QString("ZQA300 更新"));

    // Back to English: the information page now shown and the offer page's widgets both take
    // English texts again.
    QVERIFY(language.select("en"));
    QTRY_COMPARE(dialog.findChild<QLabel*>("lb_info")->text(),
                 QString("The current version is the latest version"));
    QCOMPARE(offer->text(), QString("Found the new version,update now?"));
    QCOMPARE(update->text(), QString("Update"));
}

// A failure on the screen is told again in the new language, with its reason.
void UpdateDialogTest::failureFollowsTheLanguage()
{
    NativeLanguage language;
    QVERIFY(language.select("en"));
    updateDlg dialog(host);
    // The same failing html download as in failedDownloadSaysSo, used here to watch its failure
    // text change language.
    dialog.setUpdateInfo(packageInfo(QString(), "http://127.0.0.1:9/pkg/html.bin"), {"html"});
    dialog.findChild<QPushButton*>("uninstallButton")->click();
    auto* label = dialog.findChild<QLabel*>("lb_install");
    QTRY_COMPARE_WITH_TIMEOUT(label->text(),
                              QString("Page update failed: Download failed, please check the network"),
                              10000);
    QVERIFY(language.select("de-DE"));
    // QTRY again, since the label is rewritten after the switch. The reason part of the failure is
    // translated too, not only its prefix.
    QTRY_COMPARE(label->text(), QString("Seite: Aktualisierung fehlgeschlagen. Download "
                                        "fehlgeschlagen, bitte prüfen Sie die Netzwerkverbindung."));
    QCOMPARE(dialog.findChild<QPushButton*>("retryButton")->text(), QString("Wiederholen"));
    QCOMPARE(dialog.findChild<QPushButton*>("closeButton")->text(), QString("Schließen"));
    // The language change does not move the dialog off the progress page or hide Retry.
    QCOMPARE(dialog.findChild<QStackedWidget*>("stack")->currentIndex(), 1);
    QVERIFY(!dialog.findChild<QPushButton*>("retryButton")->isHidden());
}

ZQA_TEST_CLASS(UpdateDialogTest)
#include "updatedialogtest.moc"
