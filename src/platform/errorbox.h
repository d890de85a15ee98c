#pragma once
#include <QString>

#include <functional>

namespace platform {

// A modal error box without owner, with an error icon and the buttons Retry and Cancel.
// True when the user chose Retry.
bool askRetryCancel(const QString& title, const QString& text);

// The same box, shown without waiting for it: answer(true) once the user chose Retry,
// answer(false) for Cancel or a box closed otherwise. The caller's event loop goes on meanwhile.
void askRetryCancelLater(const QString& title, const QString& text,
                         std::function<void(bool retry)> answer);

} // namespace platform
