#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class QProcess;

// Copies of the idle test program in a temporary folder, started and ended by name, and mode
// configuration documents binding those paths. Every copy still running is ended on destruction.
class ProgramCopies
{
public:
    ProgramCopies();
    ~ProgramCopies();

    // The full path of `name` in the temporary folder, as the process list reports it.
    QString pathOf(const QString& name) const;
    // Starts one more copy of the program as `name` (copying the program there first).
    bool start(const QString& name);
    // Starts `count` copies of `name` together: each is asked to start before any has started.
    bool startTogether(const QString& name, int count);
    // Starts a copy of `name` whose process calls itself `processName` (its first argument), as
    // Wine names the Windows program it runs.
    bool startNamed(const QString& name, const QString& processName);
    // Ends one running copy of `name` and waits until it is gone.
    bool stopOne(const QString& name);

    // Puts a new copy of the program in place of `name` (a new file renamed over it), as an
    // update does while the program runs.
    bool replaceFile(const QString& name);
    bool removeFile(const QString& name);

    // Writes a mode configuration document; each mode is "index|name" and binds pathOf(name),
    // or "index|@text" and binds the text as it stands.
    QString writeDocument(const QStringList& modes) const;
    QString writeFile(const QString& name, const QByteArray& content) const;

private:
    bool provide(const QString& name) const;
    bool waitForStart(const QString& name, std::unique_ptr<QProcess> process);

    QTemporaryDir folder;
    QString folderPath;
    std::vector<std::pair<QString, std::unique_ptr<QProcess>>> running;
};
