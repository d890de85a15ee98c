/*
 * Reads an ELF image in place in this process's memory to find its GNU build id. isElf checks the
 * magic, the 64-bit class and the program-header entry size, and checks that the whole
 * program-header table is readable. buildId then takes the load bias from the first PT_LOAD
 * segment and walks the notes of each PT_NOTE segment, returning the first build-id note found.
 * The header reads in loadBias and buildId depend on isElf having passed first.
 */
#include "crash/linux/elfimage.h"

#include "crash/linux/processmaps.h"

#include <elf.h>

namespace crash {

namespace {

// Clears the low 12 bits, rounding a segment address down to its page: 0x401234 becomes 0x401000.
constexpr uint64_t kPageMask = ~uint64_t(0xfff);

template <typename T>
const T* pointerTo(uint64_t address)
{
    return reinterpret_cast<const T*>(static_cast<uintptr_t>(address));
}

uint64_t alignUp4(uint64_t value)
{
    // Note names and descriptors are padded to 4 bytes: a 5-byte name gives (5 + 3) & ~3 = 8.
    return (value + 3) & ~uint64_t(3);
}

} // namespace

ElfImage::ElfImage(const ProcessMaps& maps, uint64_t base)
    : m_maps(maps), m_base(base)
{
}

bool ElfImage::isElf() const
{
    if (!m_maps.isReadable(m_base, sizeof(Elf64_Ehdr)))
        return false;
    auto header = pointerTo<Elf64_Ehdr>(m_base);
    return header->e_ident[EI_MAG0] == ELFMAG0 && header->e_ident[EI_MAG1] == ELFMAG1
        && header->e_ident[EI_MAG2] == ELFMAG2 && header->e_ident[EI_MAG3] == ELFMAG3
        && header->e_ident[EI_CLASS] == ELFCLASS64 && header->e_phentsize == sizeof(Elf64_Phdr)
        && m_maps.isReadable(m_base + header->e_phoff, uint64_t(header->e_phnum) * sizeof(Elf64_Phdr));
}

// The difference between where the image lies and the addresses its headers name.
bool ElfImage::loadBias(uint64_t& bias) const
{
    auto header = pointerTo<Elf64_Ehdr>(m_base);
    auto segments = pointerTo<Elf64_Phdr>(m_base + header->e_phoff);
    for (int i = 0; i < header->e_phnum; ++i) {
        if (segments[i].p_type == PT_LOAD) {
            // Example: an image mapped at 0x7f0000000000 whose first PT_LOAD has p_vaddr 0 gets
            // bias 0x7f0000000000, while an executable at 0x400000 with p_vaddr 0x400000 gets bias
            // 0.
            bias = m_base - (segments[i].p_vaddr & kPageMask);
            return true;
        }
    }
    return false;
}

size_t ElfImage::buildId(uint8_t* out, size_t capacity) const
{
    uint64_t bias = 0;
    if (!isElf() || !loadBias(bias))
        return 0;
    auto header = pointerTo<Elf64_Ehdr>(m_base);
    auto segments = pointerTo<Elf64_Phdr>(m_base + header->e_phoff);
    for (int i = 0; i < header->e_phnum; ++i) {
        if (segments[i].p_type != PT_NOTE)
            continue;
        size_t length = buildIdFromNotes(bias + segments[i].p_vaddr, segments[i].p_memsz, out, capacity);
        if (length > 0)
            return length;
    }
    return 0;
}

size_t ElfImage::buildIdFromNotes(uint64_t address, uint64_t size, uint8_t* out, size_t capacity) const
{
    if (!m_maps.isReadable(address, size))
        return 0;
    uint64_t end = address + size;
    while (end - address >= sizeof(Elf64_Nhdr)) {
        auto note = pointerTo<Elf64_Nhdr>(address);
        uint64_t name = address + sizeof(Elf64_Nhdr);
        uint64_t descriptor = name + alignUp4(note->n_namesz);
        uint64_t next = descriptor + alignUp4(note->n_descsz);
        // next <= address catches a sum that wrapped around from huge sizes, so the walk cannot
        // loop or leave the range checked above.
        if (next > end || next <= address)
            return 0;
        if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4
            && *pointerTo<uint32_t>(name) == 0x00554e47 /* "GNU\0" */) {
            // An id longer than capacity is cut to capacity bytes.
            size_t length = note->n_descsz < capacity ? note->n_descsz : capacity;
            for (size_t i = 0; i < length; ++i)
                out[i] = pointerTo<uint8_t>(descriptor)[i];
            return length;
        }
        address = next;
    }
    return 0;
}

} // namespace crash
