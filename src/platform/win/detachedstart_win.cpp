/*
 * Starts a program detached through the Windows shell: paths get native separators, the arguments
 * are quoted into one command line, and a failure leaves the shell's result code in error.
 */
#include "platform/detachedstart.h"

#include "platform/win/commandlinequote.h"
#include "platform/win/shellstart.h"

#include <QDir>

#include <string>
#include <vector>

namespace platform {

bool startDetached(const QString& program, const QStringList& arguments,
                   const QString& workingDirectory, bool elevated, QString* error)
{
    std::vector<std::wstring> wideArguments;
    wideArguments.reserve(size_t(arguments.size()));
    for (const QString& argument : arguments)
        wideArguments.push_back(argument.toStdWString());
    // quotedArguments quotes only the arguments that need it, so {"-update", "a b"} becomes
    // -update "a b".
    const long long result = win::startThroughShell(
        {QDir::toNativeSeparators(program).toStdWString(), win::quotedArguments(wideArguments),
         QDir::toNativeSeparators(workingDirectory).toStdWString(), elevated});
    if (win::shellStartSucceeded(result))
        return true;
    // The shell's result code as a decimal number, which is what the failure's log line shows.
    if (error)
        *error = QString::number(result);
    return false;
}

} // namespace platform
