/*
 * Keeps one process-wide command line behind a mutex and parses switches out of argument lists.
 * InitGlobal builds a new object outside the lock and swaps it in, so a reader gets either the old
 * one or the new one whole; GetGlobalCommandLine lazily creates an empty one if none was set.
 */
#include "cef_command_line.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex globalMutex;
CefRefPtr<CefCommandLine>& globalCommandLine()
{
    static CefRefPtr<CefCommandLine> commandLine;
    return commandLine;
}

} // namespace

CefRefPtr<CefCommandLine> CefCommandLine::GetGlobalCommandLine()
{
    QMutexLocker lock(&globalMutex);
    if (!globalCommandLine())
        globalCommandLine() = new CefCommandLine;
    return globalCommandLine();
}

void CefCommandLine::InitGlobal(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    InitGlobal(arguments);
}

void CefCommandLine::InitGlobal(const QStringList& arguments)
{
    CefRefPtr<CefCommandLine> commandLine = new CefCommandLine;
    commandLine->argv_ = arguments;
    // Index 0, the program, is skipped, as are non-switch arguments and a bare "--"; "--a=b=c"
    // yields name "a" with value "b=c", and a repeated name keeps its last value.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!argument.startsWith(QLatin1String("--")) || argument.size() == 2)
            continue;
        const int equals = argument.indexOf('=');
        if (equals < 0)
            commandLine->switches_.insert(argument.mid(2), QString());
        else
            commandLine->switches_.insert(argument.mid(2, equals - 2), argument.mid(equals + 1));
    }
    QMutexLocker lock(&globalMutex);
    globalCommandLine() = commandLine;
}

bool CefCommandLine::HasSwitch(const CefString& name) const
{
    return switches_.contains(name);
}

CefString CefCommandLine::GetSwitchValue(const CefString& name) const
{
    return switches_.value(name);
}
