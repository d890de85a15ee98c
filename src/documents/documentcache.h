#pragma once
// The page's XML documents as text, by path. Commands read a document from disk once, then edit
// only the cached text; flushDocuments writes the changed documents back. Paths are keys exactly
// as given: two texts naming one file are two entries.
//
// The text is kept in UTF-8, the form pugixml parses and the form written to disk, so a request
// converts nothing and a document takes half the memory of a QString. It is always the UTF-8
// form of the text a QString cache would hold: text read from disk decoded as UTF-8 (what is
// not UTF-8 became U+FFFD), and pugixml's output taken as QString::fromUtf8 takes it.
//
// GUI thread only: every user (bridge commands, the window's quit paths, the minimise command)
// runs there, so the cache needs no lock.

#include "documents/documenthistory.h"
#include "platform/durablefile.h"

#include <QList>
#include <QStringList>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class DocumentCache {
public:
    // What the cache tells whoever shows it to the user, by the document's path as cached.
    struct Notices {
        // A version was kept or pruned, or the document restored.
        std::function<void(const QString& path)> historyChanged;
        // A write failed: the document on disk is still the one before.
        std::function<void(const QString& path, const platform::FileOutcome& outcome)> writeFailed;
        // A write succeeded after the last one of the same document had failed.
        std::function<void(const QString& path)> writeSucceeded;
    };
    void setNotices(Notices notices) { notices_ = std::move(notices); }

    // Reads the file at path into the cache unless it is already there. False when the file
    // cannot be opened; the cache is then unchanged.
    bool open(const QString& path);

    bool contains(const QString& path) const { return documentCache.contains(path); }
    bool isEmpty() const { return documentCache.isEmpty(); }
    // The cached text; empty when path is not cached.
    QString text(const QString& path) const;
    // The cached text in UTF-8, exactly text(path).toUtf8(). Valid until the entry changes.
    const std::string& utf8(const QString& path) const;
    // A number that changes whenever the cached text of path changes (0 when not cached), so
    // that what was made from a text can tell whether it is still current.
    quint64 revision(const QString& path) const;

    // Replaces the cached text and lists the path as modified (once, in order of first change).
    void store(const QString& path, const QString& text);
    // The same with text as pugixml writes it: taken as QString::fromUtf8 would take it (bytes
    // that are no UTF-8 become U+FFFD, a byte order mark at the start is dropped).
    void storeUtf8(const QString& path, std::string text);
    // Gives target the text of source (both cached), marking target.
    void copy(const QString& source, const QString& target);

    // Writes every modified document, in order, each through the checked write, after the file
    // it replaces got its name in the document's history (unless the history is off). A
    // document that cannot be kept or written stays modified, and the others are still written;
    // the written ones leave the list. Returns false when any stays. Nothing happens while the
    // cache is empty.
    bool flushDocuments();
    // The write-out at exit: flushDocuments, then the text of every document that could not be
    // written is kept aside in its history as an unsaved version. The file names of the
    // documents that stayed unwritten and were kept aside; unkept lists those not even kept.
    QStringList writeOut(QStringList* unkept = nullptr);
    // The same for the one document at path (true when it is not modified).
    bool flushDocument(const QString& path);
    // Replaces the document at path with bytes (an old version's) and reads it again into the
    // cache. The file it replaces is kept even when it was written a moment ago; the name of
    // that kept version, or nothing on failure (the document and the cache are then as before).
    std::optional<QString> restore(const QString& path, const QByteArray& bytes);
    // Tells the notices how a write of a user's file at path went (the cache's own writes do so
    // themselves): a failure always, a success when the last write of path had failed.
    void reportWrite(const QString& path, const platform::FileOutcome& outcome);
    // Tells the notices that the document's history changed.
    void noteHistoryChanged(const QString& path);
    // Whether writes keep the replaced versions (DocumentHistory); on unless switched off.
    void setKeepsHistory(bool keeps) { keepsHistory_ = keeps; }

    // Drops every entry that holds no unsaved change, so the next command reads its file anew
    // (after files were replaced on disk, by a page package for example).
    void forgetUnmodified();

    // Reads the file at path again into the cache (an entry that was there is replaced and is
    // no longer modified). False when the file cannot be opened; the cache is then unchanged.
    bool reload(const QString& path);

    // Every cached text by path, decoded.
    QMap<QString, QString> documents() const;
    const QList<QString>& modified() const { return modifiedDocuments; }

private:
    static std::optional<std::string> readDocument(const QString& path);
    // Keeps the replaced file (as coalesce allows) and writes the cached text; the name of the
    // kept version, or nothing.
    std::optional<QString> write(const QString& path, const QByteArray& bytes,
                                 DocumentHistory::Coalesce coalesce);
    void replace(const QString& path, std::string utf8);

    struct Entry {
        std::string text;
        quint64 revision = 0;
    };

    QMap<QString, Entry> documentCache;
    QList<QString> modifiedDocuments;
    quint64 lastRevision_ = 0;
    bool keepsHistory_ = true;
    Notices notices_;
    QSet<QString> failed_; // documents whose last write failed
};
