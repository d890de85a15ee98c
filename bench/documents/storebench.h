#pragma once
// savexml through the store (the version kept, the checked write: every write, the sync and the
// rename checked, the oldest versions pruned) against the write-out as it was before the store:
// the same hard link into the history and prune, the text written through QSaveFile.
//
//   bench_documents --store [rounds]
#include "historybench.h"

int runStoreBench(int rounds, DocumentMaker makeDocument);
