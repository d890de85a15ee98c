/*
 * Tests the platform process listing. runningProgramPaths gives the set of program paths seen in a
 * process table, runningPrograms gives entries with name, path and ownedByUser, and bindingKeys
 * turns a binding into keys that are looked up in that set. Real processes started through
 * ProgramCopies or QProcess cover letter case, deleted and replaced files, symbolic-link
 * launchers, scripts and paths with spaces. A table laid out like /proc under a temporary folder,
 * passed as the root argument, covers Wine and Flatpak loaders.
 */
#include "platform/processlist.h"
#include "programcopies.h"
#include "zqa_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class ProcessListTest : public QObject
{
    Q_OBJECT

private slots:
    void listsRunningProgramsUntilTheyEnd();
    void deletedProgramIsNotListed();
    void programNamedLikeTheDeletedMarkIsListed();
    void bindingFindsRunningProgram_data();
    void bindingFindsRunningProgram();
    void bindingFindsProgramInsideItsLoader_data();
    void bindingFindsProgramInsideItsLoader();
};

namespace {

// A binding counts as found when any one of its keys is in the running set.
bool isFound(const QString& binding, const QSet<QString>& running)
{
    for (const QString& key : platform::bindingKeys(binding)) {
        if (running.contains(key))
            return true;
    }
    return false;
}

// First program whose path equals the given one exactly, or nullopt.
std::optional<platform::RunningProgram> programAt(const QList<platform::RunningProgram>& programs,
                                                  const QString& path)
{
    for (const platform::RunningProgram& program : programs) {
        if (program.path == path)
            return program;
    }
    return std::nullopt;
}

// Creates the parent folders first; a failed mkpath shows up as a failed open.
bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Copies the idle program and makes it executable by its owner, so it can be started from the new
// path.
bool copyProgram(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    return QFile::copy(IDLE_PROGRAM_PATH, path) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

void ProcessListTest::listsRunningProgramsUntilTheyEnd()
{
    ProgramCopies copies;
    QVERIFY(copies.start("game"));
    // Two programs whose names differ only in letter case are listed separately, and ending one
    // leaves the other listed.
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
    // After the running program's file is removed, neither its path nor the path with the "
    // (deleted)" suffix Linux gives such executables may be listed.
    QVERIFY(QFile::remove(copies.pathOf("game")));

    const std::optional<QSet<QString>> paths = platform::runningProgramPaths();
    QVERIFY(paths);
    QVERIFY(!paths->contains(copies.pathOf("game")));
    QVERIFY(!paths->contains(copies.pathOf("game (deleted)")));
}

void ProcessListTest::programNamedLikeTheDeletedMarkIsListed()
{
    ProgramCopies copies;
    // A program whose real file name ends in " (deleted)" is still listed: the suffix alone must
    // not drop it.
    QVERIFY(copies.start("game (deleted)"));

    const std::optional<QSet<QString>> paths = platform::runningProgramPaths();
    QVERIFY(paths);
    QVERIFY(paths->contains(copies.pathOf("game (deleted)")));
}

// Real processes started the ways games are started; the binding is what the user would pick.
void ProcessListTest::bindingFindsRunningProgram_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("symbolic-link launcher") << "launcher";
    QTest::newRow("script run by python3") << "script";
    QTest::newRow("path with spaces") << "spaces";
    QTest::newRow("program replaced while it runs") << "replaced";
}

void ProcessListTest::bindingFindsRunningProgram()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    // The canonical path resolves any symbolic links in the temporary folder's path, so expected
    // paths compare equal to the resolved paths read from the process table.
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    QProcess process;
    QString binding;
    QString programPath;
    if (kind == "launcher") {
        programPath = folder + "/lib/game-1.2/game";
        binding = folder + "/bin/game";
        QVERIFY(copyProgram(programPath));
        QVERIFY(QDir().mkpath(folder + "/bin"));
        // A relative link: the binding is the link in bin, while the process table shows the
        // target in lib.
        QVERIFY(QFile::link("../lib/game-1.2/game", binding));
        process.start(binding, QStringList());
    } else if (kind == "script") {
        // The interpreter is python3, but both the binding and the expected program path are the
        // script; the working directory lets the relative "game.py" resolve.
        programPath = binding = folder + "/game.py";
        QVERIFY(writeFile(binding, "import time\ntime.sleep(60)\n"));
        process.setWorkingDirectory(folder);
        process.start("python3", {"-u", "game.py"});
    } else if (kind == "spaces") {
        programPath = binding = folder + "/My Games/The Game (2024)";
        QVERIFY(copyProgram(binding));
        process.start(binding, QStringList());
    } else {
        programPath = binding = folder + "/game";
        QVERIFY(copyProgram(binding));
        process.start(binding, QStringList());
        // Waits for the start before removing the file, so the running process holds the old file
        // while a new copy takes its path.
        QVERIFY(process.waitForStarted());
        QVERIFY(QFile::remove(binding));
        QVERIFY(copyProgram(binding));
    }
    QVERIFY(process.waitForStarted());

    // Retries for up to five seconds; value_or turns a failed table read into "not found", so a
    // failed read only causes another try.
    QTRY_VERIFY_WITH_TIMEOUT(isFound(binding, platform::runningProgramPaths().value_or(QSet<QString>())), 5000);
    const auto programs = platform::runningPrograms();
    QVERIFY(programs);
    const auto program = programAt(*programs, programPath);
    QVERIFY(program);
    // The name is the program path's file name, for example "The Game (2024)" in the spaces row
    // and "game.py" in the script row.
    QCOMPARE(program->name, QFileInfo(programPath).fileName());
    QVERIFY(program->ownedByUser);

    process.kill();
    QVERIFY(process.waitForFinished());
    // After the kill the binding must stop being found.
    QTRY_VERIFY_WITH_TIMEOUT(!isFound(binding, platform::runningProgramPaths().value_or(QSet<QString>())), 5000);
}

// Processes whose executable is a loader: Wine running a Windows program named by its Windows
// path, and a Flatpak application inside its sandbox. A process table laid out like /proc
// stands in for them.
void ProcessListTest::bindingFindsProgramInsideItsLoader_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("binding"); // below the fixture folder unless absolute
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path"); // what a binding to it holds; below the fixture folder
    const QString wineFile = "prefix/drive_c/Games/Game.exe";
    QTest::newRow("Wine, bound to the file") << "wine" << wineFile << "Game.exe" << wineFile;
    // Binding by file name in another letter case, "GAME.EXE", and by a Windows path in mixed case
    // must still find Game.exe.
    QTest::newRow("Wine, bound by file name") << "wine" << "GAME.EXE" << "Game.exe" << wineFile;
    QTest::newRow("Wine, bound by Windows path") << "wine" << "c:\\GAMES\\game.exe" << "Game.exe" << wineFile;
    QTest::newRow("Wine, prefix unknown") << "wine-elsewhere" << "game.exe" << "Game.exe" << "Game.exe";
    QTest::newRow("Flatpak, bound to the file") << "flatpak" << "flatpak/files/bin/game" << "game" << "flatpak/files/bin/game";
    QTest::newRow("Flatpak, bound to the sandbox path") << "flatpak" << "/app/bin/game" << "game" << "flatpak/files/bin/game";
}

void ProcessListTest::bindingFindsProgramInsideItsLoader()
{
    QFETCH(QString, kind);
    QFETCH(QString, binding);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QTemporaryDir dir;
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    // A fake entry for process 4242, with the root folder that the Flatpak rows fill.
    const QString entry = folder + "/proc/4242";
    QVERIFY(QDir().mkpath(entry + "/root"));
    if (kind.startsWith("wine")) {
        QVERIFY(writeFile(folder + "/bin/wine64", "loader"));
        // The exe link names the Wine loader, so the program itself can only be found from cmdline
        // and environ.
        QVERIFY(QFile::link(folder + "/bin/wine64", entry + "/exe"));
        // The explicit length keeps the embedded NUL separators that a plain C string would end
        // at.
        QVERIFY(writeFile(entry + "/cmdline", QByteArray("C:\\Games\\Game.exe\0\0\0", 21)));
        // Entries in environ are NUL-separated; WINEPREFIX points at the prepared prefix for
        // "wine" and at an empty folder for "wine-elsewhere".
        QVERIFY(writeFile(entry + "/environ", QByteArray("HOME=/nowhere") + '\0' + "WINEPREFIX=" + folder.toUtf8()
                                                    + (kind == "wine" ? "/prefix" : "/elsewhere") + '\0'));
        QVERIFY(writeFile(folder + "/prefix/drive_c/Games/Game.exe", "MZ"));
        QVERIFY(QDir().mkpath(folder + "/prefix/dosdevices"));
        // In a Wine prefix, dosdevices/c: links to drive_c, which is how drive C of the Windows
        // path maps to host files.
        QVERIFY(QFile::link("../drive_c", folder + "/prefix/dosdevices/c:"));
    } else {
        // For Flatpak the exe link names the path inside the sandbox, /app/bin/game; the app-path
        // in the entry's .flatpak-info gives the host folder where that file really lies.
        QVERIFY(QFile::link("/app/bin/game", entry + "/exe"));
        QVERIFY(writeFile(folder + "/flatpak/files/bin/game", "program"));
        QVERIFY(writeFile(entry + "/root/.flatpak-info",
                          "[Application]\nname=org.example.Game\n\n[Instance]\napp-path=" +
                              folder.toUtf8() + "/flatpak/files\n"));
    }
    // Relative bindings containing a slash are placed under the fixture; bare names, Windows paths
    // such as "c:\\GAMES\\game.exe" and the absolute sandbox path are used as given.
    if (!binding.startsWith('/') && binding.contains('/'))
        binding = folder + "/" + binding;

    // The root argument makes the listing read the fixture table instead of the system's.
    const auto running = platform::runningProgramPaths(folder + "/proc");
    QVERIFY(running);
    // On failure the message lists every key found, to show what the binding was compared with.
    QVERIFY2(isFound(binding, *running), qPrintable(QStringList(running->values()).join(", ")));
    const auto programs = platform::runningPrograms(folder + "/proc");
    QVERIFY(programs);
    // Exactly one program: the single fixture entry.
    QCOMPARE(programs->size(), 1);
    QCOMPARE(programs->first().name, name);
    QCOMPARE(programs->first().path, path.contains('/') ? folder + "/" + path : path);
}

ZQA_TEST_CLASS(ProcessListTest)
#include "processlisttest.moc"
