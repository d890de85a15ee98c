#pragma once
// A page query on its way from the browser's UI thread to the GUI thread: the request text and
// the callback that answers it.

#include "cef/cef_message_router.h"

#include <QEvent>
#include <QMetaType>

using QueryCallbackPtr = CefRefPtr<CefMessageRouterBrowserSide::Callback>;
Q_DECLARE_METATYPE(QueryCallbackPtr)

class MessageEvent : public QEvent {
public:
    MessageEvent(const QString& request, QueryCallbackPtr callback);

    // The event type shared by every MessageEvent, registered once per process.
    static QEvent::Type eventType();

    QString request() const { return request_; }
    QueryCallbackPtr callback() const { return callback_; }

private:
    QString request_;
    QueryCallbackPtr callback_;
};
