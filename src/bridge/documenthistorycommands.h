#pragma once
// Commands of our own over the history of the page's documents (DocumentHistory): list the
// kept versions of a document, read one, keep the file now on disk as a version, and restore
// one. A restore is itself a write: the version it replaces is kept, so it can be undone.
//
//   listProfileHistory    filePath           {"document":{"time","size"}|null,
//                                             "versions":[{"version","time","size","unsaved"}]}
//                                             newest first, times in ISO 8601 UTC
//   queryProfileHistory   filePath, version  the version's text
//   keepProfileHistory    filePath           the name of the version now holding the file on
//                                             disk ("" when there is no file)
//   restoreProfileHistory filePath, version  {"restored":<version>,"kept":<version holding the
//                                             document as it was just before>}; the document on
//                                             disk is the version byte for byte, and the cache
//                                             holds it. Restoring "kept" undoes it.
//
// Paths are page paths as for the document commands; only documents below documentFolder
// (relative to the application directory: the page's "view/xml") have a history. Another
// path, or a version name that is none, is answered with the command's failure text.

#include <QString>

class BridgeDispatcher;
class DocumentCache;

void registerDocumentHistoryCommands(BridgeDispatcher& dispatcher, DocumentCache& cache,
                                     const QString& applicationDir,
                                     const QString& documentFolder = QStringLiteral("view/xml"));
