/*
 * Reads and rewrites the installed-versions file as [kind] groups, each with a version line.
 * version() parses the file on each call. setVersion validates its input, re-reads the file,
 * changes one kind and writes every group back through CheckedWrite.
 */
#include "userfiles/versionrecord.h"

#include "userfiles/versiontext.h"

#include "documents/checkedwrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// [kind] groups with their version, as read from the file; unknown lines are dropped.
QMap<QString, QString> readGroups(const QString& path)
{
    QMap<QString, QString> versions;
    QFile file(path);
    // A missing or unreadable file reads as no recorded versions.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return versions;
    QString group;
    while (!file.atEnd()) {
        // A line longer than the limit is read in pieces, and each piece is trimmed and judged as
        // a line of its own.
        const QString line = QString::fromUtf8(file.readLine(1024)).trimmed();
        // Lines before the first group header are ignored. A later version line in the same group,
        // or a repeated group, replaces the earlier value, and the value keeps any further '='
        // signs.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            group = line.mid(1, line.size() - 2).trimmed();
        else if (!group.isEmpty()
                 && line.section(QLatin1Char('='), 0, 0).trimmed() == QLatin1String("version"))
            versions.insert(group, line.section(QLatin1Char('='), 1).trimmed());
    }
    return versions;
}

// The one write of the record file: the checked write every user's file goes through, so a
// full disk, a failed sync or a refused rename leaves the old record whole and is told.
bool writeRecordFile(const QString& path, const QByteArray& bytes, QString* error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(error, QStringLiteral("cannot create the folder of '%1'").arg(path));
    const platform::FileOutcome written = CheckedWrite::replace(path, bytes);
    if (!written.ok())
        return fail(error, QStringLiteral("cannot write '%1': %2 (%3)")
                               .arg(path, written.error, CheckedWrite::reasonName(written.failure)));
    return true;
}

} // namespace

VersionRecord::VersionRecord(const QString& applicationDirectory)
    : applicationDirectory(applicationDirectory)
{
}

QString VersionRecord::relativePath()
{
    return QStringLiteral("Resources/profiles/installed_versions.ini");
}

QString VersionRecord::path() const
{
    return applicationDirectory + QLatin1Char('/') + relativePath();
}

QString VersionRecord::version(const QString& kind) const
{
    return readGroups(path()).value(kind);
}

bool VersionRecord::setVersion(const QString& kind, const QString& version, QString* error)
{
    QString reason;
    if (!VersionText::parse(version, &reason))
        return fail(error, QStringLiteral("version not recorded: %1").arg(reason));
    // Only lowercase ASCII letters make a kind: "html" passes, while "Html" or "" is refused, so a
    // kind cannot break the group syntax.
    if (!QRegularExpression(QStringLiteral("^[a-z]+$")).match(kind).hasMatch())
        return fail(error, QStringLiteral("'%1' is no package kind").arg(kind));
    QMap<QString, QString> versions = readGroups(path());
    versions.insert(kind, version);
    QByteArray bytes;
    // The whole file is regenerated in QMap's sorted key order. Lines that were neither a group
    // nor a version are dropped, and the version text is kept as given, not normalised.
    for (auto it = versions.cbegin(); it != versions.cend(); ++it)
        bytes += '[' + it.key().toUtf8() + "]\nversion=" + it.value().toUtf8() + '\n';
    return writeRecordFile(path(), bytes, error);
}
