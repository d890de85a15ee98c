#include "crashreport.h"

#include "minidumpsummary.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

CrashReport::CrashReport(const QString& applicationDir)
    : m_reportFolder(QDir(applicationDir).filePath(QStringLiteral("crashes")))
{
}

bool CrashReport::isDumpName(const QString& fileName)
{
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
    const MinidumpSummary summary = MinidumpSummary::read(source.absoluteFilePath());
    if (!QDir().mkpath(m_reportFolder))
        return fail(QStringLiteral("cannot create %1").arg(m_reportFolder));
    const QString target = QDir(m_reportFolder).filePath(source.fileName());
    if (QFileInfo(source.absoluteFilePath()).absoluteFilePath() != QFileInfo(target).absoluteFilePath()
        && !QFile::rename(source.absoluteFilePath(), target))
        return fail(QStringLiteral("cannot move %1 to %2").arg(dumpPath, m_reportFolder));
    m_dumpPath = target;
    m_summaryPath = QDir(m_reportFolder).filePath(source.completeBaseName() + QStringLiteral(".txt"));
    return writeSummary(summary.toText(source.fileName()));
}

bool CrashReport::writeSummary(const QString& text)
{
    QSaveFile summary(m_summaryPath);
    if (!summary.open(QIODevice::WriteOnly | QIODevice::Text) || summary.write(text.toUtf8()) < 0
        || !summary.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(m_summaryPath, summary.errorString()));
    return true;
}

bool CrashReport::fail(const QString& error)
{
    m_error = error;
    return false;
}
