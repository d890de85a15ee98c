#include "userfiles/versionrecord.h"

#include "userfiles/versiontext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>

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
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return versions;
    QString group;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine(1024)).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            group = line.mid(1, line.size() - 2).trimmed();
        else if (!group.isEmpty()
                 && line.section(QLatin1Char('='), 0, 0).trimmed() == QLatin1String("version"))
            versions.insert(group, line.section(QLatin1Char('='), 1).trimmed());
    }
    return versions;
}

// The one write of the record file.
bool writeRecordFile(const QString& path, const QByteArray& bytes, QString* error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(error, QStringLiteral("cannot create the folder of '%1'").arg(path));
    QSaveFile file(path);
    // A small write only reaches the disk at the flush: its error must be seen before the
    // rename, or a full disk would leave an empty record behind a commit that succeeded.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()
        || !file.commit())
        return fail(error, QStringLiteral("cannot write '%1': %2").arg(path, file.errorString()));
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
    if (!QRegularExpression(QStringLiteral("^[a-z]+$")).match(kind).hasMatch())
        return fail(error, QStringLiteral("'%1' is no package kind").arg(kind));
    QMap<QString, QString> versions = readGroups(path());
    versions.insert(kind, version);
    QByteArray bytes;
    for (auto it = versions.cbegin(); it != versions.cend(); ++it)
        bytes += '[' + it.key().toUtf8() + "]\nversion=" + it.value().toUtf8() + '\n';
    return writeRecordFile(path(), bytes, error);
}
