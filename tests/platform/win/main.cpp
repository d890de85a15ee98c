// The test program of the Win32 cores: runs every case, or the cases named as arguments.
#include "win32test.h"

#include <cstdio>

int main(int argc, char** argv)
{
    int exitCode = 0;
    if (win32test::runChildJob(exitCode))
        return exitCode;
    std::printf("Win32 core tests%s\n", win32test::underWine() ? " under Wine" : "");
    return win32test::runTests(std::vector<std::string>(argv + 1, argv + argc));
}
