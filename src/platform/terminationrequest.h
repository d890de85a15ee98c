#pragma once
#include <QObject>

#include <functional>

namespace platform {

// Calls onRequest on the GUI thread when the system asks the program to end (on Linux the
// signals SIGTERM, SIGINT and SIGHUP, as a session's logout or `kill` send them; on Windows the
// end of the user's session, and Ctrl+C, Ctrl+Break or the closing of an attached console), so
// that it can end the way its own Exit does. Installed once; later calls replace the handler.
void watchTerminationRequests(QObject* context, std::function<void()> onRequest);

} // namespace platform
