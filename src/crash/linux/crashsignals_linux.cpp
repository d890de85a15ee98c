/*
 * Installs the Linux crash signal handler. Installation maps one HandlerState holding the paths,
 * system information, annotations and dump scratch memory, gives the calling thread an alternate
 * signal stack and registers onCrashSignal for the five crash signals. On a crash the first thread
 * to arrive writes a minidump under a fresh random name, starts the reporter, restores the default
 * actions and resends the signal so the process dies as it would have; other crashing threads
 * wait.
 */
#include "crash/crashsignals.h"

#include "crash/linux/minidumpwriter.h"
#include "crash/linux/rawsys.h"
#include "crash/linux/reporterlauncher.h"
#include "crash/textbuffer.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cpuid.h>
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace crash {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kAlternateStackSize = 256 * 1024;

// Everything the signal handler touches, in memory mapped at installation.
struct HandlerState {
    char dumpFolder[PATH_MAX];
    char reporterPath[PATH_MAX];
    char dumpPath[PATH_MAX + 64];
    // Thread id of the thread handling a crash, 0 while none; only the thread that changes it from
    // 0 writes the dump.
    std::atomic<pid_t> handlingThread;
    PreparedDumpData prepared;
    DumpScratch scratch;
};

// Null until install succeeds; isInstalled reads it and the handler dereferences it.
HandlerState* g_state = nullptr;

bool copyText(char* target, size_t capacity, const QByteArray& text)
{
    // Rejects text with an embedded NUL or text that does not fit with its terminator: capacity 10
    // takes at most 9 bytes.
    if (text.contains('\0') || static_cast<size_t>(text.size()) >= capacity)
        return false;
    memcpy(target, text.constData(), static_cast<size_t>(text.size()) + 1);
    return true;
}

void prepareSystemInfo(mdmp::SystemInfo& info, char* osDescription, size_t capacity)
{
    info.processorArchitecture = mdmp::kArchitectureAmd64;
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    // The processor count is clamped into a byte: an unknown count (0 or less) and 255 or more
    // both give 255.
    info.numberOfProcessors = static_cast<uint8_t>(processors > 0 && processors < 255 ? processors : 255);
    info.platformId = mdmp::kPlatformLinux;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        info.vendorId[0] = ebx;
        info.vendorId[1] = edx;
        info.vendorId[2] = ecx;
    }
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        // Family and model from cpuid leaf 1 with the extended fields folded in: eax 0x000906EA
        // gives stepping 0xA, model 0xE, family 6 and extended model 9, so level 6 and revision
        // 0x9E0A.
        unsigned family = (eax >> 8) & 0xf;
        unsigned model = (eax >> 4) & 0xf;
        if (family == 0xf)
            family += (eax >> 20) & 0xff;
        if (family >= 6)
            model |= ((eax >> 16) & 0xf) << 4;
        info.processorLevel = static_cast<uint16_t>(family);
        info.processorRevision = static_cast<uint16_t>((model << 8) | (eax & 0xf));
        info.versionInformation = eax;
        info.featureInformation = edx;
    }
    struct utsname names {};
    if (uname(&names) != 0)
        return;
    unsigned major = 0, minor = 0, build = 0;
    // A release such as "5.15.0-generic" gives 5, 15 and 0; fields sscanf cannot read stay 0.
    sscanf(names.release, "%u.%u.%u", &major, &minor, &build);
    info.majorVersion = major;
    info.minorVersion = minor;
    info.buildNumber = build;
    TextBuffer description(osDescription, capacity);
    description.append("Linux ").append(names.release).append(" ").append(names.version)
        .append(" ").append(names.machine);
}

bool prepareState(HandlerState& state, const QByteArray& dumpFolder, const QByteArray& reporterPath,
                  const QByteArray& annotations, QString* error)
{
    // Room for "/<36-character guid>.dmp" behind the folder.
    if (!copyText(state.dumpFolder, sizeof state.dumpFolder - 48, dumpFolder)) {
        *error = QStringLiteral("dump folder path is too long");
        return false;
    }
    if (!copyText(state.reporterPath, sizeof state.reporterPath, reporterPath)) {
        *error = QStringLiteral("reporter path is too long");
        return false;
    }
    copyText(state.prepared.annotations, sizeof state.prepared.annotations, annotations.left(
                 static_cast<int>(sizeof state.prepared.annotations) - 1));
    ssize_t length = readlink("/proc/self/exe", state.prepared.executablePath,
                              sizeof state.prepared.executablePath - 1);
    // A failed readlink returns -1 and leaves an empty path; readlink writes no terminator, hence
    // the one set here.
    state.prepared.executablePath[length > 0 ? length : 0] = '\0';
    prepareSystemInfo(state.prepared.systemInfo, state.prepared.osDescription,
                      sizeof state.prepared.osDescription);
    return true;
}

// Gives the installing thread a stack to handle signals on, so that a stack overflow still
// produces a dump. A stack installed by someone else stays.
bool installAlternateStack(QString* error)
{
    stack_t current {};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)
        && current.ss_size >= kAlternateStackSize)
        return true;
    void* memory = mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) {
        *error = QStringLiteral("no memory for the signal stack");
        return false;
    }
    stack_t stack {};
    stack.ss_sp = memory;
    stack.ss_size = kAlternateStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, kAlternateStackSize);
        *error = QStringLiteral("sigaltstack failed: %1").arg(qt_error_string(errno));
        return false;
    }
    return true;
}

// Writes "<folder>/<guid>.dmp" into state.dumpPath; it runs inside the signal handler, so it uses
// only the preallocated buffer.
void newDumpPath(HandlerState& state)
{
    uint8_t guid[16] = {};
    if (!sys::randomBytes(guid, sizeof guid)) {
        // No randomness available: time, process and stack address still make a fresh name.
        uint64_t seed[2] = {sys::secondsSinceEpoch() ^ (uint64_t(sys::processId()) << 32),
                            reinterpret_cast<uintptr_t>(&guid)};
        memcpy(guid, seed, sizeof guid);
    }
    guid[6] = static_cast<uint8_t>((guid[6] & 0x0f) | 0x40); // version 4: random
    guid[8] = static_cast<uint8_t>((guid[8] & 0x3f) | 0x80); // RFC 4122 variant
    TextBuffer path(state.dumpPath, sizeof state.dumpPath);
    path.append(state.dumpFolder).append("/").appendGuid(guid).append(".dmp");
}

// The one line a crash whose dump could not be kept leaves on standard error (the program's
// log); the reporter still starts and tells the user that no dump is there.
void reportLostDump(const HandlerState& state, int error)
{
    char message[sizeof state.dumpPath + 64];
    TextBuffer text(message, sizeof message);
    text.append("crash dump ").append(state.dumpPath).append(" could not be written");
    if (error > 0)
        text.append(" (error ").appendDecimal(error).append(")");
    text.append(".\n");
    sys::writeAll(STDERR_FILENO, text.text(), text.length());
}

void writeDump(HandlerState& state, int signalNumber, const siginfo_t& info, const ucontext_t& context)
{
    newDumpPath(state);
    // O_EXCL and O_NOFOLLOW refuse an existing file or link at the path and mode 0600 limits the
    // dump to its owner; a negative result is passed on negated as the error number.
    int fd = sys::openFile(state.dumpPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd < 0) {
        reportLostDump(state, -fd);
        return;
    }
    const bool written = MinidumpWriter(state.prepared, state.scratch).write(fd, signalNumber, info, context);
    const int closed = sys::syncAndClose(fd);
    // The dump is kept only when both the writer and the close succeed.
    if (written && closed == 0)
        return;
    // A dump cut short by a full disk or an I/O error is no dump: the reporter must not offer it.
    sys::removeFile(state.dumpPath);
    reportLostDump(state, closed < 0 ? -closed : 0);
}

void startReporter(HandlerState& state)
{
    // A nonzero launcher result is logged with its number; the crash goes on to end the process
    // either way.
    int error = ReporterLauncher::start(state.reporterPath, state.dumpPath);
    if (error == 0)
        return;
    char message[64];
    TextBuffer text(message, sizeof message);
    text.append("CreateProcess failed (").appendDecimal(error).append(").\n");
    sys::writeAll(STDERR_FILENO, text.text(), text.length());
}

// Resets the five crash signals to their default action, after a dump and when registration fails
// part way.
void restoreDefaultActions()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kCrashSignals)
        sigaction(signalNumber, &action, nullptr);
}

void onCrashSignal(int signalNumber, siginfo_t* info, void* context)
{
    // errno is saved and restored because the handler's system calls can change it under the
    // interrupted code.
    int savedErrno = errno;
    HandlerState& state = *g_state;
    pid_t expected = 0;
    // The exchange lets exactly one thread claim the handler: when two threads fault together the
    // first swaps 0 for its id and the second finds a nonzero id and waits.
    if (!state.handlingThread.compare_exchange_strong(expected, sys::threadId())) {
        // Another thread is writing its dump and ends the process when done.
        for (;;)
            pause();
    }
    writeDump(state, signalNumber, *info, *static_cast<const ucontext_t*>(context));
    startReporter(state);
    // Die with the default action: the signal is resent and arrives as soon as the handler
    // returns and unblocks it (a fault would also recur on the faulting instruction).
    restoreDefaultActions();
    sys::sendToThisThread(signalNumber);
    errno = savedErrno;
}

bool installActions(QString* error)
{
    struct sigaction action {};
    action.sa_sigaction = onCrashSignal;
    // SA_ONSTACK runs the handler on the alternate stack where one is set; SA_SIGINFO delivers the
    // siginfo and context that the dump records.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigfillset(&action.sa_mask); // nothing interrupts the dump; a fault inside it kills at once
    for (int signalNumber : kCrashSignals) {
        if (sigaction(signalNumber, &action, nullptr) != 0) {
            *error = QStringLiteral("sigaction(%1) failed: %2").arg(signalNumber).arg(qt_error_string(errno));
            // A failure part way leaves no signal half-handled: all five go back to the default.
            restoreDefaultActions();
            return false;
        }
    }
    return true;
}

} // namespace

bool CrashSignals::install(const QByteArray& dumpFolder, const QByteArray& reporterPath,
                           const QByteArray& annotations, QString* error)
{
    if (g_state) {
        *error = QStringLiteral("a crash handler is installed already");
        return false;
    }
    // The state gets its own anonymous mapping, so the handler needs no allocation at crash time.
    void* memory = mmap(nullptr, sizeof(HandlerState), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        *error = QStringLiteral("no memory for the crash handler");
        return false;
    }
    auto state = new (memory) HandlerState;
    state->handlingThread = 0;
    // Everything is prepared before any action is registered; on failure the mapping is released
    // and nothing stays installed.
    if (!prepareState(*state, dumpFolder, reporterPath, annotations, error)
        || !installAlternateStack(error)) {
        munmap(memory, sizeof(HandlerState));
        return false;
    }
    // Published before the actions are registered, because a signal arriving right after sigaction
    // dereferences g_state.
    g_state = state;
    if (!installActions(error)) {
        // Cleared again so isInstalled reports false and a later install can retry.
        g_state = nullptr;
        munmap(memory, sizeof(HandlerState));
        return false;
    }
    return true;
}

bool CrashSignals::isInstalled()
{
    return g_state != nullptr;
}

} // namespace crash
