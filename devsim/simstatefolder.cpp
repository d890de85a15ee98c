/*
 * Defines the layout of the shared state folder: one folder per keyboard under devices,
 * settings.json at the root, and an inbox of command files. Reads fall back to defaults when a
 * file is missing or unreadable. Writes go through writeFileAtomically, so a reader in another
 * process sees either the old file or the new one, never part of one. postCommand and takeCommands
 * form a queue: posters number their files under a lock, and the taker reads them in name order
 * and deletes them.
 */
#include "simstatefolder.h"

#include "simfactoryproperties.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>

namespace {

QJsonObject readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    // A missing file, invalid JSON or a top-level array all give an empty object, so callers get
    // their defaults.
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeJson(const QString& path, const QJsonObject& json)
{
    return SimStateFolder::writeFileAtomically(path,
                                               QJsonDocument(json).toJson(QJsonDocument::Indented));
}

} // namespace

bool SimStateFolder::writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes a temporary file and renames it on commit. A short write or a failed commit
    // leaves the old file in place and returns false.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

SimStateFolder::SimStateFolder(const QString& path)
    : root(QDir(path).absolutePath())
{
}

QString SimStateFolder::choosePath(const QString& explicitPath, const QString& besideDir)
{
    // An explicit path takes precedence over DEVSIM_STATE, which takes precedence over
    // devsim-state inside besideDir.
    if (!explicitPath.isEmpty())
        return explicitPath;
    const QString fromEnvironment = qEnvironmentVariable("DEVSIM_STATE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return besideDir + QStringLiteral("/devsim-state");
}

bool SimStateFolder::exists() const
{
    return QDir(root).exists();
}

bool SimStateFolder::ensureCreated()
{
    // An existing folder is left as it is, even if parts of it are missing; seeding happens only
    // when the folder is first created.
    if (exists())
        return true;
    if (!QDir().mkpath(root + QStringLiteral("/devices")) || !QDir().mkpath(inboxDir()))
        return false;
    const QString name = QString::fromLatin1(DefaultKeyboard);
    // Each step runs only if the one before it succeeded. The default keyboard gets serial index
    // 1, its factory properties and the default update delay.
    return QDir().mkpath(deviceDir(name)) && saveDevice(SimDeviceInfo::defaults(name, 1))
           && simfactory::writeMissingProperties(*this, name)
           && setUpdateDelayMs(DefaultUpdateDelayMs);
}

bool SimStateFolder::ensureInbox() const
{
    return QDir().mkpath(inboxDir());
}

QMap<QString, SimDeviceInfo> SimStateFolder::loadDevices() const
{
    QMap<QString, SimDeviceInfo> devices;
    const QStringList names =
        QDir(root + QStringLiteral("/devices")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = deviceDir(name) + QStringLiteral("/device.json");
        // Folders with an invalid name or without device.json are skipped silently.
        if (SimDeviceInfo::isValidName(name) && QFile::exists(path))
            devices.insert(name, SimDeviceInfo::fromJson(name, readJson(path)));
    }
    return devices;
}

bool SimStateFolder::saveDevice(const SimDeviceInfo& info) const
{
    // Unlike saveRuntime, this creates the keyboard's folder when it is missing.
    return QDir().mkpath(deviceDir(info.name))
           && writeJson(deviceDir(info.name) + QStringLiteral("/device.json"), info.toJson());
}

SimRuntimeInfo SimStateFolder::loadRuntime(const QString& name) const
{
    return SimRuntimeInfo::fromJson(readJson(deviceDir(name) + QStringLiteral("/runtime.json")));
}

bool SimStateFolder::saveRuntime(const QString& name, const SimRuntimeInfo& info) const
{
    // Never re-create a keyboard folder that someone removed.
    return QDir(deviceDir(name)).exists()
           && writeJson(deviceDir(name) + QStringLiteral("/runtime.json"), info.toJson());
}

int SimStateFolder::updateDelayMs() const
{
    return readJson(root + QStringLiteral("/settings.json"))
        .value(QStringLiteral("updateDelayMs"))
        .toInt(DefaultUpdateDelayMs);
}

bool SimStateFolder::setUpdateDelayMs(int milliseconds) const
{
    // Reading, changing and writing the whole object keeps the other settings, such as
    // unplugAfterBlocks.
    QJsonObject settings = readJson(root + QStringLiteral("/settings.json"));
    settings.insert(QStringLiteral("updateDelayMs"), milliseconds);
    return writeJson(root + QStringLiteral("/settings.json"), settings);
}

int SimStateFolder::unplugAfterBlocks() const
{
    return readJson(root + QStringLiteral("/settings.json"))
        .value(QStringLiteral("unplugAfterBlocks"))
        .toInt(0);
}

bool SimStateFolder::setUnplugAfterBlocks(int blocks) const
{
    QJsonObject settings = readJson(root + QStringLiteral("/settings.json"));
    settings.insert(QStringLiteral("unplugAfterBlocks"), blocks);
    return writeJson(root + QStringLiteral("/settings.json"), settings);
}

bool SimStateFolder::postCommand(const QString& line) const
{
    if (!QDir().mkpath(inboxDir()))
        return false;
    QLockFile lock(inboxDir() + QStringLiteral("/sequence.lock"));
    // The lock makes reading and bumping the sequence a single step, so two posters cannot take
    // the same number. QLockFile releases it when lock goes out of scope.
    if (!lock.lock())
        return false;
    const QString sequencePath = inboxDir() + QStringLiteral("/sequence");
    QFile sequenceFile(sequencePath);
    qint64 sequence = 0;
    if (sequenceFile.open(QIODevice::ReadOnly))
        sequence = sequenceFile.readAll().trimmed().toLongLong();
    sequenceFile.close();
    const QString commandPath =
        inboxDir() + QStringLiteral("/%1.cmd").arg(sequence, 12, 10, QLatin1Char('0'));
    return writeFileAtomically(commandPath, line.toUtf8())
           && writeFileAtomically(sequencePath, QByteArray::number(sequence + 1));
}

QStringList SimStateFolder::takeCommands() const
{
    QDir inbox(inboxDir());
    const QStringList files =
        inbox.entryList({QStringLiteral("*.cmd")}, QDir::Files, QDir::Name);
    QStringList commands;
    for (const QString& fileName : files) {
        QFile file(inbox.filePath(fileName));
        if (file.open(QIODevice::ReadOnly))
            commands << QString::fromUtf8(file.readAll()).trimmed();
        // The file is removed even when it could not be read, so a bad file is not taken again.
        file.remove();
    }
    return commands;
}

QString SimStateFolder::deviceDir(const QString& name) const
{
    return root + QStringLiteral("/devices/") + name;
}

QString SimStateFolder::memoryPath(const QString& name) const
{
    return deviceDir(name) + QStringLiteral("/memory.bin");
}

QString SimStateFolder::writeCountsPath(const QString& name) const
{
    return deviceDir(name) + QStringLiteral("/writes.txt");
}

QString SimStateFolder::propertyDir(const QString& name) const
{
    return deviceDir(name) + QStringLiteral("/props");
}

QString SimStateFolder::propertyPath(const QString& name, int propertyId) const
{
    return propertyDir(name) + QStringLiteral("/%1.bin").arg(propertyId);
}

QString SimStateFolder::firmwarePath(const QString& name) const
{
    return deviceDir(name) + QStringLiteral("/firmware.bin");
}

QString SimStateFolder::inboxDir() const
{
    return root + QStringLiteral("/inbox");
}
