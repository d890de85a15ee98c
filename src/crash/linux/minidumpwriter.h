#pragma once
// Writes a minidump of this process for a crash signal, from inside the signal handler: the
// crashing thread with its registers and stack, the exception, system information, the
// loaded modules with their build ids, the process's /proc texts and our annotations.
// Everything it needs is prepared or reserved before the crash.

#include "crash/linux/modulelist.h"
#include "crash/linux/processmaps.h"
#include "crash/minidumpformat.h"

#include <csignal>
#include <cstddef>
#include <ucontext.h>

namespace crash {

// Filled once when the handler is installed.
struct PreparedDumpData {
    mdmp::SystemInfo systemInfo {};
    char osDescription[512] = {};
    char annotations[2048] = {};
    char executablePath[4096] = {};
};

// Working storage reserved when the handler is installed.
struct DumpScratch {
    static constexpr size_t kMapsTextSize = 4 << 20;
    static constexpr size_t kMaxMappings = 16384;
    static constexpr size_t kMaxModules = 2048;
    static constexpr size_t kNameUnits = 8192;
    static constexpr size_t kCopyBufferSize = 16384;

    char mapsText[kMapsTextSize];
    Mapping mappings[kMaxMappings];
    ModuleEntry modules[kMaxModules];
    char16_t nameUnits[kNameUnits];
    char copyBuffer[kCopyBufferSize];
};

class DumpFile;

class MinidumpWriter {
public:
    MinidumpWriter(const PreparedDumpData& prepared, DumpScratch& scratch);

    bool write(int fd, int signalNumber, const siginfo_t& info, const ucontext_t& context);

private:
    static constexpr size_t kMaxStreams = 12;

    void addStream(uint32_t type, mdmp::LocationDescriptor location);
    mdmp::MemoryDescriptor writeStack(DumpFile& file, uint64_t stackPointer);
    void writeThreadList(DumpFile& file, pid_t threadId, mdmp::LocationDescriptor context,
                         const mdmp::MemoryDescriptor& stack);
    void writeMemoryList(DumpFile& file, const mdmp::MemoryDescriptor& stack);
    void writeException(DumpFile& file, pid_t threadId, int signalNumber, const siginfo_t& info,
                        const mdmp::ContextAmd64& context, mdmp::LocationDescriptor contextLocation);
    void writeSystemInfo(DumpFile& file);
    void writeMiscInfo(DumpFile& file);
    void writeModules(DumpFile& file);
    void writeProcFiles(DumpFile& file);
    void writeAnnotations(DumpFile& file);
    void finish(DumpFile& file, uint32_t directoryRva);

    const PreparedDumpData& m_prepared;
    DumpScratch& m_scratch;
    ProcessMaps m_maps;
    ModuleList m_modules;
    mdmp::DirectoryEntry m_directory[kMaxStreams] {};
    uint32_t m_streamCount = 0;
};

} // namespace crash
