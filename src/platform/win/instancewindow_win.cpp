#include "platform/instancewindow.h"

#include "platform/win/processwindowsearch.h"

namespace platform {

bool activateWindowOfProcess(quint64 processId, const QRegularExpression& titlePattern)
{
    // Windows process ids are 32 bits wide: a larger id names no process.
    if (processId == 0 || processId > 0xffffffffULL)
        return false;
    return win::activateWindowOfProcess(DWORD(processId), [&](const std::wstring& title) {
        return titlePattern.match(QString::fromStdWString(title)).hasMatch();
    });
}

} // namespace platform
