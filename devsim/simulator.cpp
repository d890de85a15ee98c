/*
 * Serves the device library's entry points from a map of simulated keyboards loaded from the state
 * folder, and runs a worker thread that turns devsim-ctl commands and timed mode changes into
 * event and data callbacks. The constructor prepares the folder, throws away stale commands, loads
 * the keyboards and records their starting visibility without raising events, and only then starts
 * the thread. The thread sleeps on the inbox until a command, a wake or the earliest pending
 * visibility change. Under the lock it applies commands and compares visibility against
 * lastVisibility; after releasing the lock it delivers the queued callbacks through pointers
 * copied while locked. Entry points find a keyboard either by hardware id in Normal visibility or
 * through the fixed update-mode path.
 */
#include "simulator.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <cstring>

namespace {

// A null pointer becomes an empty QString.
QString text(const char16_t* wide)
{
    return wide ? QString::fromUtf16(wide) : QString();
}

// Hardware ids and the update-mode path are matched without regard to case, so "abc" equals "ABC".
bool sameId(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A filter asks for keyboards when any one of its words is either keyboard class value; for any
// other filter, devices() lists nothing.
bool isKeyboardFilter(const DcDeviceFilter& filter)
{
    return std::any_of(std::begin(filter.words), std::end(filter.words), [](uint32_t word) {
        return word == libdc::KeyboardClassPrimary || word == libdc::KeyboardClassSecondary;
    });
}

// Creates the state folder when needed and gives its command inbox.
QString preparedInbox(SimStateFolder& folder)
{
    // Runs from the member initialiser of inbox, so folder must stay declared before inbox for
    // this to see a constructed folder; both ensure results are ignored.
    folder.ensureCreated();
    folder.ensureInbox();
    return folder.inboxDir();
}

} // namespace

// A function-local static is built on the first call, and that initialisation is thread-safe; it
// is destroyed at exit, and its destructor stops the worker.
Simulator& Simulator::instance()
{
    static Simulator simulator;
    return simulator;
}

Simulator::Simulator()
    : folder(SimStateFolder::choosePath(QString(), libraryDir()))
    , inbox(preparedInbox(folder))
{
    folder.takeCommands(); // commands left from a run that has ended are stale
    reloadDevices();
    // The callbacks collected here are discarded; the call only seeds lastVisibility, so the first
    // comparison in run starts from the state at load.
    std::vector<Callback> none;
    collectVisibilityChanges(none); // devices present at load raise no events
    // The thread starts last, so run sees every member initialised; from then on, each member
    // access goes through mutex.
    worker = std::thread([this] { run(); });
    // The name appears in thread listings.
    pthread_setname_np(worker.native_handle(), "devsim");
}

Simulator::~Simulator()
{
    {
        // stopping is set under the lock so run reads it consistently, and the wake that follows
        // makes inbox.wait return, so join does not block until a command or deadline arrives.
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    inbox.wake();
    if (worker.joinable())
        worker.join();
}

QString Simulator::libraryDir()
{
    // dladdr on dcDevices finds the shared object holding this code, so the default state folder
    // lies beside the library file; when that lookup fails the current directory is used.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&dcDevices), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QDir::currentPath();
}

void Simulator::run()
{
    // The lock is held throughout the loop except while waiting and while delivering.
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        // The deadline is taken under the lock; reset and withUpdateModeKeyboard wake the inbox
        // after changing a mode, so a stale deadline is recomputed on the next pass.
        const std::optional<SimKeyboard::Clock::time_point> due = nextVisibilityChange();
        lock.unlock();
        inbox.wait(due);
        lock.lock();
        if (stopping)
            break;
        std::vector<Callback> callbacks;
        // Visibility is compared after each command, so "changed" that unplugs a keyboard followed
        // by "changed" that plugs it back gives removals then arrivals instead of nothing.
        for (const QString& command : folder.takeCommands()) {
            applyCommand(command, callbacks);
            collectVisibilityChanges(callbacks);
        }
        // This catches timed changes that came without a command, such as a keyboard appearing in
        // update mode once its delay has passed.
        collectVisibilityChanges(callbacks);
        if (callbacks.empty())
            continue;
        // The callback pointers are copied while locked; delivery then runs unlocked, so a
        // callback may call an entry point without deadlocking on the mutex.
        DcDeviceEventCallback* onEvent = eventCallback;
        DcDeviceDataCallback* onData = dataCallback;
        lock.unlock();
        deliver(callbacks, onEvent, onData);
        lock.lock();
    }
}

// The earliest moment a keyboard shows up in update mode by itself; nothing when none waits.
std::optional<SimKeyboard::Clock::time_point> Simulator::nextVisibilityChange() const
{
    std::optional<SimKeyboard::Clock::time_point> next;
    for (const auto& [name, keyboard] : keyboards) {
        // Each keyboard is asked relative to the same moment's clock; the earliest answer wins.
        const auto change = keyboard.pendingVisibilityChange(SimKeyboard::Clock::now());
        if (change && (!next || *change < *next))
            next = change;
    }
    return next;
}

void Simulator::applyCommand(const QString& command, std::vector<Callback>& callbacks)
{
    // Runs of spaces are ignored; an unknown word or a wrong word count drops the command
    // silently. Forms are "changed", "keydata NAME HEX" and "event FIRST COUNT".
    const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.value(0) == QLatin1String("changed")) {
        reloadDevices();
    } else if (words.value(0) == QLatin1String("keydata") && words.size() == 3) {
        raiseKeyData(words[1], QByteArray::fromHex(words[2].toLatin1()), callbacks);
    } else if (words.value(0) == QLatin1String("event") && words.size() == 3) {
        // Base 0 accepts "0x8000" as hex or plain decimal; text that does not parse gives 0.
        const uint32_t first = words[1].toUInt(nullptr, 0);
        // The count is clamped to 0..1000; "event 0x10 3" queues events 0x10, 0x11 and 0x12.
        const int count = qBound(0, words[2].toInt(), 1000);
        for (int i = 0; i < count; ++i)
            callbacks.push_back(Callback{true, first + uint32_t(i), {}});
    }
}

void Simulator::raiseKeyData(const QString& name, const QByteArray& report,
                             std::vector<Callback>& callbacks)
{
    const auto found = keyboards.find(name);
    // The report is dropped unless it is exactly 8 bytes, the keyboard is visible in Normal mode
    // and its hardware id matches the one given to setDataCallback.
    if (found == keyboards.end() || report.size() != 8
        || found->second.visibility(SimKeyboard::Clock::now()) != SimKeyboard::Visibility::Normal
        || !sameId(found->second.info().HardwareID, dataHardwareId))
        return;
    Callback callback{false, 0, {}};
    std::memcpy(callback.report.data(), report.constData(), 8);
    callbacks.push_back(callback);
}

void Simulator::reloadDevices()
{
    // The delay is reread on every reload, so a settings change takes effect at the next
    // "changed".
    updateDelayMs = folder.updateDelayMs();
    const QMap<QString, SimDeviceInfo> stored = folder.loadDevices();
    // Keyboards no longer in the folder are erased; erase returns the following iterator, so the
    // loop does not advance it again.
    for (auto it = keyboards.begin(); it != keyboards.end();)
        it = stored.contains(it->first) ? std::next(it) : keyboards.erase(it);
    for (const SimDeviceInfo& info : stored) {
        const auto found = keyboards.find(info.name);
        if (found != keyboards.end()) {
            // True only when presence goes from false to true; only then is the keyboard's stored
            // data reloaded.
            const bool pluggedIn = info.present && !found->second.info().present;
            found->second.setInfo(info);
            if (pluggedIn)
                found->second.reloadStoredData();
        } else
            keyboards.emplace(info.name, SimKeyboard(folder, info));
    }
}

void Simulator::collectVisibilityChanges(std::vector<Callback>& callbacks)
{
    const auto now = SimKeyboard::Clock::now();
    // Names that vanished from keyboards are added as None, so an erased keyboard still produces
    // removal events.
    std::map<QString, SimKeyboard::Visibility> current;
    for (const auto& [name, keyboard] : keyboards)
        current[name] = keyboard.visibility(now);
    for (const auto& [name, visibility] : lastVisibility)
        if (!current.count(name))
            current[name] = SimKeyboard::Visibility::None;
    for (const auto& [name, visibility] : current) {
        const auto before = lastVisibility.count(name) ? lastVisibility[name]
                                                       : SimKeyboard::Visibility::None;
        if (before == visibility)
            continue;
        // A change between two visible states, e.g. Normal to UpdateMode, queues EventsPerChange
        // removals then as many arrivals: 5 + 5 = 10 callbacks. Normal to None queues only the 5
        // removals.
        if (before != SimKeyboard::Visibility::None)
            callbacks.insert(callbacks.end(), EventsPerChange, Callback{true, DeviceRemoval, {}});
        if (visibility != SimKeyboard::Visibility::None)
            callbacks.insert(callbacks.end(), EventsPerChange, Callback{true, DeviceArrival, {}});
    }
    // Vanished names stay in lastVisibility with None.
    lastVisibility = current;
}

void Simulator::deliver(const std::vector<Callback>& callbacks, DcDeviceEventCallback* onEvent,
                        DcDeviceDataCallback* onData) const
{
    for (const Callback& callback : callbacks) {
        if (callback.isEvent) {
            // Both the registered pointer and the function it points to must be set.
            if (onEvent && *onEvent)
                (*onEvent)(callback.event);
        } else if (onData && *onData) {
            // The data callback receives the address of a pointer to the 8 bytes; they live in
            // callbacks, so they are valid only during the call.
            const uint8_t* report = callback.report.data();
            (*onData)(&report);
        }
    }
}

// Returns the first match in name order.
SimKeyboard* Simulator::findNormal(const QString& hardwareId)
{
    const auto now = SimKeyboard::Clock::now();
    for (auto& [name, keyboard] : keyboards)
        if (keyboard.visibility(now) == SimKeyboard::Visibility::Normal
            && sameId(keyboard.info().HardwareID, hardwareId))
            return &keyboard;
    return nullptr;
}

// The first keyboard in name order in update mode; reset refuses a second entry into update mode
// while one present keyboard has it.
SimKeyboard* Simulator::findUpdateMode()
{
    const auto now = SimKeyboard::Clock::now();
    for (auto& [name, keyboard] : keyboards)
        if (keyboard.visibility(now) == SimKeyboard::Visibility::UpdateMode)
            return &keyboard;
    return nullptr;
}

int32_t Simulator::devices(const DcDeviceFilter& filter, uint8_t* deviceList, int32_t listSize)
{
    // A null list, or one too short for its header, gives 0 and writes nothing.
    if (!deviceList || listSize < libdc::DeviceListHeaderSize)
        return 0;
    std::lock_guard<std::mutex> lock(mutex);
    // Whole records only: the space after the header divided by the record size, capped at
    // MaxDevices.
    const int capacity = qMin(int(libdc::MaxDevices),
                              (listSize - libdc::DeviceListHeaderSize) / libdc::DeviceRecordSize);
    const auto now = SimKeyboard::Clock::now();
    int count = 0;
    for (const auto& [name, keyboard] : keyboards) {
        // For a non-keyboard filter this breaks on the first pass, so the header says 0.
        if (!isKeyboardFilter(filter) || count == capacity)
            break;
        if (keyboard.visibility(now) != SimKeyboard::Visibility::Normal)
            continue;
        // Records are packed after the header in name order, skipping keyboards that are not in
        // Normal visibility.
        keyboard.reportedInfo().writeRecord(deviceList + libdc::DeviceListHeaderSize
                                    + count * libdc::DeviceRecordSize);
        ++count;
    }
    // The count goes into the list's first two bytes, little-endian.
    qToLittleEndian<quint16>(quint16(count), deviceList);
    return count;
}

int32_t Simulator::setEventCallback(DcDeviceEventCallback* callback)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Null is accepted; deliver then skips events.
    eventCallback = callback;
    return SimKeyboard::Ok;
}

int32_t Simulator::setDataCallback(const char16_t* hardwareId, int32_t productCode,
                                   DcDeviceDataCallback* callback)
{
    if (productCode != libdc::ProductCode)
        return SimKeyboard::BadArgument;
    std::lock_guard<std::mutex> lock(mutex);
    // Accepted only while a Normal keyboard has this id; the stored id then filters every later
    // keydata command.
    if (!findNormal(text(hardwareId)))
        return SimKeyboard::NoDevice;
    dataCallback = callback;
    dataHardwareId = text(hardwareId);
    return SimKeyboard::Ok;
}

int32_t Simulator::deviceExist(const char16_t* hardwareId)
{
    if (!hardwareId)
        return SimKeyboard::BadArgument;
    std::lock_guard<std::mutex> lock(mutex);
    const QString id = text(hardwareId);
    // The special update-mode path asks whether any keyboard is in update mode; any other text is
    // looked up as a hardware id.
    const bool present = sameId(id, QString::fromUtf16(libdc::UpdateModeDevicePath))
                             ? findUpdateMode() != nullptr
                             : findNormal(id) != nullptr;
    return present ? SimKeyboard::Ok : SimKeyboard::NoDevice;
}

int32_t Simulator::reset(const char16_t* hardwareId, int32_t productCode, uint16_t value,
                         uint8_t* output)
{
    if (productCode != libdc::ProductCode)
        return SimKeyboard::BadArgument;
    std::lock_guard<std::mutex> lock(mutex);
    SimKeyboard* keyboard = findNormal(text(hardwareId));
    if (!keyboard)
        return SimKeyboard::NoDevice;
    // The output byte is zeroed whenever given, whatever value is.
    if (output)
        *output = 0;
    if (value != 1)
        return SimKeyboard::Ok; // a plain reset changes nothing the program can see
    // Only one keyboard may hold the update-mode path: if any present keyboard already has
    // updateMode, a second value-1 reset gets WrongState.
    const bool updatePathTaken = std::any_of(keyboards.begin(), keyboards.end(), [](auto& entry) {
        return entry.second.info().present && entry.second.runtime().updateMode;
    });
    if (updatePathTaken)
        return SimKeyboard::WrongState;
    // The keyboard reappears in update mode at now plus the delay, 2000 ms by default.
    const int32_t result = keyboard->enterUpdateMode(SimKeyboard::Clock::now()
                                                     + std::chrono::milliseconds(updateDelayMs));
    inbox.wake(); // the keyboard goes now and comes back after the delay
    return result;
}

int32_t Simulator::withKeyboard(const char16_t* hardwareId, int32_t productCode,
                                const KeyboardCall& call)
{
    if (productCode != libdc::ProductCode)
        return SimKeyboard::BadArgument;
    std::lock_guard<std::mutex> lock(mutex);
    SimKeyboard* keyboard = findNormal(text(hardwareId));
    // call runs with the mutex held, so it must not re-enter a Simulator entry point; std::mutex
    // is not recursive.
    return keyboard ? call(*keyboard) : int32_t(SimKeyboard::NoDevice);
}

int32_t Simulator::withUpdateModeKeyboard(const char16_t* devicePath, int32_t productCode,
                                          const KeyboardCall& call)
{
    if (productCode != libdc::ProductCode)
        return SimKeyboard::BadArgument;
    std::lock_guard<std::mutex> lock(mutex);
    // Only the fixed update-mode path is accepted here, compared without case.
    if (!sameId(text(devicePath), QString::fromUtf16(libdc::UpdateModeDevicePath)))
        return SimKeyboard::NoDevice;
    SimKeyboard* keyboard = findUpdateMode();
    if (!keyboard)
        return SimKeyboard::NoDevice;
    const int32_t result = call(*keyboard);
    // Checked after the call: if the call returned the keyboard to normal mode, the wake lets the
    // thread recompute visibility and report it.
    if (!keyboard->runtime().updateMode)
        inbox.wake(); // back in normal mode
    return result;
}
