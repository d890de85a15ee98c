#pragma once
// The time a firmware write still needs, from the pace of the blocks written so far.
namespace FlashEstimate {

// Seconds left (rounded up) after written of total blocks took elapsedMs; -1 while nothing
// is written yet, 0 when all is written.
int secondsLeft(int written, int total, long long elapsedMs);
// Percent of the blocks written, 0-100.
int percent(int written, int total);

} // namespace FlashEstimate
