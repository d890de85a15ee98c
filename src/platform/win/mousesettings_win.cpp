#include "platform/mousesettings.h"

#include "platform/win/mousesystemsettings.h"

namespace platform {

bool setDoubleClickTime(int milliseconds)
{
    return win::setDoubleClickTime(milliseconds);
}

} // namespace platform
