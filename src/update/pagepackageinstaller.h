#pragma once
// Installs an unpacked page package: copies the files of the html ready folder over the
// application's "view/" folder, creating sub-folders first. Each copy goes through a
// temporary file and a rename and is tried 30 times, 100 ms apart; then the user is asked
// Retry (30 more tries) or Cancel (the staged package is dropped). Every installed file that
// will be replaced is first checked the same way for what the replace needs (its folder takes
// a new file and a rename, the system does not protect the file), so that a file that cannot
// be replaced stops the installation before anything has changed. The pauses are timers on the event loop: the
// GUI thread keeps turning while a locked file is waited for. A package never overwrites the
// user's documents under "xml/" (targetOf decides where each file goes); shipped documents it
// does replace are first copied to "tupdates/backup/<date-time>/". The staging folder goes in
// the end.
#include "update/updatefailure.h"

#include <QString>
#include <QStringList>

#include <functional>

class PagePackageInstaller
{
public:
    struct Folders {
        QString source;       // the html ready folder
        QString view;         // the installed page package
        QString backups;      // where dated backup folders are made
        QString updatesRoot;  // removed when the installation leaves it empty
    };
    // Asked after every 30 failed tries of a file: true to try again.
    using AskRetry = std::function<bool(const QString& destination)>;
    using Pause = std::function<void(int milliseconds)>;

    static constexpr int triesPerRound = 30;
    static constexpr int pauseMs = 100;

    // The application directory's folders.
    static Folders defaultFolders();
    // The error box with Retry and Cancel.
    static bool askUser(const QString& destination);
    // Waits on a timer, keeping the event loop turning.
    static void waitTurningEvents(int milliseconds);

    explicit PagePackageInstaller(Folders folders, AskRetry askRetry = &askUser,
                                  Pause pause = &waitTurningEvents);

    // True when every file was copied (or there was nothing staged).
    bool install();
    // Why the last install() failed.
    UpdateFailure failure() const { return why; }
    // The dated folder the replaced profile documents went to; empty when none were replaced.
    QString backupFolder() const { return backupPath; }
    // A file the page keeps profiles in: an XML document.
    static bool isProfileDocument(const QString& path);
    // Where the staged file at relative (its path below the package root) is installed, below
    // view; empty when it is not installed. A document under "xml/" that the user already has
    // stays the user's: the package's copy becomes the shipped default beside it
    // ("xml/configuration.xml" -> "xml/configuration.default.xml"), unless the package brings
    // that default itself. The documents' history ("xml/history/") is never written.
    static QString targetOf(const QString& relative, const QString& view,
                            const QStringList& stagedRelatives);

private:
    struct Copy {
        QString source;
        QString destination;
    };
    bool collect(QStringList& folders, QList<Copy>& copies);
    bool backUpProfiles(const QList<Copy>& copies);
    bool copyWithRetries(const Copy& copy);
    bool writableWithRetries(const QString& destination);
    bool fail(const QString& reason);
    bool fail(const UpdateFailure& failure, const QString& reason);
    void clearPageStaging();

    Folders folders;
    AskRetry askRetry;
    Pause pause;
    QString backupPath;
    UpdateFailure why;
};
