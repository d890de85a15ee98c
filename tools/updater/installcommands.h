#pragma once
// The Updater's commands for install.sh, so that the shell script writes no version and no
// configuration itself and decides about the user's files by the same rule as the program:
//
//   Updater -record-shipped <release folder> <installation folder>
//       records the versions the release ships (its conf.xml's client version, its page
//       version) in the installation: the client's in conf.xml, the page's in the version
//       record. Every other byte of the installation's conf.xml stays.
//   Updater -user-files <installation folder>
//       reads paths relative to the application directory from standard input, one a line, and
//       writes one line for each: "<kind>\t<target>", kind being "program", "user", "settings"
//       or "never" and target where the release's file goes (empty: it is not copied).
#include <QStringList>

namespace InstallCommands {

int recordShipped(const QString& releaseFolder, const QString& installationFolder);
int userFiles(const QString& installationFolder);

} // namespace InstallCommands
