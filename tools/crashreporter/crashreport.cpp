/*
 * Files one dump. file() checks the name and that the file exists, reads the summary, moves the
 * dump into the crashes folder unless it is already there, removes temporary leftovers, and
 * replaces the .txt summary beside the dump. Every failure goes through fail(), which records the
 * reason for errorString() and returns false. dumpPath() and summaryPath() are set only after the
 * move has succeeded.
 */
#include "crashreport.h"

#include "minidumpsummary.h"

#include "platform/durablefile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

CrashReport::CrashReport(const QString& applicationDir)
    : m_reportFolder(QDir(applicationDir).filePath(QStringLiteral("crashes")))
{
}

bool CrashReport::isDumpName(const QString& fileName)
{
    // Only a lower-case hex GUID with its four dashes matches, e.g.
    // "0123abcd-0000-1111-2222-333344445555.dmp"; upper-case or any other name is refused.
    static const QRegularExpression pattern(QStringLiteral(
        "^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.dmp$"));
    return pattern.match(fileName).hasMatch();
}

bool CrashReport::file(const QString& dumpPath)
{
    const QFileInfo source(dumpPath);
    if (!isDumpName(source.fileName()))
        return fail(QStringLiteral("%1 is not a crash dump").arg(dumpPath));
    if (!source.isFile())
        return fail(QStringLiteral("%1 does not exist").arg(dumpPath));
    // The summary is read before the move, from the original path; a dump that cannot be read is
    // still filed, and its summary says why.
    const MinidumpSummary summary = MinidumpSummary::read(source.absoluteFilePath());
    if (!QDir().mkpath(m_reportFolder))
        return fail(QStringLiteral("cannot create %1").arg(m_reportFolder));
    const QString target = QDir(m_reportFolder).filePath(source.fileName());
    // A dump already inside the crashes folder is not renamed onto itself. QFile::rename does not
    // overwrite, so a second dump of the same name coming from elsewhere is refused.
    if (QFileInfo(source.absoluteFilePath()).absoluteFilePath() != QFileInfo(target).absoluteFilePath()
        && !QFile::rename(source.absoluteFilePath(), target))
        return fail(QStringLiteral("cannot move %1 to %2").arg(dumpPath, m_reportFolder));
    removeLeftovers();
    m_dumpPath = target;
    // completeBaseName drops only ".dmp", which makes the summary "<guid>.txt".
    m_summaryPath = QDir(m_reportFolder).filePath(source.completeBaseName() + QStringLiteral(".txt"));
    return writeSummary(summary.toText(source.fileName()));
}

// A reporter killed while writing a summary left its temporary file in the reports folder.
void CrashReport::removeLeftovers() const
{
    const QDir folder(m_reportFolder);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        // Only names that platform::isTemporaryName recognises are removed; QDir::Hidden lets the
        // listing include dot-files.
        if (platform::isTemporaryName(name))
            QFile::remove(folder.filePath(name));
    }
}

bool CrashReport::writeSummary(const QString& text)
{
    // Every error of the write is checked where it happens (a buffered save lost a full disk's
    // error and left an empty summary behind a success).
    const platform::FileOutcome written = platform::replaceFile(m_summaryPath, text.toUtf8());
    // A failed write leaves the dump already moved but returns false with the write's error.
    if (!written.ok())
        return fail(QStringLiteral("cannot write %1: %2").arg(m_summaryPath, written.error));
    return true;
}

bool CrashReport::fail(const QString& error)
{
    m_error = error;
    return false;
}
