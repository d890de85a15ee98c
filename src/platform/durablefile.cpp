/*
 * Builds replaceFile from writeNewFile, copyPermissions and renameOver, and names the temporary
 * file so that a leftover one can be recognised later.
 */
#include "platform/durablefile.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace platform {

namespace {

const QString kSuffix = QStringLiteral(".new");

} // namespace

QString temporaryNameFor(const QString& path)
{
    static QAtomicInteger<quint64> counter;
    const QFileInfo target(path);
    // For example, "/d/a.json" in process 1234 with counter 7 gives "/d/.a.json.1234-7.new"; the
    // pid separates processes and the counter separates calls within one.
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.')
        + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
        + QString::number(counter.fetchAndAddRelaxed(1)) + kSuffix;
}

bool isTemporaryName(const QString& fileName)
{
    // Matches the shape temporaryNameFor builds: a leading dot, the name, digits-dash-digits, then
    // ".new".
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.\\d+-\\d+\\.new$"));
    return pattern.match(fileName).hasMatch();
}

FileOutcome replaceFile(const QString& path, const QByteArray& bytes)
{
    const QString temporary = temporaryNameFor(path);
    // writeNewFile leaves nothing behind on failure, so there is nothing to remove here.
    FileOutcome outcome = writeNewFile(temporary, bytes);
    if (!outcome.ok())
        return outcome;
    // A file that is replaced keeps its permissions (a private file stays private).
    copyPermissions(path, temporary);
    outcome = renameOver(temporary, path);
    // A failed rename leaves path untouched but the temporary in place, so it is removed.
    if (!outcome.ok())
        QFile::remove(temporary);
    return outcome;
}

} // namespace platform
