#pragma once
// An ELF file image mapped into this process, read in place. Every read is checked against
// the process's mappings first, so a damaged or partly unmapped image cannot fault.

#include <cstddef>
#include <cstdint>

namespace crash {

class ProcessMaps;

class ElfImage {
public:
    ElfImage(const ProcessMaps& maps, uint64_t base);

    bool isElf() const;
    // Copies the GNU build id into `out` (at most `capacity` bytes); returns its length, 0 if none.
    size_t buildId(uint8_t* out, size_t capacity) const;

private:
    bool loadBias(uint64_t& bias) const;
    size_t buildIdFromNotes(uint64_t address, uint64_t size, uint8_t* out, size_t capacity) const;

    const ProcessMaps& m_maps;
    uint64_t m_base;
};

} // namespace crash
