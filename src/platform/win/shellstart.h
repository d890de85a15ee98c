#pragma once
// Starting a program through the Windows shell (ShellExecuteW), as the updater is started at exit.

#include <string>

namespace platform::win {

struct ShellStart {
    std::wstring program;          // full path, native separators; ".exe" may be left off
    std::wstring parameters;       // the command line after the program ("-update")
    std::wstring workingDirectory; // none when empty
    bool elevated = false;         // the "runas" verb: Windows asks the user for elevation
};

// The shell's result: above 32 when the program was started, otherwise the shell's error code
// (a refused elevation is one). The program is not waited for.
long long startThroughShell(const ShellStart& start);

inline bool shellStartSucceeded(long long result)
{
    return result > 32;
}

} // namespace platform::win
