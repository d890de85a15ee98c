#pragma once
// The simulator's state folder, shared by the library and devsim-ctl:
//   settings.json                 simulator settings (update-mode delay)
//   devices/<name>/device.json    record texts and presence (written by devsim-ctl)
//   devices/<name>/runtime.json   mode and last notification (written by the library)
//   devices/<name>/memory.bin     64 KiB of device memory
//   devices/<name>/props/<id>.bin properties (a new keyboard gets the factory blocks)
//   devices/<name>/firmware.bin   the last firmware the keyboard accepted
//   inbox/<sequence>.cmd          commands from devsim-ctl to a running library, one line each
// Every JSON file and command is written to a temporary file and renamed, so a reader never
// sees half a file.

#include "simdeviceinfo.h"
#include "simruntimeinfo.h"

#include <QMap>
#include <QString>
#include <QStringList>

class SimStateFolder {
public:
    explicit SimStateFolder(const QString& path);

    // The folder to use: an explicit one, else DEVSIM_STATE, else "devsim-state" in besideDir.
    static QString choosePath(const QString& explicitPath, const QString& besideDir);
    // Writes bytes to a temporary file beside path and renames it over path, as every file of
    // the folder is written; false when the file could not be written completely.
    static bool writeFileAtomically(const QString& path, const QByteArray& bytes);

    QString path() const { return root; }
    bool exists() const;
    // Creates the folder when it does not exist yet, with one default keyboard plugged in.
    bool ensureCreated();
    // Creates the command inbox when it is missing (a folder made by an older version).
    bool ensureInbox() const;
    QString inboxDir() const;

    QMap<QString, SimDeviceInfo> loadDevices() const;
    bool saveDevice(const SimDeviceInfo& info) const;
    SimRuntimeInfo loadRuntime(const QString& name) const;
    bool saveRuntime(const QString& name, const SimRuntimeInfo& info) const;

    int updateDelayMs() const;
    bool setUpdateDelayMs(int milliseconds) const;
    // After this many firmware blocks have been written (0: never) the keyboard is pulled
    // out in the middle of the write, once: the setting goes back to 0 when it fires.
    int unplugAfterBlocks() const;
    bool setUnplugAfterBlocks(int blocks) const;

    // Queues one command line for the running library; commands keep their posting order.
    bool postCommand(const QString& line) const;
    // Removes and returns the queued commands, oldest first.
    QStringList takeCommands() const;

    QString deviceDir(const QString& name) const;
    QString memoryPath(const QString& name) const;
    QString propertyDir(const QString& name) const;
    QString propertyPath(const QString& name, int propertyId) const;
    QString firmwarePath(const QString& name) const;
    QString writeCountsPath(const QString& name) const;

    static constexpr const char* DefaultKeyboard = "ZQA300";
    static constexpr int DefaultUpdateDelayMs = 2000;

private:
    QString root;
};
