#include "platform/win/commandlinequote.h"

namespace platform::win {
namespace {

std::size_t textLength(const wchar_t* text)
{
    std::size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

// Units the quoted form of argument takes: backslashes are doubled where a quote follows them
// (an embedded one or the closing one), embedded quotes get a backslash.
std::size_t quotedLength(const wchar_t* argument)
{
    std::size_t length = 2;
    std::size_t backslashes = 0;
    for (const wchar_t* c = argument; *c; ++c) {
        if (*c == L'\\') {
            ++backslashes;
            ++length;
            continue;
        }
        if (*c == L'"')
            length += backslashes + 2;
        else
            ++length;
        backslashes = 0;
    }
    return length + backslashes;
}

wchar_t* putBackslashes(wchar_t* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        *out++ = L'\\';
    return out;
}

// Empty, or with a blank, tab, line break or quote: written as it is, it would not be read back
// as the same one argument.
bool needsQuotes(const std::wstring& argument)
{
    return argument.empty() || argument.find_first_of(L" \t\n\v\"") != std::wstring::npos;
}

} // namespace

bool appendQuotedArgument(wchar_t* line, std::size_t capacity, const wchar_t* argument)
{
    const std::size_t used = textLength(line);
    const std::size_t separator = used > 0 ? 1 : 0;
    if (used + separator + quotedLength(argument) + 1 > capacity)
        return false;
    wchar_t* out = line + used;
    if (separator)
        *out++ = L' ';
    *out++ = L'"';
    std::size_t backslashes = 0;
    for (const wchar_t* c = argument; *c; ++c) {
        if (*c == L'\\') {
            ++backslashes;
            continue;
        }
        if (*c == L'"')
            out = putBackslashes(out, backslashes * 2 + 1);
        else
            out = putBackslashes(out, backslashes);
        backslashes = 0;
        *out++ = *c;
    }
    out = putBackslashes(out, backslashes * 2);
    *out++ = L'"';
    *out = L'\0';
    return true;
}

std::wstring quotedArguments(const std::vector<std::wstring>& arguments)
{
    std::wstring line;
    for (const std::wstring& argument : arguments) {
        if (!line.empty())
            line += L' ';
        if (!needsQuotes(argument)) {
            line += argument;
            continue;
        }
        std::wstring quoted(quotedLength(argument.c_str()) + 1, L'\0');
        appendQuotedArgument(quoted.data(), quoted.size(), argument.c_str());
        line += quoted.c_str();
    }
    return line;
}

} // namespace platform::win
