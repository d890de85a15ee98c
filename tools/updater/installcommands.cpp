/*
 * Implements the Updater's command-line helpers for install.sh. Each returns a process exit code:
 * 0 on success, or 1 after fail has printed the reason to standard error. recordShipped copies the
 * release's recorded versions into the installation. userFiles answers each path read from
 * standard input with the user-file rule's kind and target.
 */
#include "installcommands.h"

#include "clientversionrecord.h"
#include "userfiles/userfilerule.h"
#include "userfiles/versionrecord.h"

#include <QFileInfo>
#include <QSet>
#include <QTextStream>

namespace InstallCommands {

namespace {

int fail(const QString& text)
{
    QTextStream(stderr) << "Updater: " << text << Qt::endl;
    return 1;
}

} // namespace

int recordShipped(const QString& releaseFolder, const QString& installationFolder)
{
    // The client version comes from the release folder's conf.xml, and the page version from its
    // version record under "html".
    const QString client = ClientVersionRecord(releaseFolder).recordedVersion();
    const QString page = VersionRecord(releaseFolder).version(QStringLiteral("html"));
    ClientVersionRecord clientRecord(installationFolder);
    // The client version is written first; when that fails, the page version is not written.
    if (!clientRecord.record(client))
        return fail(clientRecord.error());
    QString error;
    if (!VersionRecord(installationFolder).setVersion(QStringLiteral("html"), page, &error))
        return fail(QStringLiteral("page ") + error);
    return 0;
}

int userFiles(const QString& installationFolder)
{
    QTextStream input(stdin);
    QStringList relatives;
    for (QString line = input.readLine(); !line.isNull(); line = input.readLine())
        relatives.append(line);
    // The set of all input paths lets the rule check whether the input also holds a path's default
    // name, so all input is read before any line is written.
    const QSet<QString> incoming(relatives.cbegin(), relatives.cend());
    QTextStream output(stdout);
    for (const QString& relative : qAsConst(relatives)) {
        const bool userHasIt = QFileInfo::exists(installationFolder + QLatin1Char('/') + relative);
        const bool incomingHasDefault = incoming.contains(UserFileRule::defaultNameOf(relative));
        output << UserFileRule::kindName(UserFileRule::kindOf(relative)) << '\t'
               << UserFileRule::targetOf(relative, userHasIt, incomingHasDefault) << '\n';
    }
    output.flush();
    return 0;
}

} // namespace InstallCommands
