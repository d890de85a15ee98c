#pragma once
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// One running process as the mode bindings see it.
struct RunningProgram {
    // The program's file name, as the user knows it ("game.exe", "game.py", "game").
    QString name;
    // What a binding to this program holds: the game's own file, canonical. For a script that
    // is the script, for a Windows program under Wine the file Wine runs it from (its bare file
    // name where Wine's drive cannot be mapped), for a Flatpak application its file on this
    // system; otherwise the executable itself.
    QString path;
    // The file the process executes (the interpreter, the Wine loader, the program itself).
    QString executable;
    // Every text a binding can find this process under: the paths above and, for a Windows
    // program, its Windows path and its file name in lower case (see bindingKeys()).
    QStringList identities;
    // Whether the process belongs to the user running this program.
    bool ownedByUser = false;
    // The process's id; 0 where the process list does not say.
    qint64 processId = 0;
};

// The running processes whose program can be read, from the process table below processRoot
// (empty: the system's own). Processes whose program cannot be read (gone meanwhile, kernel
// threads, other users' processes without the right to look) are left out, and so is a process
// whose program file was deleted without a new one in its place. Empty when the process table
// itself cannot be read.
std::optional<QList<RunningProgram>> runningPrograms(const QString& processRoot = QString());

// The identities of all running programs, each once.
std::optional<QSet<QString>> runningProgramPaths(const QString& processRoot = QString());

// The texts under which a binding finds a running program: the binding itself, its canonical
// path (symbolic links resolved) when the file exists, and for a Windows program named by its
// Windows path or by its bare file name ("game.exe"), that text in lower case, as Windows
// compares them. Unix paths keep their letter case.
QStringList bindingKeys(const QString& binding);

} // namespace platform
