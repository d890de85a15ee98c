#pragma once
// The earlier versions of a page document, so that no write ever loses what the user had. Each
// time a document is replaced, the file it replaces gets a second name in the history folder
// beside it, "history/<file name>/<UTC time>.xml" (a hard link, so keeping it costs neither a
// copy nor disk space until the document changes again; a copy where the file system cannot
// link). The newest kKept versions per document stay. The text of a document that could not be
// written when the program ended is kept there too, as "unsaved-<UTC time>.xml".
//
// Every name appears only once its file is complete (a link, or a copy renamed into place), and
// the document itself is replaced only after its old version got its name: a process killed at
// any moment leaves the document whole and every listed version whole.
//
// Not every replaced file becomes a version. One whose bytes are those of the newest version is
// not kept again. Nor is one that this program itself wrote less than kBurstMs before it is
// replaced (and that nothing changed since): it was a step of a slider being dragged or of
// typing, and the version kept before that burst, and the document written at every step,
// already hold everything. A restore keeps the document it replaces in any case.
//
// A document that is a symbolic link keeps the bytes of the file the link leads to; the write
// replaces that file and the link stays.
//
// GUI thread only (the cache, the history commands and the exit write-out run there).

#include "platform/durablefile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class DocumentHistory {
public:
    static constexpr int kKept = 50;
    static constexpr int kBurstMs = 2000;

    enum class Coalesce { Bursts, Never };

    struct Version {
        QString name;   // file name in the history folder
        QDateTime time; // when it was replaced (UTC), or when it could not be saved
        qint64 size = 0;
        bool unsaved = false;
    };

    // The history folder of the document at path.
    static QString folderOf(const QString& documentPath);
    // The file of the version called name; empty when name is not a version name (it never
    // leads outside the history folder).
    static QString versionPath(const QString& documentPath, const QString& name);

    // Gives the file now at documentPath a name in the history. The name of the kept version
    // (the newest one when it is that very file already), the empty text when there is no file
    // to keep, nothing when it could not be kept.
    // With Coalesce::Never, a file written a moment ago is kept too.
    // failure, when given, tells why a version could not be kept.
    static std::optional<QString> keep(const QString& documentPath,
                                       Coalesce coalesce = Coalesce::Bursts,
                                       platform::FileOutcome* failure = nullptr);
    // Tells the history that the program has just written the document (the start of the burst
    // rule above).
    static void noteWritten(const QString& documentPath);
    // The burst window, kBurstMs unless set (0 keeps every replaced file).
    static void setBurstMs(int milliseconds);
    // Keeps text that could not be written to documentPath as an unsaved version. Its name, or
    // nothing.
    static std::optional<QString> keepUnsaved(const QString& documentPath, const QByteArray& text);
    // Removes the oldest saved versions beyond kept; never a pinned one. Whether any went.
    static bool prune(const QString& documentPath, int kept = kKept);

    // Keeps a version from being pruned while it lives (a restore that reads it).
    class Pin {
    public:
        Pin(const QString& documentPath, const QString& name);
        ~Pin();
        Pin(const Pin&) = delete;
        Pin& operator=(const Pin&) = delete;

    private:
        QString file_;
    };

    // The versions, newest first.
    static QList<Version> versions(const QString& documentPath);

private:
    // A name for a version made now that sorts after every name in folder.
    static QString newName(const QString& folder, const QString& prefix);
    // The same, with the folder's versions of that kind already listed (oldest first).
    static QString newName(const QString& folder, const QString& prefix, const QStringList& existing);
    // Whether the file at path was written by the program less than kBurstMs ago.
    static bool writtenMomentsAgo(const QString& path);
    static bool sameBytes(const QString& first, const QString& second);
};
