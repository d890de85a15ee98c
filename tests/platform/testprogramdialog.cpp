// "Browse…" for a program as a user who is not root sees it: the folders and the files that user
// may run, not the plain files, not a program only its owner may run; a folder the user cannot
// read is listed and shows nothing inside. The listing runs as "nobody" when the test runs as
// root (as in CI), else as the user running the test.
#include "zqa_test.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class TestProgramDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                         | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        const QFile::Permissions everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        const QFile::Permissions runnable = everyone | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        QVERIFY(QDir().mkpath(folder.filePath("games")));
        QVERIFY(make("games/notes.txt", everyone));
        QVERIFY(make("games/game", runnable));
        QVERIFY(make("games/launch.sh", runnable));
        QVERIFY(QDir().mkpath(folder.filePath("games/saves")));
        QVERIFY(QDir().mkpath(folder.filePath("games/private")));
        QVERIFY(make("games/private/hidden-game", runnable));
        for (const char* open : {"games", "games/saves"})
            QVERIFY(QFile::setPermissions(folder.filePath(open), runnable));
        // No one but root may look inside.
        QVERIFY(QFile::setPermissions(folder.filePath("games/private"), QFile::Permissions()));
        if (::geteuid() == 0) {
            // Root may run anything marked for its owner: only another user shows the difference.
            QVERIFY(make("games/owner-only", ownerOnly));
        }
        // The helper must be readable by that user wherever the build lies.
        helper = folder.filePath("programlisting");
        QVERIFY(QFile::copy(QStringLiteral(PROGRAM_LISTING_PATH), helper));
        QVERIFY(QFile::setPermissions(helper, runnable));
    }

    void listsFoldersAndProgramsTheUserMayRun_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("games") << "games" << QStringList{"folder private", "folder saves", "program game", "program launch.sh"};
        QTest::newRow("unreadable folder") << "games/private" << QStringList{};
        QTest::newRow("empty folder") << "games/saves" << QStringList{};
    }
    void listsFoldersAndProgramsTheUserMayRun()
    {
        QFETCH(QString, where);
        QFETCH(QStringList, shown);
        QStringList command{helper, folder.filePath(where)};
        if (::geteuid() == 0)
            command = QStringList{"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"} + command;
        QProcess listing;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", folder.path());
        environment.remove("XDG_RUNTIME_DIR");
        listing.setProcessEnvironment(environment);
        listing.start(command.takeFirst(), command);
        QVERIFY(listing.waitForFinished(30000));
        const QString errors = QString::fromLocal8Bit(listing.readAllStandardError());
        QCOMPARE(listing.exitCode(), 0);
        QStringList lines = QString::fromLocal8Bit(listing.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(!lines.isEmpty() && lines.takeLast() == QLatin1String("done"), qPrintable(errors));
        QCOMPARE(lines, shown);
    }

    void cleanupTestCase()
    {
        QFile::setPermissions(folder.filePath("games/private"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    bool make(const QString& name, QFile::Permissions permissions)
    {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\nexit 0\n") > 0 && file.setPermissions(permissions);
    }

    QTemporaryDir folder;
    QString helper;
};

ZQA_TEST_CLASS(TestProgramDialog)
#include "testprogramdialog.moc"
