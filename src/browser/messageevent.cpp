/*
 * Registers one custom Qt event type at static initialisation, which every MessageEvent carries
 * and is checked against.
 */
#include "messageevent.h"

namespace {
const QEvent::Type registeredType = QEvent::Type(QEvent::registerEventType());
}

MessageEvent::MessageEvent(const QString& request, QueryCallbackPtr callback)
    : QEvent(eventType()), request_(request), callback_(callback)
{
}

QEvent::Type MessageEvent::eventType()
{
    return registeredType;
}
