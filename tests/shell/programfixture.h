#pragma once
// The program as a user starts it: a copy of the built application directory in a temporary
// folder (below a folder name the test may choose), started on the test's display with its own
// temporary folder, optionally with a page of the test's own as view/index.html and with the
// simulated keyboard. What the page sets as its title is read through Qt WebEngine's remote
// debugging on loopback, so a test page can report what it heard.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QProcess;

class ProgramFixture {
public:
    explicit ProgramFixture(const QString& folderName = QStringLiteral("app"));
    ~ProgramFixture();

    ProgramFixture(const ProgramFixture&) = delete;
    ProgramFixture& operator=(const ProgramFixture&) = delete;

    bool isReady() const { return ready_; }
    QString appDir() const { return appDir_; }
    // The program's temporary folder, where its instance socket lies.
    QString tempDir() const { return tempDir_.path(); }

    // Writes a file below the application directory, creating its folders.
    bool writeFile(const QString& relativePath, const QByteArray& content) const;
    // Adds the simulated keyboard library; its state lies in the application directory.
    bool addSimulator() const;
    // Runs devsim-ctl on the copy's simulator state; true when it succeeded.
    bool simulator(const QStringList& arguments) const;

    // Adds a variable to the environment of the programs started from now on.
    void setEnvironment(const QString& name, const QString& value) { environment_[name] = value; }
    // The loopback port of the last started program's remote debugging.
    int debuggingPort() const { return debuggingPort_; }

    // The environment the program is started with.
    QProcessEnvironment environment(const QString& tempDir = QString()) const;
    // Starts the program; tempDir replaces the program's temporary folder when given.
    QProcess* start(const QStringList& arguments = {}, const QString& tempDir = QString());
    QByteArray log() const;
    // The title of the program's page view/index.html; empty while there is none.
    QString pageTitle() const;

private:
    QTemporaryDir root_;
    QTemporaryDir tempDir_;
    QString appDir_;
    bool ready_ = false;
    int debuggingPort_ = 0;
    QList<QProcess*> processes_;
    QMap<QString, QString> environment_;
};
