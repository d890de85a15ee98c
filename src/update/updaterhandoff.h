#pragma once
// Hands a staged client package to the separate updater program. The package waits in
// appDir + "tupdates/client/ready"; prepareUpdater runs when it has been staged, launchUpdater
// once at the very end of the process, when the update-ready flag is set.
//
// Process-wide flags, both false at start: the update-ready flag (set by the update dialog,
// read by the entry point after the event loop) and the elevation flag (set by
// prepareUpdater when the installed updater could not be replaced).
#include <QString>

namespace UpdaterHandoff {

// The updater program's file name in the application directory: "Updater" ("Updater.exe" on
// Windows).
QString updaterName();
// appDir + "tupdates/client/ready".
QString stagedClientFolder();

void setUpdateReady();
bool updateReady();
bool updaterNeedsElevation();
// Both flags back to false; for a process that runs more than one update (tests).
void resetFlags();

// Moves a new updater brought by the staged package into the application directory, so that
// the updater started at exit is the new one. True when the staged package may be handed
// over: no ready folder gives false; a denied copy sets the elevation flag and gives true;
// any other failure abandons the update and gives false.
bool prepareUpdater();

// Starts the updater detached with "-update" in the application directory (the staged one,
// elevated, when the installed one could not be replaced). A failed start is logged and
// removes the staged package. True when the updater was started. Runs after the application
// object is gone, so the application directory is given.
bool launchUpdater(const QString& applicationDirectory);

} // namespace UpdaterHandoff
