#pragma once
// The system's mouse settings. Each setter says whether the value was taken: false when no
// settings store on this desktop holds it afterwards.

namespace platform {

// The double-click time in milliseconds, as the desktop's settings stores keep it.
bool setDoubleClickTime(int milliseconds);

} // namespace platform
