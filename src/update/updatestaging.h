#pragma once
// The staging folders below the application directory that every package kind shares, and
// the two operations on them that the update machinery uses everywhere.
#include <QString>

// appDir + "tupdates/": the root of all staging.
QString updatesRoot();
// appDir + "tupdates/" + kind + "/": the folder of one kind's package file and unpacking.
QString kindFolder(const QString& kind);

// Deletes a folder tree; failures are ignored (the caller checks what is left if it matters).
void deleteFolder(const QString& path);
// Gives up an update: logs the reason ("Update Error: update abandoned: <reason>") and removes
// the client staging folder, whatever kind failed. Emits nothing.
void abandonUpdate(const QString& reason);
