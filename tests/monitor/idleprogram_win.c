/* The idle test program for Windows, run under Wine by the tests of Windows games. */
#include <windows.h>

int main(void)
{
    for (;;)
        Sleep(INFINITE);
}
