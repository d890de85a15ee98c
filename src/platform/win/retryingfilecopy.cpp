/*
 * Runs CopyFileW over an existing destination again and again until it succeeds or the policy's
 * tries run out, sleeping between failed tries, and reports the tries made and the last error.
 */
#include "platform/win/retryingfilecopy.h"

namespace platform::win {

CopyOutcome copyFileWithRetries(const std::wstring& source, const std::wstring& destination,
                                const CopyRetryPolicy& policy)
{
    CopyOutcome outcome;
    // A policy with zero or fewer tries makes no copy: the outcome comes back with copied false,
    // attempts 0 and lastError 0.
    while (outcome.attempts < policy.attempts) {
        ++outcome.attempts;
        if (CopyFileW(source.c_str(), destination.c_str(), FALSE)) {
            outcome.copied = true;
            outcome.lastError = 0;
            return outcome;
        }
        outcome.lastError = GetLastError();
        // There is no pause after the last try. With the defaults (30 tries, 100 ms) the caller
        // waits at most 29 pauses, 2.9 s, on top of the copies themselves.
        if (outcome.attempts < policy.attempts)
            Sleep(policy.pauseMilliseconds);
    }
    return outcome;
}

} // namespace platform::win
