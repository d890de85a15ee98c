#pragma once
// Task posting to the runtime's browser UI thread, which in this layer is the Qt GUI thread.
// Tasks posted from any thread run there in the order they were posted.

#include "cef/cef_base.h"
#include "cef/cef_types.h"

#include <functional>

class CefTask : public CefBaseRefCounted {
public:
    virtual void Execute() = 0;
};

bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task);
bool CefPostTask(CefThreadId threadId, std::function<void()> work);
bool CefCurrentlyOn(CefThreadId threadId);

// Runs work at once when already on the thread, otherwise posts it.
void CefRunOrPost(CefThreadId threadId, std::function<void()> work);
