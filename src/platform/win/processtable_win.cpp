#include "platform/processtable.h"

namespace platform {

// The process snapshot gives every image path in one call; there is nothing to keep.
ProcessTable::ProcessTable(const QString& processRoot)
    : root(processRoot)
{
}

void ProcessTable::startYoungWindow()
{
}

void ProcessTable::forget(const QList<qint64>&)
{
}

std::optional<QList<RunningProgram>> ProcessTable::read(Depth)
{
    return runningPrograms(root);
}

} // namespace platform
