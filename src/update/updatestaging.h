#pragma once
// The staging folders below the application directory that every package kind shares, and
// the two operations on them that the update machinery uses everywhere.
#include <QString>
#include <QtGlobal>

// appDir + "tupdates/": the root of all staging.
QString updatesRoot();
// appDir + "tupdates/" + kind + "/": the folder of one kind's package file and unpacking.
QString kindFolder(const QString& kind);
// The version of the staged client, read by the Updater once it has applied the files:
// appDir + "tupdates/client/staged-version".
QString stagedClientVersionPath();

// Deletes a folder tree; failures are ignored (the caller checks what is left if it matters).
void deleteFolder(const QString& path);
// Gives up one kind's update: logs the reason ("Update Error: update abandoned: <reason>") and
// removes that kind's staging folder. Other kinds keep theirs: a page package that fails must
// not take a staged client with it. Emits nothing.
void abandonUpdate(const QString& reason, const QString& kind = QStringLiteral("client"));

// True when the file system of folder has fewer than bytes free: a failed write there is a
// full disk, not a broken file.
bool lacksSpace(const QString& folder, qint64 bytes);
