// Handing a staged client package to the updater: prepareUpdater's outcomes (no package, a
// package without an updater, a new updater moved into place, a protected updater that needs
// elevation, a failing copy) and the detached start at exit with its failure path.
#include "immutablefile.h"
#include "logcapture.h"
#include "update/updaterhandoff.h"
#include "update/updatestaging.h"
#include "testpackages.h"
#include "zqa_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QtTest>

namespace {

QString appDir()
{
    return QCoreApplication::applicationDirPath();
}

// The installed updater lies directly beside the test executable, so these tests create and delete
// a real file there; init removes it before and after each test.
QString installedUpdater()
{
    return appDir() + "/Updater";
}

// A staged updater sits inside the staged client folder, where a client package that carries a new
// updater would leave it.
QString stagedUpdater()
{
    return UpdaterHandoff::stagedClientFolder() + "/Updater";
}

} // namespace

// Each slot starts from an empty state: init clears the handoff flags, the updates folder and the
// installed updater before every test, and cleanup repeats that.
class UpdaterHandoffTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void withoutReadyFolderNothingIsHandedOver();
    void packageWithoutUpdaterIsReady();
    void newUpdaterReplacesInstalledOne();
    void protectedUpdaterNeedsElevation();
    void failingCopyAbandonsUpdate();
    void launchStartsUpdaterDetached();
    void failedLaunchRemovesStagedPackage();

private:
    void installUpdaterScript(const QString& path, const QString& marker);
};

// resetFlags clears the elevation flag that protectedUpdaterNeedsElevation sets. The updater is
// removed both as a file and as a folder, because failingCopyAbandonsUpdate puts a folder in its
// place.
void UpdaterHandoffTest::init()
{
    UpdaterHandoff::resetFlags();
    deleteFolder(updatesRoot());
    QFile::remove(installedUpdater());
    QDir(installedUpdater()).removeRecursively();
}

void UpdaterHandoffTest::cleanup()
{
    init();
}

void UpdaterHandoffTest::withoutReadyFolderNothingIsHandedOver()
{
    // With no staged folder, prepareUpdater returns false and the elevation flag stays unset.
    QVERIFY(!UpdaterHandoff::prepareUpdater());
    QVERIFY(!UpdaterHandoff::updaterNeedsElevation());
}

void UpdaterHandoffTest::packageWithoutUpdaterIsReady()
{
    // The staged package holds only a program file, so prepareUpdater succeeds and leaves both the
    // installed updater and the staged file as they were.
    QVERIFY(TestPackages::writeFile(UpdaterHandoff::stagedClientFolder() + "/velk", "new program"));
    QVERIFY(TestPackages::writeFile(installedUpdater(), "installed updater"));
    QVERIFY(UpdaterHandoff::prepareUpdater());
    QCOMPARE(TestPackages::readFile(installedUpdater()), QByteArray("installed updater"));
    QCOMPARE(TestPackages::readFile(UpdaterHandoff::stagedClientFolder() + "/velk"), QByteArray("new program"));
    QVERIFY(!UpdaterHandoff::updaterNeedsElevation());
}

void UpdaterHandoffTest::newUpdaterReplacesInstalledOne()
{
    QVERIFY(TestPackages::writeFile(installedUpdater(), "installed updater"));
    // The owner-execute bit is set here so that the executable check further down holds for the
    // replacement too.
    QVERIFY(QFile::setPermissions(installedUpdater(), QFile::permissions(installedUpdater())
                                                          | QFileDevice::ExeOwner));
    QVERIFY(TestPackages::writeFile(stagedUpdater(), "new updater"));
    QVERIFY(UpdaterHandoff::prepareUpdater());
    QCOMPARE(TestPackages::readFile(installedUpdater()), QByteArray("new updater"));
    QVERIFY(QFileInfo(installedUpdater()).isExecutable());
    // The staged updater is gone afterwards: it was moved into place, not copied.
    QVERIFY(!QFileInfo::exists(stagedUpdater()));
    QVERIFY(!UpdaterHandoff::updaterNeedsElevation());
}

void UpdaterHandoffTest::protectedUpdaterNeedsElevation()
{
    QVERIFY(TestPackages::writeFile(installedUpdater(), "installed updater"));
    QVERIFY(TestPackages::writeFile(stagedUpdater(), "new updater"));
    ImmutableFile lock(installedUpdater());
    // The test is skipped rather than failed where the lock cannot be taken.
    if (!lock.isLocked())
        QSKIP("this file system cannot make a file immutable");
    QVERIFY(UpdaterHandoff::prepareUpdater());
    // With the installed updater locked, prepareUpdater still reports success, but it sets the
    // elevation flag and leaves the new updater in the staged folder, executable.
    QVERIFY(UpdaterHandoff::updaterNeedsElevation());
    QCOMPARE(TestPackages::readFile(stagedUpdater()), QByteArray("new updater"));  // started from there
    QVERIFY(QFileInfo(stagedUpdater()).isExecutable());
    // Unlocked before the last check, so cleanup can remove the file; the installed updater is
    // unchanged.
    lock.unlock();
    QCOMPARE(TestPackages::readFile(installedUpdater()), QByteArray("installed updater"));
}

void UpdaterHandoffTest::failingCopyAbandonsUpdate()
{
    // A folder where the updater belongs makes the copy fail; prepareUpdater then returns false,
    // removes the whole client staging folder and logs why.
    QVERIFY(QDir().mkpath(installedUpdater()));  // a folder in the updater's place
    QVERIFY(TestPackages::writeFile(stagedUpdater(), "new updater"));
    LogCapture log;
    QVERIFY(!UpdaterHandoff::prepareUpdater());
    QVERIFY(!QFileInfo::exists(kindFolder("client")));
    QVERIFY2(log.text().contains("Update Error: update abandoned: cannot copy"),
             qPrintable(log.text()));
}

// Writes a shell script that stores its first argument and its working directory in marker, so a
// test can see how the updater was started; the owner-execute bit lets it run.
void UpdaterHandoffTest::installUpdaterScript(const QString& path, const QString& marker)
{
    QVERIFY(TestPackages::writeFile(path, QString("#!/bin/sh\necho \"$1 $(pwd)\" > '%1'\n").arg(marker).toUtf8()));
    QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner));
}

void UpdaterHandoffTest::launchStartsUpdaterDetached()
{
    const QString marker = appDir() + "/tupdates/started.txt";
    QVERIFY(TestPackages::writeFile(UpdaterHandoff::stagedClientFolder() + "/velk", "new program"));
    installUpdaterScript(installedUpdater(), marker);
    LogCapture log;
    QVERIFY(UpdaterHandoff::launchUpdater(appDir()));
    // Polled, because the updater runs detached and writes the marker only after launchUpdater has
    // returned; it must have received -update and run in the application directory, compared in
    // canonical form.
    QTRY_COMPARE(TestPackages::readFile(marker).trimmed(), ("-update " + QDir(appDir()).canonicalPath()).toUtf8());
    QVERIFY(log.hasLine(QString("Application Info: executing %1 -update").arg(installedUpdater())));
    // After a successful start the staged package stays for the updater to use.
    QVERIFY(QFileInfo::exists(UpdaterHandoff::stagedClientFolder()));  // left for the updater
}

void UpdaterHandoffTest::failedLaunchRemovesStagedPackage()
{
    QVERIFY(TestPackages::writeFile(UpdaterHandoff::stagedClientFolder() + "/velk", "new program"));
    LogCapture log;
    // init removed the installed updater, so the start fails; the log names the updater and the
    // working directory, and the staged package is deleted.
    QVERIFY(!UpdaterHandoff::launchUpdater(appDir()));
    QVERIFY(log.text().contains(QString("Application Error: failed to execute %1, working "
                                        "directory: '%2'")
                                    .arg(installedUpdater(), appDir())));
    QVERIFY(!QFileInfo::exists(UpdaterHandoff::stagedClientFolder()));
}

ZQA_TEST_CLASS(UpdaterHandoffTest)
#include "updaterhandofftest.moc"
