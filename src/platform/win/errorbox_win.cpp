#include "platform/errorbox.h"

#include "platform/win/retrycancelbox.h"

namespace platform {

bool askRetryCancel(const QString& title, const QString& text)
{
    return win::askRetryCancel(title.toStdWString(), text.toStdWString());
}

} // namespace platform
