#pragma once
// How long after a bound program's exec, and after its end, the process monitor tells the
// client handler (the moment it emits processChanged on its own thread, where the program
// sends the page its event), against the kernel's own process events in the same runs.

#include <QString>

struct LatencyOptions {
    int rounds = 20;
    int pollInterval = 3000;
    // The longest random pause before each start and each end, so that the events fall at
    // random phases of anything periodic.
    int maxPhaseMs = 400;
};

// Runs the rounds for an executable, a script run through its "#!" line, and a program that is
// replaced on disk while it runs; prints one line per kind and event. False when nothing could
// be measured.
bool runLatencyBench(const LatencyOptions& options);
