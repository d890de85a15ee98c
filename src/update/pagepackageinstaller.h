#pragma once
// Installs an unpacked page package: copies the files of the html ready folder over the
// application's "view/" folder, creating sub-folders first. Each copy goes through a
// temporary file and a rename and is tried 30 times, 100 ms apart; then the user is asked
// Retry (30 more tries) or Cancel (the staged package is dropped). Every installed file that
// will be replaced is first checked the same way for what the replace needs (its folder takes
// a new file and a rename, the system does not protect the file), so that a file that cannot
// be replaced stops the installation before anything has changed. The installation is a
// sequence of steps on the GUI thread: a pause is a timer and the question is a window that
// answers later, after which the next step runs, so the event loop is never entered again from
// inside a step and the GUI thread keeps turning while a locked file is waited for. One
// installation runs at a time in the process. A package never overwrites the
// user's documents under "xml/" (targetOf decides where each file goes); shipped documents it
// does replace are first copied to "tupdates/backup/<date-time>/". The staging folder goes in
// the end.
#include "update/updatefailure.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class PagePackageInstaller : public QObject
{
    Q_OBJECT
public:
    struct Folders {
        QString source;       // the html ready folder
        QString view;         // the installed page package
        QString backups;      // where dated backup folders are made
        QString updatesRoot;  // removed when the installation leaves it empty
    };
    // Asked after every 30 failed tries of a file; answer(true) to try again.
    using AskRetry =
        std::function<void(const QString& destination, std::function<void(bool retry)> answer)>;
    // Runs next after the pause.
    using Pause = std::function<void(int milliseconds, std::function<void()> next)>;
    // The outcome: true when every file was copied (or there was nothing staged).
    using Finished = std::function<void(bool installed)>;

    static constexpr int triesPerRound = 30;
    static constexpr int pauseMs = 100;

    // The application directory's folders.
    static Folders defaultFolders();
    // The error box with Retry and Cancel; it answers once the user has chosen.
    static void askUser(const QString& destination, std::function<void(bool retry)> answer);

    // Without a pause function the pauses are single-shot timers of the installer.
    explicit PagePackageInstaller(Folders folders, AskRetry askRetry = &askUser, Pause pause = {},
                                  QObject* parent = nullptr);
    ~PagePackageInstaller() override;

    // Starts the installation; finished is called once, when it has ended (before this
    // returns when nothing needed a pause). A second installation while one runs in the
    // process is refused before it touches anything: finished(false).
    void install(Finished finished);
    // True while an installation runs anywhere in the process.
    static bool isInstalling();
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
    using Attempt = std::function<bool()>;
    bool collect(QStringList& folders, QList<Copy>& copies);
    // The steps: every replaced file checked, then the backup and the folders, then the copies.
    void checkNextDestination();
    void backUpAndMakeFolders();
    void copyNextFile();
    bool backUpProfiles(const QList<Copy>& copies);
    // After failedTries failed tries of attempt: the pause, then the next try or, after every
    // 30, the question; then(true) once it worked, then(false) when the user cancelled.
    void retryLater(const Attempt& attempt, const QString& destination, int failedTries,
                    const std::function<void(bool)>& then);
    void fail(const QString& reason);
    void fail(const UpdateFailure& failure, const QString& reason);
    void succeed();
    void end(bool installed);
    void clearPageStaging();

    Folders folders;
    AskRetry askRetry;
    Pause pause;
    Finished finished_;
    QStringList newFolders;
    QList<Copy> copies;
    int next = 0;
    QString backupPath;
    UpdateFailure why;
};
