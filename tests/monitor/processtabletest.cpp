// The process table that reads only what changed must give the same programs as reading every
// process afresh, at every step of a table laid out like /proc whose processes come, go, run
// another program under the same id, or whose command line names another script.
#include "platform/processlist.h"
#include "platform/processtable.h"
#include "zqa_test.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(platform::ProcessTable::Depth)

class ProcessTableTest : public QObject
{
    Q_OBJECT

private slots:
    void readsWhatReadingEverythingReads_data();
    void readsWhatReadingEverythingReads();
    void shallowLooksSeeWhatTheyPromise();
    void youngScriptIsSeenOnceItsArgumentsShow_data();
    void youngScriptIsSeenOnceItsArgumentsShow();
};

namespace {

// "name=content" writes a file below the folder ("20/cmdline=python3|a.py", '|' for NUL),
// "name->target" makes a symbolic link, "-name" removes a file or a process folder.
bool apply(const QString& folder, const QString& change)
{
    if (change.startsWith('-')) {
        const QString path = folder + "/" + change.mid(1);
        return QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
    }
    const int link = change.indexOf("->");
    const int equals = change.indexOf('=');
    const QString name = change.left(link >= 0 ? link : equals);
    const QString path = folder + "/" + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    if (link >= 0)
        return QFile::link(folder + "/" + change.mid(link + 2), path);
    QFile file(path);
    QByteArray content = change.mid(equals + 1).toUtf8();
    content.replace('|', '\0');
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QStringList pathsOf(const std::optional<QList<platform::RunningProgram>>& programs)
{
    QStringList paths;
    for (const platform::RunningProgram& program : programs.value_or(QList<platform::RunningProgram>()))
        paths << QString::number(program.processId) + ":" + QFileInfo(program.path).fileName();
    paths.sort();
    return paths;
}

} // namespace

void ProcessTableTest::readsWhatReadingEverythingReads_data()
{
    QTest::addColumn<QStringList>("setUp");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("expected");

    const QStringList files{"bin/game=x", "bin/tool=x", "bin/python3=x", "scripts/a.py=x",
                            "scripts/b.py=x", "proc/20/exe->bin/tool"};
    QTest::newRow("a new process") << files << QStringList{"proc/21/exe->bin/game"}
                                   << QStringList{"20:tool", "21:game"};
    QTest::newRow("an ended process") << files << QStringList{"-proc/20"} << QStringList{};
    QTest::newRow("another program under the same id")
        << files << QStringList{"proc/20/exe->bin/game"} << QStringList{"20:game"};
    QTest::newRow("the interpreter runs another script")
        << files + QStringList{"proc/22/exe->bin/python3", "proc/22/cmdline=python3|scripts/a.py",
                               "proc/22/cwd->."}
        << QStringList{"proc/22/cmdline=python3|scripts/b.py"} << QStringList{"20:tool", "22:b.py"};
    // The kernel marks the link of a process whose file was replaced or deleted.
    QTest::newRow("a replaced program's new file goes")
        << files + QStringList{"proc/23/exe->bin/game (deleted)"} << QStringList{"-bin/game"}
        << QStringList{"20:tool"};
    QTest::newRow("a replaced program's file comes back")
        << QStringList{"bin/tool=x", "proc/23/exe->bin/game (deleted)"} << QStringList{"bin/game=x"}
        << QStringList{"23:game"};
}

void ProcessTableTest::readsWhatReadingEverythingReads()
{
    QFETCH(QStringList, setUp);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, expected);

    QTemporaryDir folder;
    const QString root = QFileInfo(folder.path()).canonicalFilePath();
    for (const QString& change : setUp)
        QVERIFY2(apply(root, change), qPrintable(change));
    platform::ProcessTable table(root + "/proc");
    QCOMPARE(pathsOf(table.read()), pathsOf(platform::runningPrograms(root + "/proc")));

    for (const QString& change : changes)
        QVERIFY2(apply(root, change), qPrintable(change));
    const QStringList afterChange = pathsOf(table.read());
    QCOMPARE(afterChange, pathsOf(platform::runningPrograms(root + "/proc")));
    QCOMPARE(afterChange, expected);
}

// A listing sees processes come and go but trusts what each ran before; reading executables
// sees an exec; reading command lines sees an interpreter given another script.
void ProcessTableTest::shallowLooksSeeWhatTheyPromise()
{
    using Depth = platform::ProcessTable::Depth;
    QTemporaryDir folder;
    const QString root = QFileInfo(folder.path()).canonicalFilePath();
    for (const QString& change : {"bin/game=x", "bin/tool=x", "bin/python3=x", "scripts/a.py=x",
                                  "scripts/b.py=x", "proc/20/exe->bin/tool", "proc/22/exe->bin/python3",
                                  "proc/22/cmdline=python3|scripts/a.py", "proc/22/cwd->."})
        QVERIFY(apply(root, change));
    platform::ProcessTable table(root + "/proc");
    QCOMPARE(pathsOf(table.read()), (QStringList{"20:tool", "22:a.py"}));

    QVERIFY(apply(root, "proc/20/exe->bin/game"));
    QVERIFY(apply(root, "proc/22/cmdline=python3|scripts/b.py"));
    QVERIFY(apply(root, "proc/23/exe->bin/game"));
    QCOMPARE(pathsOf(table.read(Depth::Listing)), (QStringList{"20:tool", "22:a.py", "23:game"}));
    QCOMPARE(pathsOf(table.read(Depth::Executables)), (QStringList{"20:game", "22:a.py", "23:game"}));
    QCOMPARE(pathsOf(table.read(Depth::CommandLines)), (QStringList{"20:game", "22:b.py", "23:game"}));
    QVERIFY(apply(root, "-proc/20"));
    QCOMPARE(pathsOf(table.read(Depth::Listing)), (QStringList{"22:b.py", "23:game"}));

    // Only the processes first seen since the window started are read again, without a listing.
    table.startYoungWindow();
    QVERIFY(apply(root, "proc/24/exe->bin/tool"));
    QCOMPARE(pathsOf(table.read(Depth::Listing)), (QStringList{"22:b.py", "23:game", "24:tool"}));
    QVERIFY(apply(root, "proc/24/exe->bin/game"));
    QVERIFY(apply(root, "proc/23/exe->bin/tool"));
    QVERIFY(apply(root, "proc/25/exe->bin/tool"));
    QCOMPARE(pathsOf(table.read(Depth::Young)), (QStringList{"22:b.py", "23:game", "24:game"}));
    QCOMPARE(pathsOf(table.read(Depth::Executables)),
             (QStringList{"22:b.py", "23:tool", "24:game", "25:tool"}));
    QVERIFY(apply(root, "proc/23/exe->bin/game"));
    QVERIFY(apply(root, "-proc/24"));
    QVERIFY(apply(root, "-proc/25"));
    QCOMPARE(pathsOf(table.read(Depth::Executables)), (QStringList{"22:b.py", "23:game"}));

    // An ended process not yet reaped is still listed, but its program can no longer be read.
    QVERIFY(apply(root, "proc/23/exe=not a link"));
    QCOMPARE(pathsOf(table.read(Depth::Listing)), (QStringList{"22:b.py", "23:game"}));
    table.forget({23});
    QCOMPARE(pathsOf(table.read(Depth::Listing)), (QStringList{"22:b.py"}));
}

// An exec through a script's "#!" line shows the interpreter's file before its arguments: a young
// process first read with an empty command line is found running the script by the next look
// after the arguments appear, whatever that look's depth.
void ProcessTableTest::youngScriptIsSeenOnceItsArgumentsShow_data()
{
    using Depth = platform::ProcessTable::Depth;
    QTest::addColumn<Depth>("depth");
    QTest::newRow("young") << Depth::Young;
    QTest::newRow("listing") << Depth::Listing;
    QTest::newRow("executables") << Depth::Executables;
    QTest::newRow("command lines") << Depth::CommandLines;
}

void ProcessTableTest::youngScriptIsSeenOnceItsArgumentsShow()
{
    using Depth = platform::ProcessTable::Depth;
    QFETCH(Depth, depth);
    QTemporaryDir folder;
    const QString root = QFileInfo(folder.path()).canonicalFilePath();
    for (const QString& change : {"bin/tool=x", "bin/python3=x", "scripts/a.py=x", "proc/20/exe->bin/tool"})
        QVERIFY(apply(root, change));
    platform::ProcessTable table(root + "/proc");
    QCOMPARE(pathsOf(table.read()), (QStringList{"20:tool"}));

    table.startYoungWindow();
    for (const QString& change : {"proc/26/exe->bin/python3", "proc/26/cmdline=", "proc/26/cwd->."})
        QVERIFY(apply(root, change));
    QCOMPARE(pathsOf(table.read(Depth::Listing)), (QStringList{"20:tool", "26:python3"}));
    QVERIFY(apply(root, "proc/26/cmdline=python3|scripts/a.py"));
    QCOMPARE(pathsOf(table.read(depth)), (QStringList{"20:tool", "26:a.py"}));
}

ZQA_TEST_CLASS(ProcessTableTest)
#include "processtabletest.moc"
