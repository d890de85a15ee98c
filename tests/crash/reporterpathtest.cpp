// Which program the crash handler starts for a reporter name, and the debug line it writes.

#include "crash/crashhandler.h"
#include "zqa_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// reporterPath looks in the working directory, so init gives each row a fresh temporary one and
// cleanup returns to the previous directory before deleting it.
class ReporterPathTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void reporterPath_data();
    void reporterPath();
    void installRefusesPathsThatDoNotFit_data();
    void installRefusesPathsThatDoNotFit();

private:
    QString m_previousDir;
    std::unique_ptr<QTemporaryDir> m_workDir; // a fresh one for each row
};

void ReporterPathTest::init()
{
    m_previousDir = QDir::currentPath();
    m_workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(m_workDir->path()));
}

void ReporterPathTest::cleanup()
{
    // The directory is left before the temporary folder holding it is deleted.
    QDir::setCurrent(m_previousDir);
    m_workDir.reset();
}

void ReporterPathTest::reporterPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("existingInWorkDir"); // created below the working directory first
    QTest::addColumn<QString>("expected");          // "<cwd>/" stands for the working directory
    QTest::addColumn<bool>("logged");

    // An absolute name comes back unchanged and writes no debug line.
    QTest::newRow("absolute name") << "/opt/zqa/Crash Reporter" << "" << "/opt/zqa/Crash Reporter" << false;
    QTest::newRow("name in the working directory")
        << "CrashReporter" << "CrashReporter" << "<cwd>/CrashReporter" << true;
    QTest::newRow("relative path in the working directory")
        << "tools/CrashReporter" << "tools/CrashReporter" << "<cwd>/tools/CrashReporter" << true;
    // A name not found in the working directory is taken relative to the application directory,
    // here "/opt/zqa app".
    QTest::newRow("name not in the working directory")
        << "CrashReporter" << "" << "/opt/zqa app/CrashReporter" << true;
    // "/opt/zqa app/../bin/CrashReporter" is cleaned to "/opt/bin/CrashReporter".
    QTest::newRow("application directory path is cleaned")
        << "../bin/CrashReporter" << "" << "/opt/bin/CrashReporter" << true;
}

void ReporterPathTest::reporterPath()
{
    QFETCH(QString, name);
    QFETCH(QString, existingInWorkDir);
    QFETCH(QString, expected);
    QFETCH(bool, logged);

    if (!existingInWorkDir.isEmpty()) {
        // Creates parent folders such as tools first.
        QVERIFY(QDir().mkpath(QFileInfo(existingInWorkDir).path()));
        QFile file(existingInWorkDir);
        // Opening for writing creates the file, empty.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Resolved after init changed directory, so it names this row's temporary folder.
    expected.replace("<cwd>/", QDir::currentPath() + "/");
    if (logged) {
        // Declares the debug line the call is expected to write, with the name and the resulting
        // path.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("BreakpadQt: setReporter: %1 -> %2")
                                                        .arg(name, expected)));
    }

    QCOMPARE(crash::CrashHandler::reporterPath(name, "/opt/zqa app"), expected);
}

// Paths longer than the handler's buffers are refused at installation (with a log line), not
// cut short; the process then has no crash handler.
void ReporterPathTest::installRefusesPathsThatDoNotFit_data()
{
    QTest::addColumn<QString>("dumpFolder");
    QTest::addColumn<QString>("reporterName");

    // 5005 characters in all.
    const QString longName = "/tmp/" + QString(5000, 'x');
    QTest::newRow("dump folder") << longName << "/opt/zqa/CrashReporter";
    QTest::newRow("reporter") << QDir::tempPath() << longName;
}

void ReporterPathTest::installRefusesPathsThatDoNotFit()
{
    QFETCH(QString, dumpFolder);
    QFETCH(QString, reporterName);

    // Installation returns false and leaves no handler installed, for either path.
    QVERIFY(!crash::installHandler(dumpFolder, reporterName));
    QVERIFY(!crash::CrashHandler::isInstalled());
}

ZQA_TEST_CLASS(ReporterPathTest)
#include "reporterpathtest.moc"
