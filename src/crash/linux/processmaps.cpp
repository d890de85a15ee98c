/*
 * Reads the maps file into the caller's text storage through the sys wrappers. parse then splits
 * the text into lines, and parseLine fills one Mapping per line, skipping lines it cannot parse.
 * Each Mapping's path points into that text, so reading again invalidates earlier entries. find
 * scans the entries linearly, and isReadable accepts a range only when it lies inside one readable
 * mapping.
 */
#include "crash/linux/processmaps.h"

#include "crash/linux/rawsys.h"

#include <fcntl.h>

namespace crash {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads hexadecimal digits at `cursor`; false when there are none.
bool readHex(const char*& cursor, const char* end, uint64_t& value)
{
    value = 0;
    const char* first = cursor;
    while (cursor < end && hexValue(*cursor) >= 0)
        value = (value << 4) | static_cast<uint64_t>(hexValue(*cursor++));
    return cursor != first;
}

void skipBlanks(const char*& cursor, const char* end)
{
    while (cursor < end && (*cursor == ' ' || *cursor == '\t'))
        ++cursor;
}

void skipField(const char*& cursor, const char* end)
{
    skipBlanks(cursor, end);
    // Leaves the cursor on the blank after the field.
    while (cursor < end && *cursor != ' ' && *cursor != '\t')
        ++cursor;
}

} // namespace

ProcessMaps::ProcessMaps(char* text, size_t textCapacity, Mapping* entries, size_t entryCapacity)
    : m_text(text), m_textCapacity(textCapacity), m_entries(entries), m_entryCapacity(entryCapacity)
{
}

bool ProcessMaps::read(const char* path)
{
    m_textLength = 0;
    m_count = 0;
    int fd = sys::openFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    size_t length = 0;
    while (length < m_textCapacity) {
        ssize_t got = sys::readSome(fd, m_text + length, m_textCapacity - length);
        // End of file and read errors both end the loop.
        if (got <= 0)
            break;
        length += static_cast<size_t>(got);
    }
    sys::closeFile(fd);
    if (length == m_textCapacity) {
        // This applies only when the storage filled: the cut-off last line is dropped, and a text
        // with no newline at all becomes empty.
        while (length > 0 && m_text[length - 1] != '\n')
            --length;
    }
    parse(length);
    return m_count > 0;
}

void ProcessMaps::parse(size_t length)
{
    m_textLength = length;
    m_count = 0;
    const char* cursor = m_text;
    const char* end = m_text + length;
    while (cursor < end && m_count < m_entryCapacity) {
        const char* lineEnd = cursor;
        while (lineEnd < end && *lineEnd != '\n')
            ++lineEnd;
        if (parseLine(cursor, lineEnd, m_entries[m_count]))
            ++m_count;
        // A last line without a newline is still parsed; the loop then ends.
        cursor = lineEnd + 1;
    }
}

// "start-end perms offset dev inode   path", the path running to the line end (blanks included).
bool ProcessMaps::parseLine(const char* line, const char* lineEnd, Mapping& mapping) const
{
    const char* cursor = line;
    mapping = Mapping();
    if (!readHex(cursor, lineEnd, mapping.start) || cursor >= lineEnd || *cursor++ != '-')
        return false;
    // Empty or reversed ranges are rejected.
    if (!readHex(cursor, lineEnd, mapping.end) || mapping.end <= mapping.start)
        return false;
    skipBlanks(cursor, lineEnd);
    if (lineEnd - cursor < 4)
        return false;
    // The permission field is four characters such as "r-xp"; positions 0 and 2 give read and
    // execute.
    mapping.readable = cursor[0] == 'r';
    mapping.executable = cursor[2] == 'x';
    cursor += 4;
    skipBlanks(cursor, lineEnd);
    if (!readHex(cursor, lineEnd, mapping.offset))
        return false;
    skipField(cursor, lineEnd); // device
    skipField(cursor, lineEnd); // inode
    skipBlanks(cursor, lineEnd);
    mapping.path = cursor;
    // Anonymous mappings have nothing here and get pathLength 0.
    mapping.pathLength = static_cast<size_t>(lineEnd - cursor);
    return true;
}

const Mapping* ProcessMaps::find(uint64_t address) const
{
    for (size_t i = 0; i < m_count; ++i) {
        if (address >= m_entries[i].start && address < m_entries[i].end)
            return &m_entries[i];
    }
    return nullptr;
}

bool ProcessMaps::isReadable(uint64_t address, uint64_t size) const
{
    const Mapping* mapping = find(address);
    // Comparing size with end - address avoids computing address + size; a range running on into
    // an adjacent mapping is refused even if that mapping is readable.
    return mapping && mapping->readable && size <= mapping->end - address;
}

} // namespace crash
