#include "platform/terminationrequest.h"

#include "log/cef_log.h"
#include "platform/win/endrequestwatch.h"

#include <QPointer>
#include <QThread>

namespace platform {

void watchTerminationRequests(QObject* context, std::function<void()> onRequest)
{
    // The watch delivers on the thread that starts it: the context's, the GUI thread.
    Q_ASSERT(context && context->thread() == QThread::currentThread());
    static win::EndRequestWatch watch;
    const DWORD error = watch.start(
        [guard = QPointer<QObject>(context), handler = std::move(onRequest)](win::EndRequest) {
            if (guard)
                handler();
        });
    if (error != 0)
        CEF_LOG_INFO(QStringLiteral("end-of-session requests not watched, error %1").arg(error));
}

} // namespace platform
