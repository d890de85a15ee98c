/*
 * Progress figures for a block write, guarded so that no call divides by zero.
 */
#include "update/flashestimate.h"

namespace FlashEstimate {

int secondsLeft(int written, int total, long long elapsedMs)
{
    if (total <= 0 || written >= total)
        return 0;
    if (written <= 0)
        return -1;
    const long long leftMs = elapsedMs * (total - written) / written;
    // Rounds up: 10 of 40 blocks in 3001 ms leaves 9003 ms, reported as 10 s.
    return int((leftMs + 999) / 1000);
}

int percent(int written, int total)
{
    if (total <= 0)
        return 0;
    if (written >= total)
        return 100;
    return written <= 0 ? 0 : int(100LL * written / total);
}

} // namespace FlashEstimate
