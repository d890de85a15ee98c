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
    // Ends one running copy of `name` and waits until it is gone.
    bool stopOne(const QString& name);

    // Writes a mode configuration document; each mode is "index|name" and binds pathOf(name).
    QString writeDocument(const QStringList& modes) const;
    QString writeFile(const QString& name, const QByteArray& content) const;

private:
    QTemporaryDir folder;
    QString folderPath;
    std::vector<std::pair<QString, std::unique_ptr<QProcess>>> running;
};
