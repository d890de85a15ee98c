/*
 * Builds the module list from the parsed mappings, in their order. A readable mapping at file
 * offset 0 with an absolute path and a valid ELF header starts a module. The mappings that follow
 * it with the same path and a nonzero offset extend its end. The build id is then read from the
 * image, and the executable is moved to index 0. Entries live in the caller's array, and their
 * paths point into the maps text.
 */
#include "crash/linux/modulelist.h"

#include "crash/linux/elfimage.h"
#include "crash/linux/processmaps.h"

namespace crash {

namespace {

bool samePath(const char* a, size_t aLength, const char* b, size_t bLength)
{
    if (aLength != bLength)
        return false;
    for (size_t i = 0; i < aLength; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

bool startsImage(const Mapping& mapping)
{
    // A leading '/' leaves out anonymous mappings and bracketed ones such as [stack] or [vdso].
    return mapping.offset == 0 && mapping.readable && mapping.pathLength > 0
        && mapping.path[0] == '/';
}

} // namespace

ModuleList::ModuleList(ModuleEntry* entries, size_t capacity)
    : m_entries(entries), m_capacity(capacity)
{
}

void ModuleList::collect(const ProcessMaps& maps, const char* executablePath)
{
    m_count = 0;
    size_t index = 0;
    // Mappings past a full table are ignored.
    while (index < maps.count() && m_count < m_capacity) {
        const Mapping& mapping = maps.at(index);
        if (startsImage(mapping) && ElfImage(maps, mapping.start).isElf())
            index = addModule(maps, index);
        else
            ++index;
    }
    moveToFront(executablePath);
}

// Adds the image starting at mapping `first` with all following mappings of the same file;
// returns the index of the first mapping after it.
size_t ModuleList::addModule(const ProcessMaps& maps, size_t first)
{
    const Mapping& head = maps.at(first);
    ModuleEntry& module = m_entries[m_count++];
    module = ModuleEntry();
    module.base = head.start;
    module.end = head.end;
    module.path = head.path;
    module.pathLength = head.pathLength;
    size_t next = first + 1;
    while (next < maps.count()) {
        const Mapping& part = maps.at(next);
        // A new offset-0 mapping or any other path, including an anonymous mapping with no path,
        // ends the module.
        if (part.offset == 0 || !samePath(part.path, part.pathLength, head.path, head.pathLength))
            break;
        module.end = part.end;
        ++next;
    }
    module.buildIdLength = ElfImage(maps, module.base).buildId(module.buildId, ModuleEntry::kMaxBuildId);
    return next;
}

void ModuleList::moveToFront(const char* executablePath)
{
    size_t executableLength = 0;
    while (executablePath[executableLength] != '\0')
        ++executableLength;
    for (size_t i = 1; i < m_count; ++i) {
        if (samePath(m_entries[i].path, m_entries[i].pathLength, executablePath, executableLength)) {
            ModuleEntry executable = m_entries[i];
            // Shifts the entries before it up one place to keep their order: an executable at
            // index 3 moves entries 0 to 2 into 1 to 3.
            for (size_t j = i; j > 0; --j)
                m_entries[j] = m_entries[j - 1];
            m_entries[0] = executable;
            return;
        }
    }
}

} // namespace crash
