#pragma once
// Start at logon: an entry of the session that starts this program's executable with
// "-autostart" when the user logs on.

#include <QString>

namespace platform {

// Adds (enable) or removes the entry for the executable velk of the application directory.
// Removing an entry that is not there counts as done. False, with the entry as it was, when
// it could not be changed.
bool setAutoStart(bool enable);

} // namespace platform
