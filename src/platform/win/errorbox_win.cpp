#include "platform/errorbox.h"

#include "platform/win/retrycancelbox.h"

namespace platform {

bool askRetryCancel(const QString& title, const QString& text)
{
    return win::askRetryCancel(title.toStdWString(), text.toStdWString());
}

} // namespace platform

namespace platform {

// The system's own box is modal; its answer is handed on once the user has chosen.
void askRetryCancelLater(const QString& title, const QString& text,
                         std::function<void(bool retry)> answer)
{
    const bool retry = askRetryCancel(title, text);
    if (answer)
        answer(retry);
}

} // namespace platform
