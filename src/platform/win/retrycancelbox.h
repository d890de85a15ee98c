#pragma once
// The error box with Retry and Cancel (MessageBoxW). It has no owner window; task-modal, so
// every top-level window of the calling thread is disabled while it shows and the user answers
// it before going on.

#include <windows.h>

#include <string>

namespace platform::win {

constexpr UINT kRetryCancelBoxStyle = MB_RETRYCANCEL | MB_ICONERROR | MB_TASKMODAL;

// Shows the box and waits for the answer; true for Retry. Cancel, Escape, closing the box and
// a box that could not be shown all count as Cancel.
bool askRetryCancel(const std::wstring& title, const std::wstring& text);

} // namespace platform::win
