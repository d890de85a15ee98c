// devsim-ctl: changes the simulated keyboards while a program using the simulator runs.
//
//   devsim-ctl [--state DIR] plug NAME [FIELD=VALUE ...]   plug in (or create) a keyboard
//   devsim-ctl [--state DIR] unplug NAME                   unplug it (its memory is kept)
//   devsim-ctl [--state DIR] keydata NAME HEX              send up to 8 bytes as a data report
//   devsim-ctl [--state DIR] event VALUE [COUNT]           raise COUNT raw device events,
//                                                          VALUE, VALUE+1, ...
//   devsim-ctl [--state DIR] update-delay MS               delay before a reset keyboard shows
//                                                          up in firmware-update mode
//   devsim-ctl [--state DIR] unplug-after-blocks N         pull the keyboard out after N firmware
//                                                          blocks of the next write (0: never)
//   devsim-ctl [--state DIR] list                          one tab-separated line per keyboard
//   devsim-ctl [--state DIR] prop NAME ID [SIZE]           a property as the keyboard keeps it
//   devsim-ctl [--state DIR] memory NAME ADDRESS SIZE      memory bytes (ADDRESS hexadecimal)
//   devsim-ctl [--state DIR] writes NAME                   how often it was written: lines
//                                                          "prop ID COUNT" and "memory COUNT"
//   devsim-ctl [--state DIR] set-prop NAME ID BYTES        change what the keyboard keeps, as
//   devsim-ctl [--state DIR] set-memory NAME ADDRESS BYTES another computer would have: seen by
//                                                          the library when the keyboard is
//                                                          plugged in again; not counted as writes
//
// BYTES are hexadecimal, as one text or as 0x.. items ("0x01,0x28" or "0128").
// prop and memory print bytes as 0x.. items joined by commas, as the page bridge answers reads;
// a property that was never written prints as zeros.
//
// FIELD is DeviceID, Version, SN, MASK, HardwareID or DevicePath. The state folder is DIR,
// else DEVSIM_STATE, else devsim-state beside this program (where libdc.so keeps it too).

#include "../simfactoryproperties.h"
#include "../simstatefolder.h"
#include "../simwritecounts.h"

#include <QDir>
#include <QFile>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextStream>

#include <optional>

namespace {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

int fail(const QString& message)
{
    QTextStream(stderr) << "devsim-ctl: " << message << '\n';
    return 1;
}

int usage()
{
    return fail(QStringLiteral("usage: devsim-ctl [--state DIR] "
                               "plug|unplug|keydata|event|update-delay|unplug-after-blocks|list|prop|memory|writes|"
                               "set-prop|set-memory ..."));
}

int plug(SimStateFolder& folder, const QStringList& args)
{
    const QString name = args.value(0);
    if (!SimDeviceInfo::isValidName(name))
        return fail(QStringLiteral("invalid keyboard name: %1").arg(name));
    const QMap<QString, SimDeviceInfo> devices = folder.loadDevices();
    SimDeviceInfo info = devices.contains(name) ? devices.value(name)
                                                : SimDeviceInfo::defaults(name, devices.size() + 1);
    info.present = true;
    for (const QString& assignment : args.mid(1)) {
        const int equals = assignment.indexOf(QLatin1Char('='));
        if (equals < 0 || !info.setField(assignment.left(equals), assignment.mid(equals + 1)))
            return fail(QStringLiteral("unknown field: %1").arg(assignment));
    }
    const QString error = info.validationError();
    if (!error.isEmpty())
        return fail(error);
    const bool isNew = !devices.contains(name);
    if (!folder.saveDevice(info)
        || (isNew && !simfactory::writeMissingProperties(folder, name))
        || !folder.postCommand(QStringLiteral("changed")))
        return fail(QStringLiteral("cannot write the state folder %1").arg(folder.path()));
    return 0;
}

int unplug(SimStateFolder& folder, const QStringList& args)
{
    const QString name = args.value(0);
    QMap<QString, SimDeviceInfo> devices = folder.loadDevices();
    if (!devices.contains(name))
        return fail(QStringLiteral("no keyboard named %1").arg(name));
    SimDeviceInfo info = devices.value(name);
    info.present = false;
    if (!folder.saveDevice(info) || !folder.postCommand(QStringLiteral("changed")))
        return fail(QStringLiteral("cannot write the state folder %1").arg(folder.path()));
    return 0;
}

int keydata(SimStateFolder& folder, const QStringList& args)
{
    const QString name = args.value(0);
    if (!folder.loadDevices().contains(name))
        return fail(QStringLiteral("no keyboard named %1").arg(name));
    QString digits = args.mid(1).join(QString());
    digits.remove(QRegularExpression(QStringLiteral("[\\s,:]")));
    if (digits.isEmpty() || digits.size() > 16 || digits.size() % 2 != 0
        || digits.contains(QRegularExpression(QStringLiteral("[^0-9A-Fa-f]"))))
        return fail(QStringLiteral("key data must be 1 to 8 bytes in hexadecimal"));
    QByteArray report = QByteArray::fromHex(digits.toLatin1());
    report.append(QByteArray(8 - report.size(), '\0'));
    if (!folder.postCommand(QStringLiteral("keydata %1 %2").arg(name, QString::fromLatin1(report.toHex()))))
        return fail(QStringLiteral("cannot write the state folder %1").arg(folder.path()));
    return 0;
}

int event(SimStateFolder& folder, const QStringList& args)
{
    bool valueOk = false;
    bool countOk = true;
    const uint value = args.value(0).toUInt(&valueOk, 0);
    const int count = args.size() > 1 ? args.at(1).toInt(&countOk) : 1;
    if (!valueOk || !countOk || count < 1 || count > 1000)
        return fail(QStringLiteral("event takes a 32-bit value and a count of 1 to 1000"));
    if (!folder.postCommand(QStringLiteral("event %1 %2").arg(value).arg(count)))
        return fail(QStringLiteral("cannot write the state folder %1").arg(folder.path()));
    return 0;
}

int updateDelay(SimStateFolder& folder, const QStringList& args)
{
    bool ok = false;
    const int milliseconds = args.value(0).toInt(&ok);
    if (!ok || milliseconds < 0)
        return fail(QStringLiteral("update-delay takes milliseconds"));
    if (!folder.setUpdateDelayMs(milliseconds) || !folder.postCommand(QStringLiteral("changed")))
        return fail(QStringLiteral("cannot write the state folder %1").arg(folder.path()));
    return 0;
}

int unplugAfterBlocks(SimStateFolder& folder, const QStringList& args)
{
    bool ok = false;
    const int blocks = args.value(0).toInt(&ok);
    if (!ok || blocks < 0)
        return fail(QStringLiteral("unplug-after-blocks takes a number of blocks"));
    if (!folder.setUnplugAfterBlocks(blocks))
        return fail(QStringLiteral("cannot write the state folder %1").arg(folder.path()));
    return 0;
}

QString byteList(const QByteArray& bytes)
{
    QStringList items;
    for (const char byte : bytes)
        items << QStringLiteral("0x%1").arg(uint8_t(byte), 2, 16, QLatin1Char('0'));
    return items.join(QLatin1Char(','));
}

QByteArray readSlice(const QString& path, qint64 offset, int size)
{
    QByteArray bytes;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.seek(offset))
        bytes = file.read(size);
    return bytes + QByteArray(size - bytes.size(), '\0');
}

int prop(SimStateFolder& folder, const QStringList& args)
{
    const QString name = args.value(0);
    bool idOk = false;
    bool sizeOk = true;
    const int id = args.value(1).toInt(&idOk);
    const int size = args.size() > 2 ? args.at(2).toInt(&sizeOk) : -1;
    if (!folder.loadDevices().contains(name))
        return fail(QStringLiteral("no keyboard named %1").arg(name));
    if (!idOk || !sizeOk || size > 2048)
        return fail(QStringLiteral("prop takes a property id and a size of at most 2048"));
    QFile file(folder.propertyPath(name, id));
    const QByteArray stored = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    out() << byteList(size < 0 ? stored : readSlice(file.fileName(), 0, size)) << '\n';
    return 0;
}

int memory(SimStateFolder& folder, const QStringList& args)
{
    const QString name = args.value(0);
    bool addressOk = false;
    bool sizeOk = false;
    const uint address = args.value(1).toUInt(&addressOk, 16);
    const int size = args.value(2).toInt(&sizeOk);
    if (!folder.loadDevices().contains(name))
        return fail(QStringLiteral("no keyboard named %1").arg(name));
    if (!addressOk || !sizeOk || size < 0 || size > 65536 || address + uint(size) > 65536)
        return fail(QStringLiteral("memory takes a hexadecimal address and a size inside 64 KiB"));
    out() << byteList(readSlice(folder.memoryPath(name), address, size)) << '\n';
    return 0;
}

int writes(SimStateFolder& folder, const QStringList& args)
{
    const QString name = args.value(0);
    if (!folder.loadDevices().contains(name))
        return fail(QStringLiteral("no keyboard named %1").arg(name));
    out() << QString::fromUtf8(SimWriteCounts::load(folder.writeCountsPath(name)).toText());
    return 0;
}

// Bytes given as hexadecimal: "0x01,0x28", "01 28" or "0128"; nothing when malformed.
std::optional<QByteArray> parseBytes(const QStringList& args)
{
    QString digits = args.join(QString());
    digits.remove(QRegularExpression(QStringLiteral("0[xX]")));
    digits.remove(QRegularExpression(QStringLiteral("[\\s,:]")));
    if (digits.isEmpty() || digits.size() % 2 != 0
        || digits.contains(QRegularExpression(QStringLiteral("[^0-9A-Fa-f]"))))
        return std::nullopt;
    return QByteArray::fromHex(digits.toLatin1());
}

int setProp(SimStateFolder& folder, const QStringList& args)
{
    const QString name = args.value(0);
    if (!folder.loadDevices().contains(name))
        return fail(QStringLiteral("no keyboard named %1").arg(name));
    bool idOk = false;
    const int id = args.value(1).toInt(&idOk);
    const std::optional<QByteArray> bytes = parseBytes(args.mid(2));
    if (!idOk || id < 0 || !bytes || bytes->size() > 2048)
        return fail(QStringLiteral("set-prop takes a property id and 1 to 2048 bytes in hexadecimal"));
    if (!QDir().mkpath(folder.propertyDir(name))
        || !SimStateFolder::writeFileAtomically(folder.propertyPath(name, id), *bytes))
        return fail(QStringLiteral("cannot write the state folder %1").arg(folder.path()));
    return 0;
}

int setMemory(SimStateFolder& folder, const QStringList& args)
{
    const QString name = args.value(0);
    if (!folder.loadDevices().contains(name))
        return fail(QStringLiteral("no keyboard named %1").arg(name));
    bool addressOk = false;
    const uint address = args.value(1).toUInt(&addressOk, 16);
    const std::optional<QByteArray> bytes = parseBytes(args.mid(2));
    if (!addressOk || !bytes || address + uint(bytes->size()) > 65536)
        return fail(QStringLiteral("set-memory takes a hexadecimal address and bytes inside 64 KiB"));
    QFile file(folder.memoryPath(name));
    QByteArray memory = file.open(QIODevice::ReadOnly) ? file.readAll().left(65536) : QByteArray();
    file.close();
    memory.append(QByteArray(65536 - memory.size(), '\0'));
    memory.replace(int(address), bytes->size(), *bytes);
    if (!SimStateFolder::writeFileAtomically(folder.memoryPath(name), memory))
        return fail(QStringLiteral("cannot write the state folder %1").arg(folder.path()));
    return 0;
}

int list(SimStateFolder& folder)
{
    for (const SimDeviceInfo& info : folder.loadDevices()) {
        const SimRuntimeInfo runtime = folder.loadRuntime(info.name);
        const QString notified = runtime.lastNotify < 0
                                     ? QStringLiteral("-")
                                     : QStringLiteral("0x%1").arg(runtime.lastNotify, 4, 16, QLatin1Char('0'));
        out() << QStringList{info.name,
                             info.present ? QStringLiteral("plugged") : QStringLiteral("unplugged"),
                             runtime.updateMode ? QStringLiteral("update") : QStringLiteral("normal"),
                             info.DeviceID, info.Version, info.SN, info.MASK, info.HardwareID,
                             info.DevicePath, notified}
                     .join(QLatin1Char('\t'))
              << '\n';
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString explicitState;
    if (args.value(0) == QLatin1String("--state")) {
        explicitState = args.value(1);
        args = args.mid(2);
    }
    SimStateFolder folder(SimStateFolder::choosePath(explicitState, app.applicationDirPath()));
    if (!folder.ensureCreated())
        return fail(QStringLiteral("cannot create the state folder %1").arg(folder.path()));
    const QString command = args.value(0);
    const QStringList rest = args.mid(1);
    if (command == QLatin1String("plug"))
        return plug(folder, rest);
    if (command == QLatin1String("unplug"))
        return unplug(folder, rest);
    if (command == QLatin1String("keydata"))
        return keydata(folder, rest);
    if (command == QLatin1String("event"))
        return event(folder, rest);
    if (command == QLatin1String("update-delay"))
        return updateDelay(folder, rest);
    if (command == QLatin1String("unplug-after-blocks"))
        return unplugAfterBlocks(folder, rest);
    if (command == QLatin1String("list"))
        return list(folder);
    if (command == QLatin1String("prop"))
        return prop(folder, rest);
    if (command == QLatin1String("memory"))
        return memory(folder, rest);
    if (command == QLatin1String("writes"))
        return writes(folder, rest);
    if (command == QLatin1String("set-prop"))
        return setProp(folder, rest);
    if (command == QLatin1String("set-memory"))
        return setMemory(folder, rest);
    return usage();
}
