#pragma once
// The page's XML documents as text, by path. Commands read a document from disk once, then edit
// only the cached text; flushDocuments writes the changed documents back. Paths are keys exactly
// as given: two texts naming one file are two entries.
//
// GUI thread only: every user (bridge commands, the window's quit paths, the minimise command)
// runs there, so the cache needs no lock.

#include <QList>
#include <QMap>
#include <QString>

class DocumentCache {
public:
    // Reads the file at path into the cache unless it is already there. False when the file
    // cannot be opened; the cache is then unchanged.
    bool open(const QString& path);

    bool contains(const QString& path) const { return documentCache.contains(path); }
    bool isEmpty() const { return documentCache.isEmpty(); }
    QString text(const QString& path) const { return documentCache.value(path); }

    // Replaces the cached text and lists the path as modified (once, in order of first change).
    void store(const QString& path, const QString& text);

    // Writes every modified document, in order, each through a temporary file renamed over the
    // target. Stops at the first file that cannot be written and then keeps the whole list (the
    // ones already written are written again next time); clears it when all were written.
    // Returns false when it stopped early. Nothing happens while the cache is empty.
    bool flushDocuments();

    const QMap<QString, QString>& documents() const { return documentCache; }
    const QList<QString>& modified() const { return modifiedDocuments; }

private:
    QMap<QString, QString> documentCache;
    QList<QString> modifiedDocuments;
};
