#pragma once
#include <QString>

namespace platform {

// A modal error box without owner, with an error icon and the buttons Retry and Cancel.
// True when the user chose Retry.
bool askRetryCancel(const QString& title, const QString& text);

} // namespace platform
