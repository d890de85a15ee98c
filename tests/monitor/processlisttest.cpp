#include "platform/processlist.h"
#include "programcopies.h"
#include "zqa_test.h"

#include <QFile>
#include <QtTest>

class ProcessListTest : public QObject
{
    Q_OBJECT

private slots:
    void listsRunningProgramsUntilTheyEnd();
    void deletedProgramIsNotListed();
    void programNamedLikeTheDeletedMarkIsListed();
};

void ProcessListTest::listsRunningProgramsUntilTheyEnd()
{
    ProgramCopies copies;
    QVERIFY(copies.start("game"));
    QVERIFY(copies.start("Game"));

    std::optional<QSet<QString>> paths = platform::runningProgramPaths();
    QVERIFY(paths);
    QVERIFY(paths->contains(copies.pathOf("game")));
    QVERIFY(paths->contains(copies.pathOf("Game")));

    QVERIFY(copies.stopOne("Game"));
    paths = platform::runningProgramPaths();
    QVERIFY(paths);
    QVERIFY(paths->contains(copies.pathOf("game")));
    QVERIFY(!paths->contains(copies.pathOf("Game")));
}

void ProcessListTest::deletedProgramIsNotListed()
{
    ProgramCopies copies;
    QVERIFY(copies.start("game"));
    QVERIFY(QFile::remove(copies.pathOf("game")));

    const std::optional<QSet<QString>> paths = platform::runningProgramPaths();
    QVERIFY(paths);
    QVERIFY(!paths->contains(copies.pathOf("game")));
    QVERIFY(!paths->contains(copies.pathOf("game (deleted)")));
}

void ProcessListTest::programNamedLikeTheDeletedMarkIsListed()
{
    ProgramCopies copies;
    QVERIFY(copies.start("game (deleted)"));

    const std::optional<QSet<QString>> paths = platform::runningProgramPaths();
    QVERIFY(paths);
    QVERIFY(paths->contains(copies.pathOf("game (deleted)")));
}

ZQA_TEST_CLASS(ProcessListTest)
#include "processlisttest.moc"
