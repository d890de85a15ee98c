#pragma once
// savexml with the document history (every write keeps the replaced version in the history
// folder by a hard link, the last 50) against the same write-out without it, at 1 MB and 10 MB.
//
//   bench_documents --history [rounds]
#include <QByteArray>

using DocumentMaker = QByteArray (*)(qint64 bytes);

int runHistoryBench(int rounds, DocumentMaker makeDocument);
