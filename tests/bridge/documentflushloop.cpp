// Writes a large document out through the document cache over and over, alternating between two
// versions, until it is killed. Prints "ready" once both versions are built, then "writing" before
// and "written" after every write-out.
//
//   documentflushloop <target file>

#include "largedocument.h"

#include "documents/documentcache.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString target = app.arguments().value(1);
    if (target.isEmpty())
        return 2;
    const QString versions[2] = {largeDocument(1), largeDocument(2)};
    DocumentCache cache;
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    for (int round = 0;; ++round) {
        cache.store(target, versions[round % 2]);
        out << "writing" << Qt::endl;
        if (!cache.flushDocuments())
            return 1;
        out << "written" << Qt::endl;
    }
}
