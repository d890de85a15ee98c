/*
 * Registers the page's device commands on a dispatcher. Each request is wrapped in a DeviceRequest
 * that borrows the handler's name, members and callback, plus the device handler fetched from the
 * context at that moment, which may be null. Handlers check PARAMSIZE against DataBlock, call the
 * device, and answer with success or failure text. Eight commands come from one table and share a
 * wrapper lambda; getDevicesList and diagnoseKeyboardList are added apart, since they also need
 * the configuration text or a diagnosis.
 */
#include "devicecommands.h"

#include "bridge/bridgedispatcher.h"
#include "log/cef_log.h"
#include "device/datablock.h"
#include "device/devicelistjson.h"
#include "device/devices_handler.h"
#include "device/keyboardlistdiagnosis.h"
#include "device/hextext.h"
#include "device/libdc_abi.h"

#include <QCoreApplication>
#include <QVector>

#include <initializer_list>
#include <optional>

namespace {

// Member names of the device requests, as the page spells them.
const char* const HardwareID = "HardwareID";
// These names both feed the required lists in deviceCommandTable and are read by the handlers, so
// renaming one changes both.
const char* const DevicePath = "DevicePath";
const char* const PARAMSIZE = "PARAMSIZE";
const char* const PARAMID = "PARAMID";
const char* const PARAMADDRESS = "PARAMADDRESS";
const char* const PARAMDATA = "PARAMDATA";
const char* const NotifyType = "NotifyType";
const char* const NotifyData = "NotifyData";

// One request on its way through a command: its members, its answer and the device binding.
struct DeviceRequest {
    // Only references: a DeviceRequest must not outlive the handler call that builds it.
    const QString& name;
    const QVariantMap& args;
    const BridgeCallback& callback;
    // Null when no library is available; each command handles that case.
    devices_handler* device;

    QString text(const char* member) const { return args.value(QLatin1String(member)).toString(); }
    // A missing or non-numeric member reads as 0.
    int integer(const char* member) const { return args.value(QLatin1String(member)).toInt(); }
    QString hardwareId() const { return text(HardwareID); }
    int size() const { return integer(PARAMSIZE); }
    qint32 address() const { return HexText::toAddress(text(PARAMADDRESS)); }

    // False, with a log line, for a size the data block cannot hold.
    bool sizeFits() const
    {
        // A size beyond DataBlock::Size is refused here before any device call.
        if (DataBlock::acceptsSize(size()))
            return true;
        CEF_LOG_INFO(QStringLiteral("%1: PARAMSIZE %2 refused, a transfer holds 0 to %3 bytes")
                         .arg(name)
                         .arg(size())
                         .arg(DataBlock::Size));
        return false;
    }

    // The block as the library leaves it after reading PARAMSIZE bytes at PARAMADDRESS; all
    // zero without a library. The size must fit.
    DataBlock readAtAddress() const
    {
        DataBlock block;
        // The read result is ignored; without a device the block stays zeroed.
        if (device)
            device->read(block, hardwareId(), size(), address());
        return block;
    }

    // Writes the first PARAMSIZE bytes of block at PARAMADDRESS; false without a library.
    bool writeAtAddress(const DataBlock& block) const
    {
        return device && device->write(hardwareId(), block, size(), address());
    }

    // A zeroed block whose first PARAMSIZE bytes come from PARAMDATA. The size must fit.
    DataBlock dataBlock() const
    {
        DataBlock block;
        // Only the first PARAMSIZE bytes come from PARAMDATA; the rest stay zero.
        block.fillFromByteList(text(PARAMDATA), size());
        return block;
    }

    void succeed(const QString& answer) const { bridge::answerSuccess(callback, answer); }
    void fail(const QString& answer) const { bridge::answerFailure(callback, answer); }
    void answer(bool done, const QString& success, const QString& failure) const
    {
        done ? succeed(success) : fail(failure);
    }
};

void getDevicesList(const DeviceRequest& request, const QString& confText)
{
    // Without a library an all-zero list is used, so the page still gets JSON whenever the
    // configuration parses.
    const QByteArray deviceList = request.device ? request.device->enumerateDevices()
                                                 : QByteArray(libdc::DeviceListSize, '\0');
    const std::optional<QString> devices = DeviceListJson::fromDeviceList(deviceList, confText);
    if (!devices)
        CEF_LOG_INFO(QStringLiteral("getDevicesList: the client configuration does not parse"));
    // Only a configuration that fails to parse gives the failure text.
    request.answer(devices.has_value(), devices.value_or(QString()),
                   QStringLiteral("queryProfile load xml file failed!"));
}

void readDevicesProp(const DeviceRequest& request)
{
    // An oversized request is answered as success with empty text, not as a failure.
    if (!request.sizeFits())
        return request.succeed(QString());
    DataBlock block;
    // Without a device, PARAMSIZE zero bytes are answered.
    if (request.device)
        request.device->readProp(block, request.hardwareId(), request.size(),
                                 request.integer(PARAMID));
    request.succeed(block.byteListText(request.size()));
}

void writeDevicesProp(const DeviceRequest& request)
{
    // Short-circuits: nothing is written when the size does not fit or no device exists.
    const bool written = request.sizeFits() && request.device
                         && request.device->writeProp(request.hardwareId(), request.dataBlock(),
                                                      request.size(), request.integer(PARAMID));
    request.answer(written, QStringLiteral("writeDevicesProp success!"),
                   QStringLiteral("writeDevicesProp failed!"));
}

void readByAddr(const DeviceRequest& request)
{
    if (!request.sizeFits())
        return request.succeed(QString());
    request.succeed(request.readAtAddress().byteListText(request.size()));
}

void writeByAddr(const DeviceRequest& request)
{
    const bool written = request.sizeFits() && request.writeAtAddress(request.dataBlock());
    request.answer(written, QStringLiteral("writeByAddr success!"),
                   QStringLiteral("writeByAddr failed!"));
}

void notifyDevice(const DeviceRequest& request)
{
    // Without a device the answer is failure.
    const bool sent = request.device
                      && request.device->notify(request.hardwareId(), request.integer(NotifyType),
                                                request.integer(NotifyData));
    request.answer(sent, QStringLiteral("notifyDevice success!"),
                   QStringLiteral("notifyDevice failed!"));
}

// The whole block counts, also bytes the library wrote beyond PARAMSIZE.
void isPropEmpty(const DeviceRequest& request)
{
    // An oversized request answers "false" without reading.
    const bool empty = request.sizeFits() && request.readAtAddress().isAllZero();
    request.succeed(empty ? QStringLiteral("true") : QStringLiteral("false"));
}

void cleanMacroByAddr(const DeviceRequest& request)
{
    // A default DataBlock is all zero, so this writes PARAMSIZE zero bytes at the address.
    const bool cleaned = request.sizeFits() && request.writeAtAddress(DataBlock());
    request.answer(cleaned, QStringLiteral("cleanMacroByAddr success!"),
                   QStringLiteral("cleanMacroByAddr failed!"));
}

// Writes the macro only into free space; a taken place is answered with the address text as
// the page sent it, and nothing is written.
void writeMacroByAddr(const DeviceRequest& request)
{
    if (!request.sizeFits())
        return request.fail(QStringLiteral("writeMacroByAddr failed!"));
    // Any nonzero byte in the read block means the place is taken; the answer is success, echoing
    // PARAMADDRESS as sent instead of "true".
    if (!request.readAtAddress().isAllZero())
        return request.succeed(request.text(PARAMADDRESS));
    request.answer(request.writeAtAddress(request.dataBlock()), QStringLiteral("true"),
                   QStringLiteral("writeMacroByAddr failed!"));
}

using DeviceCommand = void (*)(const DeviceRequest&);

struct DeviceCommandEntry {
    const char* name;
    QStringList required;
    DeviceCommand run;
};

QStringList members(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list << QLatin1String(name);
    return list;
}

QVector<DeviceCommandEntry> deviceCommandTable()
{
    // All three lists require HardwareID, DevicePath and PARAMSIZE; DevicePath is required though
    // no handler here reads it.
    const QStringList byId = members({HardwareID, DevicePath, PARAMSIZE, PARAMID});
    const QStringList byAddress = members({HardwareID, DevicePath, PARAMSIZE, PARAMADDRESS});
    const QStringList data = members({PARAMDATA});
    return {
        {"readDevicesProp", byId, readDevicesProp},
        {"writeDevicesProp", byId + data, writeDevicesProp},
        {"readByAddr", byAddress, readByAddr},
        {"writeByAddr", byAddress + data, writeByAddr},
        {"notifyDevice", members({HardwareID, NotifyType, NotifyData}), notifyDevice},
        {"isPropEmpty", byAddress, isPropEmpty},
        {"cleanMacroByAddr", byAddress, cleanMacroByAddr},
        {"writeMacroByAddr", byAddress + data, writeMacroByAddr},
    };
}

devices_handler* currentDevice(const DeviceCommandContext& context)
{
    // The handler function is asked at each request, so a library loaded later is picked up;
    // without one the device is null.
    return context.devicesHandler ? context.devicesHandler() : nullptr;
}

} // namespace

void registerDeviceCommands(BridgeDispatcher& dispatcher, DeviceCommandContext context)
{
    dispatcher.add(QStringLiteral("getDevicesList"), {},
                   [context](const QString& name, const QVariantMap& args,
                             BridgeCallback callback) {
                       const DeviceRequest request{name, args, callback, currentDevice(context)};
                       // The configuration text is asked at each request; without a provider an
                       // empty string is passed.
                       getDevicesList(request, context.confText ? context.confText() : QString());
                   });
    // Why the list is empty: asked by the page when it shows no keyboard.
    dispatcher.add(QStringLiteral("diagnoseKeyboardList"), {},
                   [context](const QString&, const QVariantMap&, BridgeCallback callback) {
                       // The diagnosis gets the current device, possibly null, and the program's
                       // folder with a trailing slash.
                       const KeyboardListDiagnosis diagnosis = KeyboardListDiagnosis::diagnose(
                           currentDevice(context), QCoreApplication::applicationDirPath() + QLatin1Char('/'),
                           KeyboardListDiagnosis::checkRootFromEnvironment());
                       bridge::answerSuccess(callback, diagnosis.toJson());
                   });
    for (const DeviceCommandEntry& command : deviceCommandTable()) {
        // Only the function pointer is captured, so the temporary table can be destroyed after
        // this loop.
        const DeviceCommand run = command.run;
        dispatcher.add(QLatin1String(command.name), command.required,
                       [context, run](const QString& name, const QVariantMap& args,
                                      BridgeCallback callback) {
                           run(DeviceRequest{name, args, callback, currentDevice(context)});
                       });
    }
}
