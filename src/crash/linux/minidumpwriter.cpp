/*
 * Writes a minidump of the current thread's crash from a signal's siginfo and ucontext. write
 * re-reads the maps and the module list, reserves the header and a directory of kMaxStreams
 * entries at the file start, and then appends each stream; every writer registers its location
 * through addStream. finish fills the reserved directory and header last, once the stream count
 * and offsets are known. The context and stack are appended first because the thread list, memory
 * list and exception stream refer back to their locations.
 */
#include "crash/linux/minidumpwriter.h"

#include "crash/linux/dumpfile.h"
#include "crash/linux/rawsys.h"

#if !defined(__x86_64__)
#error "The minidump writer records x86-64 thread contexts only."
#endif

namespace crash {

namespace {

// Bytes below the stack pointer that leaf functions may use without moving it.
constexpr uint64_t kRedZone = 128;
// Caps the copy at 256 KiB counted upward from the start below the stack pointer, so the frames
// nearest the crash are kept and older ones higher up are dropped.
constexpr uint64_t kMaxStackBytes = 256 * 1024;

// The floating-point part is filled only when the kernel supplied an fpregs area; otherwise its
// flag stays clear and those fields stay zero.
void fillContext(const ucontext_t& source, mdmp::ContextAmd64& context)
{
    const greg_t* registers = source.uc_mcontext.gregs;
    context = mdmp::ContextAmd64();
    context.contextFlags = mdmp::kContextControl | mdmp::kContextInteger | mdmp::kContextSegments;
    // REG_CSGSFS packs four 16-bit selectors, read here from low to high as cs, gs, fs and ss.
    auto csgsfs = static_cast<uint64_t>(registers[REG_CSGSFS]);
    context.cs = static_cast<uint16_t>(csgsfs);
    context.gs = static_cast<uint16_t>(csgsfs >> 16);
    context.fs = static_cast<uint16_t>(csgsfs >> 32);
    context.ss = static_cast<uint16_t>(csgsfs >> 48);
    context.eflags = static_cast<uint32_t>(registers[REG_EFL]);
    context.rax = static_cast<uint64_t>(registers[REG_RAX]);
    context.rcx = static_cast<uint64_t>(registers[REG_RCX]);
    context.rdx = static_cast<uint64_t>(registers[REG_RDX]);
    context.rbx = static_cast<uint64_t>(registers[REG_RBX]);
    context.rsp = static_cast<uint64_t>(registers[REG_RSP]);
    context.rbp = static_cast<uint64_t>(registers[REG_RBP]);
    context.rsi = static_cast<uint64_t>(registers[REG_RSI]);
    context.rdi = static_cast<uint64_t>(registers[REG_RDI]);
    context.r8 = static_cast<uint64_t>(registers[REG_R8]);
    context.r9 = static_cast<uint64_t>(registers[REG_R9]);
    context.r10 = static_cast<uint64_t>(registers[REG_R10]);
    context.r11 = static_cast<uint64_t>(registers[REG_R11]);
    context.r12 = static_cast<uint64_t>(registers[REG_R12]);
    context.r13 = static_cast<uint64_t>(registers[REG_R13]);
    context.r14 = static_cast<uint64_t>(registers[REG_R14]);
    context.r15 = static_cast<uint64_t>(registers[REG_R15]);
    context.rip = static_cast<uint64_t>(registers[REG_RIP]);
    if (source.uc_mcontext.fpregs) {
        context.contextFlags |= mdmp::kContextFloatingPoint;
        context.mxCsr = source.uc_mcontext.fpregs->mxcsr;
        auto fxsave = reinterpret_cast<const uint8_t*>(source.uc_mcontext.fpregs);
        for (size_t i = 0; i < sizeof context.floatSave; ++i)
            context.floatSave[i] = fxsave[i];
    }
}

bool isFaultSignal(int signalNumber)
{
    // These are the signals whose si_addr names the faulting address when the kernel raises them.
    return signalNumber == SIGSEGV || signalNumber == SIGBUS || signalNumber == SIGFPE
        || signalNumber == SIGILL;
}

} // namespace

MinidumpWriter::MinidumpWriter(const PreparedDumpData& prepared, DumpScratch& scratch)
    : m_prepared(prepared),
      m_scratch(scratch),
      m_maps(scratch.mapsText, DumpScratch::kMapsTextSize, scratch.mappings, DumpScratch::kMaxMappings),
      m_modules(scratch.modules, DumpScratch::kMaxModules)
{
}

bool MinidumpWriter::write(int fd, int signalNumber, const siginfo_t& info, const ucontext_t& source)
{
    m_streamCount = 0;
    // The maps are re-read at crash time; if that fails nothing is found, so the stack and the
    // module list come out empty.
    m_maps.read("/proc/self/maps");
    m_modules.collect(m_maps, m_prepared.executablePath);

    DumpFile file(fd);
    file.reserve(sizeof(mdmp::Header));
    // Room for 12 entries; the eleven streams written below fit, and finish fills only
    // m_streamCount of them.
    uint32_t directoryRva = file.reserve(sizeof(mdmp::DirectoryEntry) * kMaxStreams);

    mdmp::ContextAmd64 context;
    fillContext(source, context);
    mdmp::LocationDescriptor contextLocation = file.append(&context, sizeof context);
    pid_t threadId = sys::threadId();
    mdmp::MemoryDescriptor stack = writeStack(file, context.rsp);
    writeThreadList(file, threadId, contextLocation, stack);
    writeMemoryList(file, stack);
    writeException(file, threadId, signalNumber, info, context, contextLocation);
    writeSystemInfo(file);
    writeMiscInfo(file);
    writeModules(file);
    writeProcFiles(file);
    writeAnnotations(file);
    finish(file, directoryRva);
    // False if any write failed, as DumpFile ignores every call after the first failure.
    return !file.failed();
}

void MinidumpWriter::addStream(uint32_t type, mdmp::LocationDescriptor location)
{
    // Offset 0 holds the header, so an RVA of 0 marks a stream that was not written.
    if (m_streamCount < kMaxStreams && location.rva != 0)
        m_directory[m_streamCount++] = {type, location};
}

// The crashing thread's stack from just below the stack pointer up to the top of its mapping.
mdmp::MemoryDescriptor MinidumpWriter::writeStack(DumpFile& file, uint64_t stackPointer)
{
    mdmp::MemoryDescriptor stack {};
    const Mapping* mapping = m_maps.find(stackPointer);
    if (!mapping || !mapping->readable)
        return stack;
    // Includes the red zone when at least 128 bytes of the mapping lie below the stack pointer;
    // otherwise the copy starts at the mapping start. Example: sp 0x7ffd1008 in a mapping starting
    // at 0x7ffd0000 gives 0x7ffd0f88, which the next line rounds down to 0x7ffd0f80.
    uint64_t start = stackPointer - mapping->start >= kRedZone ? stackPointer - kRedZone : mapping->start;
    start &= ~uint64_t(15);
    if (start < mapping->start)
        start = mapping->start;
    uint64_t end = mapping->end - start > kMaxStackBytes ? start + kMaxStackBytes : mapping->end;
    stack.startOfMemoryRange = start;
    stack.memory = file.appendMemory(start, static_cast<size_t>(end - start));
    return stack;
}

void MinidumpWriter::writeThreadList(DumpFile& file, pid_t threadId, mdmp::LocationDescriptor context,
                                     const mdmp::MemoryDescriptor& stack)
{
    // Packed so the single thread record, the crashing one, follows the 4-byte count without
    // padding.
    struct {
        uint32_t count;
        mdmp::Thread thread;
    } __attribute__((packed)) threadList {};
    threadList.count = 1;
    threadList.thread.threadId = static_cast<uint32_t>(threadId);
    threadList.thread.stack = stack;
    threadList.thread.threadContext = context;
    addStream(mdmp::kThreadListStream, file.append(&threadList, sizeof threadList));
}

void MinidumpWriter::writeMemoryList(DumpFile& file, const mdmp::MemoryDescriptor& stack)
{
    struct {
        uint32_t count;
        mdmp::MemoryDescriptor range;
    } __attribute__((packed)) memoryList {};
    // With no stack captured, the stream holds just the 4-byte count of 0.
    memoryList.count = stack.memory.dataSize > 0 ? 1 : 0;
    memoryList.range = stack;
    size_t size = memoryList.count ? sizeof memoryList : sizeof memoryList.count;
    addStream(mdmp::kMemoryListStream, file.append(&memoryList, size));
}

void MinidumpWriter::writeException(DumpFile& file, pid_t threadId, int signalNumber,
                                    const siginfo_t& info, const mdmp::ContextAmd64& context,
                                    mdmp::LocationDescriptor contextLocation)
{
    mdmp::ExceptionStream exception {};
    exception.threadId = static_cast<uint32_t>(threadId);
    exception.exceptionRecord.exceptionCode = static_cast<uint32_t>(signalNumber);
    exception.exceptionRecord.exceptionFlags = static_cast<uint32_t>(info.si_code);
    // A fault names the address it touched; a signal sent by someone names the sender instead.
    bool sentBySomeone = info.si_code <= 0;
    exception.exceptionRecord.exceptionAddress = isFaultSignal(signalNumber) && !sentBySomeone
        ? reinterpret_cast<uint64_t>(info.si_addr)
        : context.rip;
    // A non-positive si_code marks a signal sent through kill, tgkill or sigqueue, and the
    // sender's pid and uid become the two parameters. Example: a SIGSEGV raised by the kernel
    // records si_addr, while the same signal sent with kill records rip and the sender.
    if (sentBySomeone) {
        exception.exceptionRecord.numberParameters = 2;
        exception.exceptionRecord.exceptionInformation[0] = static_cast<uint64_t>(info.si_pid);
        exception.exceptionRecord.exceptionInformation[1] = static_cast<uint64_t>(info.si_uid);
    }
    exception.threadContext = contextLocation;
    addStream(mdmp::kExceptionStream, file.append(&exception, sizeof exception));
}

void MinidumpWriter::writeSystemInfo(DumpFile& file)
{
    mdmp::SystemInfo systemInfo = m_prepared.systemInfo;
    size_t length = 0;
    // The length is counted up to the NUL, so osDescription must hold one within its 512 bytes.
    while (m_prepared.osDescription[length] != '\0')
        ++length;
    systemInfo.csdVersionRva = file.appendString(m_prepared.osDescription, length,
                                                 m_scratch.nameUnits, DumpScratch::kNameUnits);
    addStream(mdmp::kSystemInfoStream, file.append(&systemInfo, sizeof systemInfo));
}

void MinidumpWriter::writeMiscInfo(DumpFile& file)
{
    mdmp::MiscInfo misc {};
    misc.sizeOfInfo = sizeof misc;
    misc.flags1 = mdmp::kMiscInfoProcessId;
    misc.processId = static_cast<uint32_t>(sys::processId());
    addStream(mdmp::kMiscInfoStream, file.append(&misc, sizeof misc));
}

void MinidumpWriter::writeModules(DumpFile& file)
{
    uint32_t count = static_cast<uint32_t>(m_modules.count());
    uint32_t listSize = sizeof count + count * sizeof(mdmp::Module);
    // The list is reserved before any name or CodeView record is appended, because each module
    // record needs those records' RVAs; each record is then written into its slot.
    uint32_t listRva = file.reserve(listSize);
    file.writeAt(listRva, &count, sizeof count);
    for (uint32_t i = 0; i < count; ++i) {
        const ModuleEntry& entry = m_modules.at(i);
        mdmp::Module module {};
        module.baseOfImage = entry.base;
        module.sizeOfImage = static_cast<uint32_t>(entry.end - entry.base);
        module.moduleNameRva = file.appendString(entry.path, entry.pathLength, m_scratch.nameUnits,
                                                 DumpScratch::kNameUnits);
        struct {
            uint32_t signature;
            uint8_t buildId[ModuleEntry::kMaxBuildId];
        } __attribute__((packed)) codeView {mdmp::kElfBuildIdSignature, {}};
        for (size_t b = 0; b < entry.buildIdLength; ++b)
            codeView.buildId[b] = entry.buildId[b];
        module.cvRecord = file.append(&codeView, sizeof codeView.signature + entry.buildIdLength);
        file.writeAt(listRva + sizeof count + i * sizeof(mdmp::Module), &module, sizeof module);
    }
    addStream(mdmp::kModuleListStream, {listSize, listRva});
}

void MinidumpWriter::writeProcFiles(DumpFile& file)
{
    // Reuses the text read at the start, so the stream shows the same mappings the modules came
    // from, cut at a line end if it filled its storage.
    addStream(mdmp::kLinuxMapsStream, file.append(m_maps.text(), m_maps.textLength()));
    char* buffer = m_scratch.copyBuffer;
    size_t size = DumpScratch::kCopyBufferSize;
    addStream(mdmp::kLinuxCmdLineStream, file.appendFileContents("/proc/self/cmdline", buffer, size));
    addStream(mdmp::kLinuxProcStatusStream, file.appendFileContents("/proc/self/status", buffer, size));
    addStream(mdmp::kLinuxAuxvStream, file.appendFileContents("/proc/self/auxv", buffer, size));
}

void MinidumpWriter::writeAnnotations(DumpFile& file)
{
    size_t length = 0;
    while (m_prepared.annotations[length] != '\0')
        ++length;
    addStream(mdmp::kAnnotationStream, file.append(m_prepared.annotations, length));
}

void MinidumpWriter::finish(DumpFile& file, uint32_t directoryRva)
{
    file.writeAt(directoryRva, m_directory, sizeof(mdmp::DirectoryEntry) * m_streamCount);
    mdmp::Header header {};
    header.signature = mdmp::kSignature;
    header.version = mdmp::kVersion;
    header.numberOfStreams = m_streamCount;
    header.streamDirectoryRva = directoryRva;
    header.timeDateStamp = sys::secondsSinceEpoch();
    // The header goes last, over the bytes reserved at offset 0; its timestamp is 0 if the clock
    // call fails.
    file.writeAt(0, &header, sizeof header);
}

} // namespace crash
