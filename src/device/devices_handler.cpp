/*
 * Loads the device library from an absolute path, resolves its entry points and forwards
 * enumeration, memory and property transfers and notifications to it. Each forwarding method
 * asserts that it runs on the handler's thread. The library's event and data callbacks arrive on
 * its own thread, and DeviceCallbackRelay reads the current target under the mutex and queues the
 * work onto that handler. There, handleDeviceEvent and handleDeviceData emit the signals. Data
 * reports are registered by enumerateDevices for the first device it finds.
 */
#include "devices_handler.h"

#include "log/cef_log.h"
#include "device/datablock.h"
#include "device/deviceentry.h"
#include "device/hextext.h"
#include "platform/executablename.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <mutex>

namespace {

// utf16() is NUL-terminated, so the pointer serves as a wide text for the library while the
// QString lives unchanged.
const char16_t* wide(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

// Passed as the second text of every transfer and notification.
constexpr char16_t emptyText[] = u"";

// One in this many device events takes effect: a keyboard reports a change once for each of
// its interfaces.
constexpr int eventsPerChange = 5;

} // namespace

// The callbacks the library calls on its own thread. The library keeps the addresses of the
// two variables below, which live as long as the process; the handler they reach is the one
// that loaded last, and is cleared under the lock when it goes away.
struct DeviceCallbackRelay {
    static std::mutex mutex;
    static devices_handler* target;

    static int32_t onEvent(uint32_t event)
    {
        // The lock keeps the destructor from clearing target between the read and the queueing.
        // The call is queued with the handler as its context, so Qt drops it if the handler is
        // gone before delivery.
        std::lock_guard<std::mutex> lock(mutex);
        if (devices_handler* handler = target) {
            QMetaObject::invokeMethod(
                handler, [handler, event] { handler->handleDeviceEvent(event); },
                Qt::QueuedConnection);
        }
        return 1;
    }

    static int32_t onData(const uint8_t* const* report)
    {
        // report points to the report's address; a null at either level is ignored.
        if (!report || !*report)
            return 1;
        // The report becomes text on the library's thread before the lock is taken, so the queued
        // call carries its own copy and not the library's buffer.
        const QString text = HexText::dataReport(*report);
        std::lock_guard<std::mutex> lock(mutex);
        if (devices_handler* handler = target) {
            QMetaObject::invokeMethod(
                handler, [handler, text] { handler->handleDeviceData(text); },
                Qt::QueuedConnection);
        }
        return 1;
    }

    // The library is given the addresses of these variables rather than of the functions, so they
    // stay alive as statics.
    static DcDeviceEventCallback eventCallback;
    static DcDeviceDataCallback dataCallback;
};

std::mutex DeviceCallbackRelay::mutex;
devices_handler* DeviceCallbackRelay::target = nullptr;
DcDeviceEventCallback DeviceCallbackRelay::eventCallback = &DeviceCallbackRelay::onEvent;
DcDeviceDataCallback DeviceCallbackRelay::dataCallback = &DeviceCallbackRelay::onData;

devices_handler::devices_handler(QObject* parent)
    : devices_handler(defaultLibraryPath(), parent)
{
}

devices_handler::devices_handler(const QString& libraryPath, QObject* parent)
    : QObject(parent)
{
    load(libraryPath);
}

devices_handler::~devices_handler()
{
    // Clears target only when it is this handler, so a handler that loaded later keeps receiving
    // callbacks.
    std::lock_guard<std::mutex> lock(DeviceCallbackRelay::mutex);
    if (DeviceCallbackRelay::target == this)
        DeviceCallbackRelay::target = nullptr;
}

QString devices_handler::defaultLibraryPath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + platform::deviceLibraryFileName();
}

void devices_handler::load(const QString& libraryPath)
{
    // Kept even when the load is refused or fails.
    requestedPath = libraryPath;
    // Only ever an absolute path: the library search path must not pick the library.
    if (QDir::isRelativePath(libraryPath)) {
        CEF_LOG_INFO(QStringLiteral("device library not loaded: path is not absolute: %1")
                         .arg(libraryPath));
        return;
    }
    library.setFileName(libraryPath);
    if (!library.load()) {
        loadFailure = library.errorString();
        CEF_LOG_INFO(QStringLiteral("device library not loaded: %1").arg(library.errorString()));
        return;
    }
    // The simulated keyboard's library says so through one entry point of its own.
    simulator = library.resolve("devsimIsSimulator") != nullptr;
    // Missing entry points stay null, and each forwarding method checks its own pointer first: it
    // does nothing, returns false or returns the zeroed list.
    const QStringList missing = entries.resolve(library);
    if (!missing.isEmpty())
        CEF_LOG_INFO(QStringLiteral("device library %1 lacks entry points: %2")
                         .arg(libraryPath, missing.join(QStringLiteral(", "))));
    {
        std::lock_guard<std::mutex> lock(DeviceCallbackRelay::mutex);
        // Set before the event callback is registered, so the first event already finds this
        // handler.
        DeviceCallbackRelay::target = this;
    }
    if (entries.onDeviceEvent)
        entries.onDeviceEvent(&DeviceCallbackRelay::eventCallback);
}

QByteArray devices_handler::enumerateDevices()
{
    assertGuiThread();
    // Starts zeroed, so without the devices entry point the count is 0 and the list decodes to no
    // devices.
    QByteArray deviceList(libdc::DeviceListSize, '\0');
    if (!entries.devices)
        return deviceList;
    DcDeviceFilter filter{};
    filter.words[0] = libdc::KeyboardClassPrimary;
    filter.words[1] = libdc::KeyboardClassSecondary;
    // The library may fill up to DeviceListSize bytes; deviceCount then bounds which records are
    // decoded.
    entries.devices(filter, reinterpret_cast<uint8_t*>(deviceList.data()),
                    libdc::DeviceListSize);
    // Only the first listed device gets the data callback, and every enumeration that finds one
    // registers it again.
    if (DeviceEntry::deviceCount(deviceList) >= 1) {
        const DeviceEntry first =
            DeviceEntry::fromRecord(deviceList.constData() + libdc::DeviceListHeaderSize);
        registerDataCallback(first.HardwareID, first.DevicePath);
    }
    return deviceList;
}

void devices_handler::registerDataCallback(const QString& hardwareId, const QString& devicePath)
{
    if (entries.onDeviceData)
        entries.onDeviceData(wide(hardwareId), wide(devicePath), libdc::ProductCode,
                             &DeviceCallbackRelay::dataCallback);
}

void devices_handler::read(DataBlock& block, const QString& hardwareId, int size, qint32 address)
{
    assertGuiThread();
    // A refused size or a missing entry point leaves the caller's block as it was.
    if (entries.read && DataBlock::acceptsSize(size))
        entries.read(wide(hardwareId), emptyText, libdc::ProductCode, block.data(), size,
                     address);
}

bool devices_handler::write(const QString& hardwareId, const DataBlock& block, int size,
                            qint32 address)
{
    assertGuiThread();
    if (!entries.write || !DataBlock::acceptsSize(size))
        return false;
    // Only a library result of 0 counts as success.
    return entries.write(wide(hardwareId), emptyText, libdc::ProductCode, block.data(), size,
                         address)
           == 0;
}

void devices_handler::readProp(DataBlock& block, const QString& hardwareId, int size,
                               int propertyId)
{
    assertGuiThread();
    if (entries.readProp && DataBlock::acceptsSize(size))
        entries.readProp(wide(hardwareId), emptyText, libdc::ProductCode, block.data(), size,
                         propertyId);
}

bool devices_handler::writeProp(const QString& hardwareId, const DataBlock& block, int size,
                                int propertyId)
{
    assertGuiThread();
    if (!entries.writeProp || !DataBlock::acceptsSize(size))
        return false;
    return entries.writeProp(wide(hardwareId), emptyText, libdc::ProductCode, block.data(),
                             size, propertyId)
           == 0;
}

bool devices_handler::notify(const QString& hardwareId, int type, int data)
{
    assertGuiThread();
    if (!entries.notify)
        return false;
    uint8_t output = 0;
    return entries.notify(wide(hardwareId), emptyText, libdc::ProductCode,
                          notifyValue(type, data), &output, 0)
           == 0;
}

quint16 devices_handler::notifyValue(int type, int data)
{
    // Packs the low byte of type into bits 0-7 and the low byte of data into bits 8-15: type 0x12
    // with data 0x34 gives 0x3412.
    return quint16((type & 0xFF) | ((data & 0xFF) << 8));
}

void devices_handler::handleDeviceEvent(quint32 event)
{
    assertGuiThread();
    // Only one event in five emits: with the counter at 0 the signals go out, and events 2 to 5
    // only advance it. The signal carries the event's low 16 bits.
    if (eventCounter == 0) {
        emit refreshRequested();
        emit devicesChanged(int(event & 0xFFFF));
    }
    eventCounter = (eventCounter + 1) % eventsPerChange;
}

void devices_handler::handleDeviceData(const QString& hexText)
{
    assertGuiThread();
    emit deviceData(hexText);
}

void devices_handler::assertGuiThread() const
{
    // Active in debug builds only; elsewhere Q_ASSERT_X expands to nothing.
    Q_ASSERT_X(QThread::currentThread() == thread(), "devices_handler",
               "device library calls and callbacks run on the GUI thread");
}
