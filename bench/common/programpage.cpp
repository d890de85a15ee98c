/*
 * Hosts the program's own view. The constructor makes sure the CEF context and a ClientHandler
 * singleton exist and points the handler's view folder at a temporary folder. open writes
 * index.html there with the runner and kSend scripts, puts a VelkWebView inside a host widget,
 * forwards each jsMessage to the dispatcher and waits for the handler's browser, whose page
 * becomes this BenchPage's page.
 */
#include "programpage.h"

#include "browser/clienthandler.h"
#include "browser/velkwebview.h"
#include "cef/cef_app.h"

#include <QFile>
#include <QWebEngineView>

namespace {

// onFailure also calls done, so a failing command still ends its round trip and is timed.
const char* const kSend = R"(<script>
bench.send = function (text, done) {
  cefQuery({request: text, onSuccess: done, onFailure: done});
};
['devicesChanged', 'macroItem', 'onDeviceData', 'onProcessChanged'].forEach(function (name) {
  setMessageCallback(name, bench.event);
});
</script>)";

} // namespace

ProgramPage::ProgramPage(const BridgeDispatcher& dispatcher) : dispatcher_(dispatcher)
{
    CefEnsureContextInitialized();
    // An existing handler is reused, so pages in one process share it.
    if (!ClientHandler::instance())
        ClientHandler::setInstance(new ClientHandler);
    ClientHandler::instance()->setViewFolder(viewDir_.path());
}

ProgramPage::~ProgramPage()
{
    host_.reset();
    // The view goes with its host first; the 200 ms of events then handle what that destruction
    // queued.
    pumpEvents(200);
}

bool ProgramPage::open()
{
    QFile page(viewDir_.filePath(QStringLiteral("index.html")));
    if (!page.open(QIODevice::WriteOnly))
        return false;
    page.write(("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>bench</title></head><body>"
                + pageScript() + kSend + "</body></html>")
                   .toUtf8());
    page.close();

    host_ = std::make_unique<QWidget>();
    host_->resize(400, 300);
    view_ = new VelkWebView(host_.get());
    QObject::connect(view_, &VelkWebView::jsMessage, view_,
                     [this](const QString& request, const QueryCallbackPtr callback) {
                         dispatcher_.handleRequest(request, callback);
                     });
    view_->load(QUrl::fromLocalFile(page.fileName()));
    view_->resize(400, 300);
    host_->show();
    // The browser appears asynchronously; it is polled for up to 15 s in 50 ms steps.
    for (int waited = 0; waited < 15000 && !ClientHandler::instance()->GetBrowser(); waited += 50)
        pumpEvents(50);
    CefRefPtr<CefBrowser> browser = ClientHandler::instance()->GetBrowser();
    if (!browser)
        return false;
    setPage(browser->GetHost()->GetView()->page());
    return waitFor(QStringLiteral("!!window.bench && !!bench.send && document.readyState === 'complete'"), 15000);
}
