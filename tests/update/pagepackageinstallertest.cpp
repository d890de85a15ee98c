// Installing a staged page package into a view folder: sub-folders first, files overwritten,
// the user's documents never (the package's copy becomes the shipped default), replaced
// shipped documents kept in a dated backup, and a locked file that is tried 30 times before
// the user is asked to retry or cancel, with nothing changed when the user cancels and the GUI
// thread turning all the while (the installation is a sequence of steps, never a wait inside a
// step).
#include "eventloopwatchdog.h"
#include "immutablefile.h"
#include "testpackages.h"
#include "update/pagepackageinstaller.h"
#include "zqa_test.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A pause that goes on at once: the tries follow each other without waiting.
PagePackageInstaller::Pause countedPause(int* pauses)
{
    return [pauses](int ms, std::function<void()> next) {
        QCOMPARE(ms, 100);
        ++*pauses;
        next();
    };
}

PagePackageInstaller::AskRetry answer(std::function<bool(const QString&)> decide)
{
    return [decide](const QString& destination, std::function<void(bool)> reply) {
        reply(decide(destination));
    };
}

// Runs an installation to its end: the outcome, and a failure when it never ended or ended
// more than once.
bool installed(PagePackageInstaller& installer)
{
    int ends = 0;
    bool outcome = false;
    installer.install([&](bool result) {
        ++ends;
        outcome = result;
    });
    const bool ended = QTest::qWaitFor([&ends] { return ends > 0; }, 30000);
    QTest::qWait(0);  // a second end would come on a later turn
    if (!ended || ends != 1 || PagePackageInstaller::isInstalling())
        QTest::qFail("the installation did not end exactly once", __FILE__, __LINE__);
    return outcome;
}

} // namespace

class PagePackageInstallerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void installsTreeAndKeepsReplacedProfiles();
    void targetOf_data();
    void targetOf();
    void nothingStagedIsSuccess();
    void lockedFile_data();
    void lockedFile();
    void guiThreadTurnsWhileAFileIsLocked();
    void readOnlyFileIsReplacedWithoutAsking();

private:
    PagePackageInstaller::Folders folders() const;

    std::unique_ptr<QTemporaryDir> root;
};

void PagePackageInstallerTest::init()
{
    root = std::make_unique<QTemporaryDir>();
    QVERIFY(TestPackages::writeFile(root->filePath("view/index.html"), "old page"));
    QVERIFY(TestPackages::writeFile(root->filePath("view/xml/profile1.xml"), "<profile>mine</profile>"));
    QVERIFY(TestPackages::writeFile(root->filePath("view/xml/untouched.xml"), "<profile>other</profile>"));
    QVERIFY(TestPackages::writeFile(root->filePath("tupdates/html/ready/index.html"), "new page"));
    QVERIFY(TestPackages::writeFile(root->filePath("tupdates/html/ready/xml/profile1.xml"), "<profile>new</profile>"));
    QVERIFY(TestPackages::writeFile(root->filePath("tupdates/html/ready/img/sub/key.png"), "png"));
}

PagePackageInstaller::Folders PagePackageInstallerTest::folders() const
{
    return {root->filePath("tupdates/html/ready"), root->filePath("view"),
            root->filePath("tupdates/backup"), root->filePath("tupdates")};
}

void PagePackageInstallerTest::installsTreeAndKeepsReplacedProfiles()
{
    int asked = 0;
    int pauses = 0;
    PagePackageInstaller installer(folders(), answer([&asked](const QString&) { ++asked; return false; }),
                                   countedPause(&pauses));
    QVERIFY(installed(installer));
    QCOMPARE(asked, 0);
    QCOMPARE(TestPackages::readFile(root->filePath("view/index.html")), QByteArray("new page"));
    QCOMPARE(TestPackages::readFile(root->filePath("view/xml/profile1.xml")), QByteArray("<profile>mine</profile>"));
    QCOMPARE(TestPackages::readFile(root->filePath("view/xml/profile1.default.xml")), QByteArray("<profile>new</profile>"));
    QCOMPARE(TestPackages::readFile(root->filePath("view/img/sub/key.png")), QByteArray("png"));
    QCOMPARE(TestPackages::readFile(root->filePath("view/xml/untouched.xml")), QByteArray("<profile>other</profile>"));
    // Nothing of the user's was overwritten, so nothing needed a backup.
    QVERIFY(installer.backupFolder().isEmpty());
    QVERIFY(!QFileInfo::exists(root->filePath("tupdates/html/ready")));
}

void PagePackageInstallerTest::targetOf_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("target"); // below view, or empty: not installed
    QTest::addColumn<QStringList>("staged");
    const QStringList alone;
    QTest::newRow("page file") << "index.html" << "index.html" << alone;
    QTest::newRow("user's document") << "xml/profile1.xml" << "xml/profile1.default.xml" << alone;
    QTest::newRow("user's document, default staged too") << "xml/profile1.xml" << ""
        << QStringList{"xml/profile1.xml", "xml/profile1.default.xml"};
    QTest::newRow("shipped default") << "xml/profile1.default.xml" << "xml/profile1.default.xml" << alone;
    QTest::newRow("new document") << "xml/profile2.xml" << "xml/profile2.xml" << alone;
    QTest::newRow("dotted way to a document") << "img/../xml/./profile1.xml" << "xml/profile1.default.xml" << alone;
    QTest::newRow("history") << "xml/history/profile1.xml/20260101-000000-000.xml" << "" << alone;
    QTest::newRow("document outside xml/") << "profile1.xml" << "profile1.xml" << alone;
}

void PagePackageInstallerTest::targetOf()
{
    QFETCH(QString, relative);
    QFETCH(QString, target);
    QFETCH(QStringList, staged);
    const QString view = root->filePath("view");
    QCOMPARE(PagePackageInstaller::targetOf(relative, view, staged),
             target.isEmpty() ? QString() : view + "/" + target);
}

void PagePackageInstallerTest::nothingStagedIsSuccess()
{
    QVERIFY(QDir(root->filePath("tupdates")).removeRecursively());
    int pauses = 0;
    PagePackageInstaller installer(folders(), answer([](const QString&) { return false; }),
                                   countedPause(&pauses));
    QVERIFY(installed(installer));
    QCOMPARE(TestPackages::readFile(root->filePath("view/index.html")), QByteArray("old page"));
}

void PagePackageInstallerTest::lockedFile_data()
{
    QTest::addColumn<bool>("retry");
    QTest::addColumn<bool>("appendOnly");
    QTest::newRow("retry after unlocking") << true << false;
    QTest::newRow("cancel") << false << false;
    // Opens for writing at its end, but takes no rename: found before anything changed.
    QTest::newRow("append-only file, cancel") << false << true;
}

void PagePackageInstallerTest::lockedFile()
{
    QFETCH(bool, retry);
    QFETCH(bool, appendOnly);
    ImmutableFile lock(root->filePath("view/index.html"),
                       appendOnly ? ImmutableFile::Flag::AppendOnly : ImmutableFile::Flag::Immutable);
    if (!lock.isLocked())
        QSKIP("this file system cannot make a file immutable");
    int pauses = 0;
    int pausesWhenAsked = -1;
    QString askedFor;
    PagePackageInstaller installer(
        folders(),
        answer([&](const QString& destination) {
            askedFor = destination;
            pausesWhenAsked = pauses;
            if (retry)
                lock.unlock();
            return retry;
        }),
        countedPause(&pauses));
    QCOMPARE(installed(installer), retry);
    QCOMPARE(askedFor, root->filePath("view/index.html"));
    QCOMPARE(pausesWhenAsked, 30);  // 30 tries, each failure followed by a 100 ms pause
    if (retry) {
        QCOMPARE(TestPackages::readFile(root->filePath("view/index.html")), QByteArray("new page"));
        QCOMPARE(pauses, 30);
    } else {
        // Cancelled before anything changed: no file replaced, none added.
        QCOMPARE(TestPackages::readFile(root->filePath("view/index.html")), QByteArray("old page"));
        QCOMPARE(TestPackages::readFile(root->filePath("view/xml/profile1.xml")),
                 QByteArray("<profile>mine</profile>"));
        QVERIFY(!QFileInfo::exists(root->filePath("view/img")));
        QCOMPARE(installer.failure().reason, UpdateFailure::Reason::FileLocked);
        QCOMPARE(installer.failure().detail,
                 QDir::toNativeSeparators(root->filePath("view/index.html")));
    }
    QVERIFY(!QFileInfo::exists(root->filePath("tupdates/html/ready")));
    // No temporary file is left beside the locked one.
    QCOMPARE(QDir(root->filePath("view")).entryList(QDir::Files | QDir::Hidden),
             QStringList{"index.html"});
}

// The installer's 30 tries of a locked file wait on timers: the event loop keeps turning, as a
// watchdog on the GUI thread sees (a sleeping thread would leave it 3 s without a turn).
void PagePackageInstallerTest::guiThreadTurnsWhileAFileIsLocked()
{
    ImmutableFile lock(root->filePath("view/index.html"));
    if (!lock.isLocked())
        QSKIP("this file system cannot make a file immutable");
    EventLoopWatchdog watchdog;
    watchdog.start();
    QTest::qWait(20);
    qint64 longestBeforeAsking = -1;
    PagePackageInstaller installer(folders(), answer([&](const QString&) {
        longestBeforeAsking = qMax(watchdog.longestGap(), watchdog.currentGap());
        return false;
    }));
    QVERIFY(!installed(installer));
    QVERIFY(longestBeforeAsking >= 0);
    QVERIFY2(longestBeforeAsking < 100, qPrintable(QString::number(longestBeforeAsking)));
    QVERIFY(watchdog.turnCount() > 100);  // 3 s of waiting, turning every few milliseconds
}

// A read-only file is replaced by the rename like any other: nothing to retry, nothing to ask.
void PagePackageInstallerTest::readOnlyFileIsReplacedWithoutAsking()
{
    QVERIFY(QFile::setPermissions(root->filePath("view/index.html"), QFile::ReadOwner | QFile::ReadGroup));
    int asked = 0;
    int pauses = 0;
    PagePackageInstaller installer(folders(), answer([&asked](const QString&) { ++asked; return false; }),
                                   [&pauses](int, std::function<void()> next) {
                                       ++pauses;
                                       next();
                                   });
    QVERIFY(installed(installer));
    QCOMPARE(asked, 0);
    QCOMPARE(pauses, 0);
    QCOMPARE(TestPackages::readFile(root->filePath("view/index.html")), QByteArray("new page"));
}

ZQA_TEST_CLASS(PagePackageInstallerTest)
#include "pagepackageinstallertest.moc"
