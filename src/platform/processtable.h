#pragma once
#include "platform/processlist.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace platform {

// The running programs (as runningPrograms() gives them), read again only where something may
// have changed: a process seen before that still runs the same file keeps what was found for it
// last time, so a look costs little more than listing the processes. Processes whose program is
// named by their command line (scripts, Wine) are read again when it changes (young ones at every
// look: an exec shows the interpreter before its arguments), and processes whose file was
// replaced or not found are read every time.
// One thread at a time.
class ProcessTable
{
public:
    explicit ProcessTable(const QString& processRoot = QString());

    // How closely the processes seen before are looked at; new processes are always read whole.
    enum class Depth {
        Listing,      // which are still there (after a process ended)
        Executables,  // also which file each runs now (after an exec)
        CommandLines, // also what an interpreter or Wine runs (after a script may have started)
        Young,        // only which file the processes first seen since startYoungWindow() run,
                      // and what their interpreters run, without listing (while an exec of one
                      // of them completes)
    };

    // Nothing when the process table itself cannot be read.
    std::optional<QList<RunningProgram>> read(Depth depth = Depth::CommandLines);
    // Processes first seen from the next look on count as young.
    void startYoungWindow();
    // Reads these processes afresh at the next look, whatever its depth (a process known to have
    // ended stays listed until it is reaped).
    void forget(const QList<qint64>& processIds);

private:
    std::optional<QList<RunningProgram>> readYoung();

    struct Known {
        QByteArray executableLink;
        QByteArray commandLine; // kept only where it names the program
        bool byCommandLine = false;
        bool readAgain = false;
        quint64 firstSeen = 0; // the look that first saw it
        std::optional<RunningProgram> program;
    };

    QString root;
    QHash<qint64, Known> known;
    quint64 looks = 0;
    quint64 youngFrom = ~quint64(0);
};

} // namespace platform
