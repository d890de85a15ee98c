#include "platform/processidentity.h"

#include <QFileInfo>

#include <windows.h>

namespace platform {

QString runningExecutablePath()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return QString();
    return QFileInfo(QString::fromWCharArray(path, int(length))).canonicalFilePath();
}

bool runsAsRoot()
{
    return false;
}

} // namespace platform
