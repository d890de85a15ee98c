/*
 * Turns each monitor report into an "index|1" or "index|0" string and counts polling ends.
 */
#include "eventrecorder.h"

void EventRecorder::recordChange(const QString& index, bool running)
{
    events << index + (running ? "|1" : "|0");
}

void EventRecorder::recordEnd()
{
    ++pollingEnds;
}
