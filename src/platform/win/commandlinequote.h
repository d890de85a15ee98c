#pragma once
// Command-line arguments quoted by the rules that CommandLineToArgvW and the C runtime read
// them back with, so that an argument with blanks, quotes or trailing backslashes stays one.

#include <cstddef>
#include <string>
#include <vector>

namespace platform::win {

// Appends argument to line (of capacity units, NUL-terminated), after a blank when line is not
// empty. False, with line unchanged, when it does not fit. Allocates nothing, so it may run
// where the heap cannot be trusted (inside a crash).
bool appendQuotedArgument(wchar_t* line, std::size_t capacity, const wchar_t* argument);

// The arguments separated by blanks, each quoted where it needs it ("-update" stays as it is).
std::wstring quotedArguments(const std::vector<std::wstring>& arguments);

} // namespace platform::win
