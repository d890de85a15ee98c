#include "platform/win/mousesystemsettings.h"

#include <windows.h>

#include <cstdint>

namespace platform::win {
namespace {

std::optional<int> readSetting(UINT action)
{
    UINT value = 0;
    if (!SystemParametersInfoW(action, 0, &value, 0))
        return std::nullopt;
    return int(value);
}

} // namespace

bool setMouseSpeed(int speed)
{
    // The speed travels in the pointer argument itself, not behind it.
    return SystemParametersInfoW(SPI_SETMOUSESPEED, 0,
                                 reinterpret_cast<void*>(static_cast<std::intptr_t>(speed)),
                                 SPIF_UPDATEINIFILE)
           != FALSE;
}

std::optional<int> mouseSpeed()
{
    return readSetting(SPI_GETMOUSESPEED);
}

bool setWheelScrollLines(int lines)
{
    // The integer argument is the value Windows reads; the pointer argument carries the same
    // value for callers that look there.
    return SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, UINT(lines),
                                 reinterpret_cast<void*>(static_cast<std::intptr_t>(lines)),
                                 SPIF_UPDATEINIFILE)
           != FALSE;
}

std::optional<int> wheelScrollLines()
{
    return readSetting(SPI_GETWHEELSCROLLLINES);
}

bool setDoubleClickTime(int milliseconds)
{
    if (milliseconds <= 0)
        return false;
    return SetDoubleClickTime(UINT(milliseconds)) != FALSE;
}

int doubleClickTime()
{
    return int(GetDoubleClickTime());
}

} // namespace platform::win
