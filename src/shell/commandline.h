#pragma once
// The program's command line for scripts and game launchers, parsed: what the person asked
// the running copy to do. Anything else on a command line ("-autostart", the runtime's own
// switches) is not a request and starts the program as before.
//
//   velk --mode N                 make mode N the user's mode
//   velk --mode N -- COMMAND…     mode N while COMMAND runs, then back; COMMAND's exit code
//   velk --status                 keyboards, active mode and why, as JSON
//   velk --export FILE            the active mode's profile into FILE (.pfd)
//   velk --import FILE            FILE (.pfd) into the active mode's profile
//   velk --help

#include <QString>
#include <QStringList>

struct CommandLine {
    enum Kind { None, Help, SetMode, HoldMode, Status, Export, Import, Invalid };

    Kind kind = None;
    int mode = 0;
    QStringList command; // HoldMode: the program and its arguments
    QString file;        // Export, Import: as given
    QString error;       // Invalid: one line for the person

    static constexpr int kMaxMode = 99;

    // arguments without the program's own path.
    static CommandLine parse(const QStringList& arguments);
    // Whether the arguments ask the running copy for something (or are a wrong try at it).
    static bool isRequest(const QStringList& arguments);
    static QString helpText();
    // The request as the running copy receives it (file made absolute against workingDir).
    QString requestJson(const QString& workingDir) const;
};
