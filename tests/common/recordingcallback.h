#pragma once
// A query callback that records its answers, for tests of bridge commands.

#include "cef/cef_message_router.h"

#include <QPair>
#include <QStringList>

class RecordingCallback : public CefMessageRouterBrowserSide::Callback {
public:
    void Success(const CefString& response) override { successes.append(response); }
    void Failure(int errorCode, const CefString& errorMessage) override
    {
        failures.append(qMakePair(errorCode, errorMessage));
    }
    int answers() const { return successes.size() + failures.size(); }

    QStringList successes;
    QList<QPair<int, QString>> failures;
    IMPLEMENT_REFCOUNTING(RecordingCallback);
};
