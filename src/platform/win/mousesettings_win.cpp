#include "platform/mousesettings.h"

#include "platform/win/mousesystemsettings.h"

namespace platform {

bool setMouseSpeed(int speed)
{
    if (speed < 1 || speed > 20)
        return false;
    return win::setMouseSpeed(speed);
}

bool setWheelScrollLines(int lines)
{
    if (lines < 1)
        return false;
    return win::setWheelScrollLines(lines);
}

bool setDoubleClickTime(int milliseconds)
{
    return win::setDoubleClickTime(milliseconds);
}

} // namespace platform
