/*
 * Sorts each page query: window commands act on the client handler's main window handle, and
 * anything else becomes a MessageEvent for the current listener. Every request is claimed by
 * returning true.
 */
#include "windowtesthandler.h"

#include "browser/clienthandler.h"
#include "browser/messageevent.h"
#include "browser/windowcommands.h"

namespace window_test {

bool Handler::OnQuery(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, long long, const CefString& request,
                      bool, CefRefPtr<CefMessageRouterBrowserSide::Callback> callback)
{
    if (request.startsWith(QLatin1String("moveWindow"))) {
        if (auto values = windowcommands::parseMove(request)) {
            windowcommands::move(client_->GetMainHwnd(), *values);
            callback->Success(QString());
        }
        return true;
    }
    if (request == QLatin1String(windowcommands::kStartMoveRequest)) {
        const bool moving = windowcommands::startSystemMove(client_->GetMainHwnd());
        callback->Success(moving ? QStringLiteral("true") : QStringLiteral("false"));
        return true;
    }
    // The minimise command matches only this exact JSON text; the write-out lambda holds a plain
    // pointer to the client handler.
    if (request == QLatin1String("{\"funcname\":\"minisizeWindow\"}")) {
        ClientHandler* client = client_;
        windowcommands::toggleMinimized(client->GetMainHwnd(),
                                        [client] { client->writeOutDocuments(); });
        callback->Success(QString());
        return true;
    }
    // The new event is handed to the listener, which the web view posts to Qt; with no listener
    // the query is still claimed but gets no reply.
    if (ClientHandler::Listener* listener = client_->listener())
        listener->OnMessageEvent(new MessageEvent(request, callback));
    return true;
}

} // namespace window_test
