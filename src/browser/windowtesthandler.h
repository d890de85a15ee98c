#pragma once
// The message router's one query handler: window commands are carried out here, every other
// request goes to the current web view as a MessageEvent.

#include "cef/cef_message_router.h"

class ClientHandler;

namespace window_test {

class Handler : public CefMessageRouterBrowserSide::Handler {
public:
    explicit Handler(ClientHandler* client) : client_(client) {}

    bool OnQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, long long queryId,
                 const CefString& request, bool persistent,
                 CefRefPtr<CefMessageRouterBrowserSide::Callback> callback) override;

private:
    ClientHandler* client_;
};

} // namespace window_test
