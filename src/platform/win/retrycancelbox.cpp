/*
 * Shows the task-modal Retry and Cancel error box, and turns the user's answer into a bool.
 */
#include "platform/win/retrycancelbox.h"

namespace platform::win {

bool askRetryCancel(const std::wstring& title, const std::wstring& text)
{
    return MessageBoxW(nullptr, text.c_str(), title.c_str(), kRetryCancelBoxStyle) == IDRETRY;
}

} // namespace platform::win
