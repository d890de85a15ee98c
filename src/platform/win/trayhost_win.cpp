#include "platform/trayhost.h"

namespace platform {

// The task bar's notification area is always there.
struct TrayHostWatch::Private {};

TrayHostWatch::TrayHostWatch(QObject* parent) : QObject(parent) {}
TrayHostWatch::~TrayHostWatch() = default;

bool TrayHostWatch::isPresent() const
{
    return true;
}

} // namespace platform
