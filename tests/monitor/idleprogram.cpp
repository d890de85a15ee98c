// A program that does nothing until it is ended; the monitor tests run copies of it under
// paths of their choosing.
#include <unistd.h>

int main()
{
    for (;;)
        pause();
}
