/*
 * Keeps one simulated keyboard's state in memory and mirrors each change into its folder. The
 * constructor and reloadStoredData read memory, properties and write counts from disk. The memory
 * and property calls check sizes, update the copy in memory, count the write and then save it. In
 * the firmware path, writeFirmware and checkFirmware need an earlier eraseFirmware, and
 * finishUpdate needs a successful check, otherwise each returns WrongState. enterUpdateMode and
 * finishUpdate both clear that progress. Nothing is saved for a keyboard whose folder has been
 * removed.
 */
#include "simkeyboard.h"

#include "simstatefolder.h"

#include <QDir>
#include <QFile>

#include <zlib.h>

#include <cstring>

namespace {

bool inRange(int32_t size, int32_t address, int32_t limit)
{
    // Written as address <= limit - size so that no sum can overflow. With limit 65536 and size
    // 16, address 65520 passes and 65521 fails; any size above 2048 fails.
    return size >= 0 && size <= 2048 && address >= 0 && address <= limit - size;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

SimKeyboard::SimKeyboard(const SimStateFolder& folder, const SimDeviceInfo& info)
    : folder(&folder)
    , deviceInfo(info)
    , runtimeInfo(folder.loadRuntime(info.name))
{
    loadStoredData();
}

void SimKeyboard::reloadStoredData()
{
    // loadStoredData only inserts, so clearing first drops the ids whose files were removed in the
    // meantime.
    properties.clear();
    loadStoredData();
}

void SimKeyboard::loadStoredData()
{
    writeCounts = SimWriteCounts::load(folder->writeCountsPath(deviceInfo.name));
    // Cut to 64 KiB and padded with zeros, so memory always holds MemorySize bytes; a missing file
    // gives all zeros.
    memory = readFile(folder->memoryPath(deviceInfo.name)).left(MemorySize);
    memory.append(QByteArray(MemorySize - memory.size(), '\0'));
    const QDir propertyDir(folder->propertyDir(deviceInfo.name));
    for (const QString& fileName : propertyDir.entryList({QStringLiteral("*.bin")}, QDir::Files)) {
        bool isNumber = false;
        // Property files are named "<id>.bin". chopped(4) strips ".bin", names that are not
        // numbers are skipped, and values are capped at 2048 bytes.
        const int id = fileName.chopped(4).toInt(&isNumber);
        if (isNumber)
            properties.insert(id, readFile(propertyDir.filePath(fileName)).left(2048));
    }
}

SimDeviceInfo SimKeyboard::reportedInfo() const
{
    SimDeviceInfo reported = deviceInfo;
    if (!runtimeInfo.firmwareVersion.isEmpty())
        reported.Version = runtimeInfo.firmwareVersion;
    return reported;
}

SimKeyboard::Visibility SimKeyboard::visibility(Clock::time_point now) const
{
    if (!deviceInfo.present)
        return Visibility::None;
    if (!runtimeInfo.updateMode)
        return Visibility::Normal;
    // While in update mode the keyboard stays absent until updateVisibleAt; an unplugged keyboard
    // is absent in every mode.
    return now >= updateVisibleAt ? Visibility::UpdateMode : Visibility::None;
}

std::optional<SimKeyboard::Clock::time_point> SimKeyboard::pendingVisibilityChange(
    Clock::time_point now) const
{
    if (deviceInfo.present && runtimeInfo.updateMode && now < updateVisibleAt)
        return updateVisibleAt;
    return std::nullopt;
}

int32_t SimKeyboard::readMemory(uint8_t* buffer, int32_t size, int32_t address) const
{
    if (!buffer || !inRange(size, address, MemorySize))
        return BadArgument;
    std::memcpy(buffer, memory.constData() + address, size_t(size));
    return Ok;
}

int32_t SimKeyboard::writeMemory(const uint8_t* buffer, int32_t size, int32_t address)
{
    if (!buffer || !inRange(size, address, MemorySize))
        return BadArgument;
    std::memcpy(memory.data() + address, buffer, size_t(size));
    writeCounts.countMemory();
    saveWriteCounts();
    // The copy in memory has already changed. Only the written range of the file is patched, after
    // growing the file to 64 KiB. A missing folder or a file that cannot be opened still gives Ok.
    if (folderExists()) {
        QFile file(folder->memoryPath(deviceInfo.name));
        if (file.open(QIODevice::ReadWrite)) {
            if (file.size() < MemorySize)
                file.resize(MemorySize);
            file.seek(address);
            file.write(reinterpret_cast<const char*>(buffer), size);
        }
    }
    return Ok;
}

int32_t SimKeyboard::readProperty(uint8_t* buffer, int32_t size, int32_t propertyId) const
{
    if (!buffer || size < 0 || size > 2048)
        return BadArgument;
    const QByteArray value = properties.value(propertyId);
    // Copies at most the stored length and leaves the rest of buffer alone: with 4 bytes stored
    // and a size of 256, 252 bytes stay untouched. An unknown id copies nothing.
    std::memcpy(buffer, value.constData(), size_t(qMin(int(size), value.size())));
    return Ok;
}

int32_t SimKeyboard::writeProperty(const uint8_t* buffer, int32_t size, int32_t propertyId)
{
    if (!buffer || size < 0 || size > 2048)
        return BadArgument;
    const QByteArray value(reinterpret_cast<const char*>(buffer), size);
    properties.insert(propertyId, value);
    writeCounts.countProperty(propertyId);
    saveWriteCounts();
    if (folderExists() && QDir().mkpath(folder->propertyDir(deviceInfo.name)))
        SimStateFolder::writeFileAtomically(folder->propertyPath(deviceInfo.name, propertyId),
                                            value);
    return Ok;
}

void SimKeyboard::notify(uint16_t value)
{
    runtimeInfo.lastNotify = value;
    saveRuntime();
}

int32_t SimKeyboard::enterUpdateMode(Clock::time_point visibleAt)
{
    runtimeInfo.updateMode = true;
    updateVisibleAt = visibleAt;
    // Progress is cleared, so an earlier erase or check no longer counts and the update must start
    // again from eraseFirmware.
    firmwareErased = false;
    firmwareVerified = false;
    saveRuntime();
    return Ok;
}

int32_t SimKeyboard::eraseFirmware()
{
    // The whole capacity is set to 0xFF, so unwritten gaps and the tail enter the CRC as 0xFF
    // bytes.
    firmware = QByteArray(FirmwareCapacity, char(0xFF));
    firmwareErased = true;
    blocksSinceErase = 0;
    firmwareVerified = false;
    return Ok;
}

int32_t SimKeyboard::writeFirmware(const uint8_t* block, int32_t length, int32_t position)
{
    // The state is checked before the arguments, so even a malformed block sent before an erase
    // reports WrongState.
    if (!firmwareErased)
        return WrongState;
    if (!block || length < 0 || length > 2000 || position < 0
        || position > FirmwareCapacity - length)
        return BadArgument;
    // A cable pulled in the middle of the write: the keyboard goes, still in update mode.
    const int unplugAfter = folder ? folder->unplugAfterBlocks() : 0;
    // Works once: the setting is cleared, the keyboard is saved as unplugged while updateMode
    // stays set, and this block is not written. With unplugAfter 3, the first three blocks after
    // an erase succeed and the fourth returns NoDevice.
    if (unplugAfter > 0 && blocksSinceErase >= unplugAfter) {
        folder->setUnplugAfterBlocks(0);
        deviceInfo.present = false;
        folder->saveDevice(deviceInfo);
        return NoDevice;
    }
    ++blocksSinceErase;
    std::memcpy(firmware.data() + position, block, size_t(length));
    firmwareVerified = false;
    writeCounts.countFirmwareBlock();
    saveWriteCounts();
    return Ok;
}

int32_t SimKeyboard::checkFirmware(uint32_t length, uint32_t checkValue)
{
    if (!firmwareErased || length > uint32_t(FirmwareCapacity))
        return WrongState;
    // The CRC-32 covers the first length bytes of the buffer, 0xFF filler included, so checkValue
    // must be computed over that same range.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0),
                            reinterpret_cast<const Bytef*>(firmware.constData()), uInt(length));
    firmwareVerified = uint32_t(crc) == checkValue;
    verifiedLength = length;
    // A mismatch also cancels an earlier success. verifiedLength tells finishUpdate how many bytes
    // to store.
    return firmwareVerified ? Ok : WrongState;
}

int32_t SimKeyboard::finishUpdate()
{
    if (!firmwareVerified)
        return WrongState;
    const QByteArray written = firmware.left(int(verifiedLength));
    if (folderExists())
        SimStateFolder::writeFileAtomically(folder->firmwarePath(deviceInfo.name), written);
    static const QByteArray versionTag("VERSION=");
    if (written.startsWith(versionTag)) {
        QByteArray version = written.mid(versionTag.size(), 16);
        // Takes up to 16 bytes after the tag and cuts at the first NUL, line feed or carriage
        // return: "VERSION=2.1\r\nX" gives "2.1". Data without the tag keeps the version announced
        // before.
        for (char end : {'\0', '\n', '\r'})
            version = version.left(version.indexOf(end) < 0 ? version.size() : version.indexOf(end));
        runtimeInfo.firmwareVersion = QString::fromUtf8(version);
    }
    runtimeInfo.updateMode = false;
    firmwareErased = false;
    firmwareVerified = false;
    saveRuntime();
    return Ok;
}

void SimKeyboard::saveRuntime() const
{
    if (folder)
        folder->saveRuntime(deviceInfo.name, runtimeInfo);
}

void SimKeyboard::saveWriteCounts() const
{
    if (folderExists())
        writeCounts.save(folder->writeCountsPath(deviceInfo.name));
}

bool SimKeyboard::folderExists() const
{
    return folder && QDir(folder->deviceDir(deviceInfo.name)).exists();
}
