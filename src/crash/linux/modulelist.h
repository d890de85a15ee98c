#pragma once
// The ELF images loaded into this process (executable and shared libraries), found from the
// process's mappings, the executable first.

#include <cstddef>
#include <cstdint>

namespace crash {

class ProcessMaps;

// Plain data: the reserved tables of them stay untouched until a crash fills them.
struct ModuleEntry {
    static constexpr size_t kMaxBuildId = 64;
    uint64_t base;
    uint64_t end;
    const char* path; // into the maps text, not NUL-terminated
    size_t pathLength;
    uint8_t buildId[kMaxBuildId];
    size_t buildIdLength;
};

class ModuleList {
public:
    ModuleList(ModuleEntry* entries, size_t capacity);

    void collect(const ProcessMaps& maps, const char* executablePath);

    size_t count() const { return m_count; }
    const ModuleEntry& at(size_t index) const { return m_entries[index]; }

private:
    size_t addModule(const ProcessMaps& maps, size_t first);
    void moveToFront(const char* executablePath);

    ModuleEntry* m_entries;
    size_t m_capacity;
    size_t m_count = 0;
};

} // namespace crash
