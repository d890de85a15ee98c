#pragma once
// Copying a file over another that may be held open for a while (a running program's page
// file, a virus scanner): CopyFileW is tried again after a pause until it succeeds.

#include <windows.h>

#include <string>

namespace platform::win {

struct CopyRetryPolicy {
    int attempts = 30;
    DWORD pauseMilliseconds = 100;
};

struct CopyOutcome {
    bool copied = false;
    int attempts = 0;    // tries made
    DWORD lastError = 0; // of the last failed try
};

// Copies source over destination (an existing destination is replaced). The calling thread
// sleeps between tries and does nothing else meanwhile.
CopyOutcome copyFileWithRetries(const std::wstring& source, const std::wstring& destination,
                                const CopyRetryPolicy& policy = CopyRetryPolicy());

} // namespace platform::win
