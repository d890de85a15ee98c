#pragma once
// The release archive as a keyboard owner meets it: packed once from the test's build folder by
// script/release, unpacked, and installed with its install.sh into a temporary home (its name
// holds a space, as many do). Programs of that home that are still running when a test ends are
// ended.

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct ProgramRun {
    int exitCode = -1;
    QByteArray output; // standard output and error
    qint64 milliseconds = 0;
    bool succeeded() const { return exitCode == 0; }
};

// Runs a program to its end. Its output is collected unless `forwardOutput` passes it on to the
// test's own: a program that leaves a child running (a launcher) must not hand it a pipe that
// closes when the run is over.
ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                      int timeoutMs = 120000, bool forwardOutput = false);

QByteArray readFile(const QString& path);
// Writes the whole file, creating its folders.
bool writeFile(const QString& path, const QByteArray& content);

// The client version of the source tree's configuration ("1.0.0").
QString sourceClientVersion();

// Key=value pairs of a desktop entry's [Desktop Entry] group, values as written.
QMap<QString, QString> desktopEntry(const QString& path);

// Process ids of running programs whose executable lies below `folder`.
QList<qint64> programsRunningBelow(const QString& folder);

class InstallHome {
public:
    // `release`: the unpacked archive's folder.
    explicit InstallHome(const QString& release);
    ~InstallHome();

    bool isValid() const { return root.isValid(); }
    // The temporary folder holding the home; tests may put other folders beside it.
    QString rootPath() const { return root.path(); }
    QString home(const QString& relative = {}) const;
    QString prefix(const QString& relative = {}) const; // the default program folder
    QString dataHome(const QString& relative) const { return home(".local/share/" + relative); }
    QString tempDir() const;

    QProcessEnvironment environment() const;
    // install.sh of the unpacked archive, and the installed copy's install.sh --uninstall.
    ProgramRun install(const QStringList& arguments = {}) const;
    ProgramRun uninstall(const QStringList& arguments = {}) const;

    // Every file below the home, relative to it.
    QStringList files() const;
    // Every folder below the home, relative to it.
    QStringList folders() const;

private:
    QStringList entriesBelowHome(QDir::Filters kinds) const;

    QTemporaryDir root;
    QString releaseFolder;
};
