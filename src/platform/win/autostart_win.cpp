/*
 * Switches the program's auto-start on or off through the run-key helpers, pointing it at the
 * executable in the application's own folder.
 */
#include "platform/autostart.h"

#include "log/cef_log.h"
#include "platform/executablename.h"
#include "platform/win/runkeyautostart.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

bool setAutoStart(bool enable)
{
    const std::wstring executable =
        QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                 + executableFileName(QStringLiteral("velk")))
            .toStdWString();
    // Both helpers return a system error code, 0 when the value was written or deleted; any other
    // value is logged and gives false.
    const DWORD error = enable ? win::writeAutoStartValue(win::autoStartCommand(executable))
                               : win::deleteAutoStartValue();
    if (error != 0)
        CEF_LOG_INFO(QStringLiteral("auto-start value not changed, error %1").arg(error));
    return error == 0;
}

} // namespace platform
