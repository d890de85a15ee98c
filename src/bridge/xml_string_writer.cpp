/*
 * Appends every chunk pugixml emits to result, in arrival order.
 */
#include "xml_string_writer.h"

void xml_string_writer::write(const void* data, size_t size)
{
    result.append(static_cast<const char*>(data), size);
}
