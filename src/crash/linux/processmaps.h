#pragma once
// The process's memory mappings as /proc/self/maps lists them, read and parsed into storage
// reserved in advance, so that it can run inside a signal handler.

#include <cstddef>
#include <cstdint>

namespace crash {

// Plain data: the reserved tables of them stay untouched until a crash fills them.
struct Mapping {
    uint64_t start;
    uint64_t end;
    uint64_t offset;
    bool readable;
    bool executable;
    const char* path; // points into the maps text; not NUL-terminated
    size_t pathLength;
};

class ProcessMaps {
public:
    ProcessMaps(char* text, size_t textCapacity, Mapping* entries, size_t entryCapacity);

    // Reads the file whole (as much as fits, cut at a line end) and parses it.
    bool read(const char* path);
    // Parses the first `length` bytes already in the text storage.
    void parse(size_t length);

    const char* text() const { return m_text; }
    size_t textLength() const { return m_textLength; }
    size_t count() const { return m_count; }
    const Mapping& at(size_t index) const { return m_entries[index]; }

    const Mapping* find(uint64_t address) const;
    // True when [address, address + size) lies in one readable mapping.
    bool isReadable(uint64_t address, uint64_t size) const;

private:
    bool parseLine(const char* line, const char* lineEnd, Mapping& mapping) const;

    char* m_text;
    size_t m_textCapacity;
    size_t m_textLength = 0;
    Mapping* m_entries;
    size_t m_entryCapacity;
    size_t m_count = 0;
};

} // namespace crash
