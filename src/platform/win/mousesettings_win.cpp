#include "platform/mousesettings.h"

#include "platform/win/mousesystemsettings.h"

#include <windows.h>

namespace platform {

MouseSettingsState readMouseSettings()
{
    MouseSettingsState state;
    int speed = 0;
    if (SystemParametersInfoW(SPI_GETMOUSESPEED, 0, &speed, 0))
        state.speed = speed;
    UINT lines = 0;
    if (SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
        state.wheelScrollLines = int(lines);
    state.doubleClickTime = int(GetDoubleClickTime());
    return state;
}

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
