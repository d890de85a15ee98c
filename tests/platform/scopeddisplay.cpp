#include "scopeddisplay.h"

#include <QtGlobal>

ScopedDisplay::ScopedDisplay(const QString& displayName)
    : wasSet(qEnvironmentVariableIsSet("DISPLAY")), savedValue(qgetenv("DISPLAY"))
{
    if (displayName.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", displayName.toLocal8Bit());
}

ScopedDisplay::~ScopedDisplay()
{
    if (wasSet)
        qputenv("DISPLAY", savedValue);
    else
        qunsetenv("DISPLAY");
}
