/*
 * Acts as the browser's client handler. It keeps one shared handler instance, tracks the main
 * browser and its pop-ups, and lets page-to-native queries and native-to-page events through only
 * while the main frame shows a page below the view folder. The message router is built when the
 * first browser is created and taken down when the last one closes; liveBrowsers counts between
 * the two. lock_ guards the main browser, its id, the closing flag, the view folder and the
 * write-out callback, which other threads read. The event methods each pack positional arguments
 * into a process message and pass it to sendEvent.
 */
#include "clienthandler.h"

#include "browser/ownpage.h"
#include "browser/windowtesthandler.h"
#include "cef/cef_command_line.h"
#include "log/cef_log.h"
#include "cef/cef_task.h"
#include "platform/shell_folders.h"

#include <QDesktopServices>
#include <QMutexLocker>
#include <QUrl>

namespace {

// A function-local static, created on first use and shared by instance() and setInstance(); the
// held reference keeps the handler alive until setInstance replaces it.
CefRefPtr<ClientHandler>& globalHandler()
{
    static CefRefPtr<ClientHandler> handler;
    return handler;
}

// Goes up in OnAfterCreated and down in OnBeforeClose; when it returns to zero the router and its
// handlers are released.
int liveBrowsers = 0; // UI thread only

// The only names sendEvent accepts, checked by an assertion alone; documentEvent passes its
// caller's name through, so its callers must use one of these.
const QStringList& eventNames()
{
    static const QStringList names = {"devicesChanged", "macroItem", "currentPropChanged",
                                      "navStateChanged", "onDeviceData", "onProcessChanged",
                                      "profileHistoryChanged", "documentWriteFailed",
                                      "documentWriteSucceeded", "externalChange"};
    return names;
}

} // namespace

const char* const ClientHandler::kDefaultStartupUrl = "https://www.zqa300.com/";

ClientHandler::ClientHandler()
{
    // An absent or empty "url" switch leaves startupUrl_ empty, which then falls back to the
    // default address.
    CefRefPtr<CefCommandLine> commandLine = CefCommandLine::GetGlobalCommandLine();
    if (commandLine->HasSwitch(QStringLiteral("url")))
        startupUrl_ = commandLine->GetSwitchValue(QStringLiteral("url")).toStdString();
    if (startupUrl_.empty())
        startupUrl_ = kDefaultStartupUrl;
    // Applied to every browser as it is created, in OnAfterCreated.
    mouseCursorChangeDisabled_ = commandLine->HasSwitch(QStringLiteral("mouse-cursor-change-disabled"));
}

ClientHandler::~ClientHandler() = default;

CefRefPtr<ClientHandler> ClientHandler::instance()
{
    return globalHandler();
}

void ClientHandler::setInstance(CefRefPtr<ClientHandler> handler)
{
    globalHandler() = handler;
}

int ClientHandler::liveBrowserCount()
{
    return liveBrowsers;
}

CefRefPtr<CefBrowser> ClientHandler::GetBrowser()
{
    // Each of these reads takes lock_, so a caller on another thread sees a value written whole.
    QMutexLocker lock(&lock_);
    return mainBrowser_;
}

int ClientHandler::GetBrowserId()
{
    QMutexLocker lock(&lock_);
    return mainBrowserId_;
}

bool ClientHandler::IsClosing()
{
    QMutexLocker lock(&lock_);
    return isClosing_;
}

void ClientHandler::setViewFolder(const QString& folder)
{
    QMutexLocker lock(&lock_);
    viewFolder_ = folder;
}

QString ClientHandler::viewFolder()
{
    QMutexLocker lock(&lock_);
    // Resolved late: the handler exists before the application object that knows its folder.
    return viewFolder_.isEmpty() ? ownpage::defaultViewFolder() : viewFolder_;
}

bool ClientHandler::isOwnPage(const QString& url)
{
    return ownpage::isPageBelow(url, viewFolder());
}

void ClientHandler::setDocumentWriteOut(std::function<void()> writeOut)
{
    QMutexLocker lock(&lock_);
    documentWriteOut_ = std::move(writeOut);
}

void ClientHandler::writeOutDocuments()
{
    // The callback is copied under the lock and run after it is released, so the write is not done
    // while lock_ is held, and a writeOut that calls back into this handler does not wait on it.
    std::function<void()> writeOut;
    {
        QMutexLocker lock(&lock_);
        writeOut = documentWriteOut_;
    }
    if (writeOut)
        writeOut();
}

void ClientHandler::SetMainHwnd(CefWindowHandle hwnd)
{
    // Called off the UI thread, it reposts itself there; self keeps the handler alive until the
    // task runs, so mainHwnd_ is only ever written on the UI thread.
    if (!CefCurrentlyOn(TID_UI)) {
        CefRefPtr<ClientHandler> self(this);
        CefPostTask(TID_UI, [self, hwnd] { self->SetMainHwnd(hwnd); });
        return;
    }
    mainHwnd_ = hwnd;
}

bool ClientHandler::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source,
                                             CefRefPtr<CefProcessMessage> message)
{
    // Without a router (before the first browser or after the last closes) the message is reported
    // unhandled.
    if (!messageRouter_)
        return false;
    // Only the program's own page may reach native code.
    const QString url = browser->GetMainFrame()->GetURL();
    if (!isOwnPage(url)) {
        CEF_LOG_INFO(QStringLiteral("dropped a page query from %1").arg(url));
        // Returning true marks the query handled, so it is dropped rather than passed on.
        return true;
    }
    return messageRouter_->OnProcessMessageReceived(browser, source, message);
}

void ClientHandler::OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                        CefRefPtr<CefContextMenuParams>,
                                        CefRefPtr<CefMenuModel> model)
{
    // An emptied model means no context menu is shown.
    if (model->GetCount() > 0)
        model->Clear();
}

void ClientHandler::OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>,
                                     const CefString& suggestedName,
                                     CefRefPtr<CefBeforeDownloadCallback> callback)
{
    const QString folder = platform::documentsFolder();
    // An empty documents folder gives an empty path; otherwise, for a folder "/home/u/Documents"
    // and the name "a.pfd", the save dialog (shown because of true) proposes
    // "/home/u/Documents/a.pfd".
    const QString path = folder.isEmpty() ? QString() : folder + QLatin1Char('/') + suggestedName;
    callback->Continue(path, true);
}

bool ClientHandler::OnDragEnter(CefRefPtr<CefBrowser>, CefRefPtr<CefDragData>,
                                DragOperationsMask mask)
{
    // Returning true cancels the drag, so a drag that offers a link is refused and any other keeps
    // the default handling.
    return (mask & DRAG_OPERATION_LINK) != 0;
}

bool ClientHandler::OnRequestGeolocationPermission(CefRefPtr<CefBrowser> browser,
                                                   const CefString&, int,
                                                   CefRefPtr<CefGeolocationCallback> callback)
{
    // The location goes only to the program's own page, never to a page it happened to open.
    callback->Continue(isOwnPage(browser->GetMainFrame()->GetURL()));
    return true;
}

void ClientHandler::OnAfterCreated(CefRefPtr<CefBrowser> browser)
{
    // routerHandlers_ owns the handlers and the router gets raw pointers, so OnBeforeClose removes
    // them from the router before the set is cleared.
    if (!messageRouter_) {
        messageRouter_ = CefMessageRouterBrowserSide::Create(CefMessageRouterConfig());
        routerHandlers_.insert(std::make_unique<window_test::Handler>(this));
        for (const auto& handler : routerHandlers_)
            messageRouter_->AddHandler(handler.get(), false);
    }
    if (mouseCursorChangeDisabled_)
        browser->GetHost()->SetMouseCursorChangeDisabled(true);
    // The first browser created becomes the main one; a later browser takes its place only after
    // the main one has closed.
    if (!GetBrowser()) {
        QMutexLocker lock(&lock_);
        mainBrowser_ = browser;
        mainBrowserId_ = browser->GetIdentifier();
    }
    if (browser->IsPopup()) {
        popupBrowsers_.push_back(browser);
        // Posted so the focus is given after creation has finished.
        CefPostTask(TID_UI, [browser] { browser->GetHost()->SetFocus(true); });
    }
    // The listener hears of the browser only after it is recorded and counted.
    ++liveBrowsers;
    if (Listener* current = listener())
        current->OnAfterCreated(browser);
}

bool ClientHandler::DoClose(CefRefPtr<CefBrowser>)
{
    QMutexLocker lock(&lock_);
    // Returning false lets the close go ahead with the runtime's default handling.
    return false;
}

void ClientHandler::OnBeforeClose(CefRefPtr<CefBrowser> browser)
{
    if (messageRouter_)
        messageRouter_->OnBeforeClose(browser);
    // Only the pointer is cleared: mainBrowserId_ keeps the closed browser's id until another
    // browser becomes the main one.
    if (browser->GetIdentifier() == GetBrowserId()) {
        QMutexLocker lock(&lock_);
        mainBrowser_ = nullptr;
    }
    // A pop-up that had become the main browser leaves the list too; otherwise the list would
    // keep the closed browser, and through it this handler, for good.
    if (browser->IsPopup()) {
        for (auto it = popupBrowsers_.begin(); it != popupBrowsers_.end(); ++it) {
            if ((*it)->IsSame(browser)) {
                popupBrowsers_.erase(it);
                break;
            }
        }
    }
    // The last browser is gone: the handlers leave the router before their owners are destroyed,
    // and the next OnAfterCreated builds a fresh router.
    if (--liveBrowsers == 0 && messageRouter_) {
        for (const auto& handler : routerHandlers_)
            messageRouter_->RemoveHandler(handler.get());
        routerHandlers_.clear();
        messageRouter_ = nullptr;
    }
}

void ClientHandler::OnLoadingStateChange(CefRefPtr<CefBrowser>, bool, bool canGoBack,
                                         bool canGoForward)
{
    // It reaches the page as a navStateChanged event, so it is delivered only while the main frame
    // shows the program's own page.
    navStateChanged(canGoBack, canGoForward);
}

QString ClientHandler::errorPage(const QString& failedUrl, const QString& errorText, int errorCode)
{
    // For example, a failed "x" with the error text "y" and code 7 gives "Failed to load URL x
    // with error y (7).".
    return QStringLiteral("<html><body bgcolor=\"white\"><h2>Failed to load URL ") + failedUrl
           + QStringLiteral(" with error ") + errorText + QStringLiteral(" (")
           + QString::number(errorCode) + QStringLiteral(").</h2></body></html>");
}

void ClientHandler::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int errorCode,
                                const CefString& errorText, const CefString& failedUrl)
{
    // An aborted load shows no error page.
    if (errorCode == ERR_ABORTED)
        return;
    // An unknown-scheme error on that one scheme is left alone; OnProtocolExecution hands such
    // addresses to the system.
    if (errorCode == ERR_UNKNOWN_URL_SCHEME
        && frame->GetURL().startsWith(QLatin1String("spotify:")))
        return;
    // Loaded under failedUrl, so the error page stands at the address that failed.
    frame->LoadString(errorPage(failedUrl, errorText, errorCode), failedUrl);
}

bool ClientHandler::OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefRequest>, bool)
{
    if (messageRouter_)
        messageRouter_->OnBeforeBrowse(browser, frame);
    return false;
}

bool ClientHandler::OnQuotaRequest(CefRefPtr<CefBrowser>, const CefString&, long long newSize,
                                   CefRefPtr<CefRequestCallback> callback)
{
    // Sizes up to and including kQuotaLimit are granted and larger ones refused; returning true
    // says the callback gives the answer.
    callback->Continue(newSize <= kQuotaLimit);
    return true;
}

void ClientHandler::OnProtocolExecution(CefRefPtr<CefBrowser>, const CefString& url,
                                        bool& allowOsExecution)
{
    // Other addresses leave allowOsExecution as the runtime passed it.
    if (url.startsWith(QLatin1String("spotify:")))
        allowOsExecution = true;
}

bool ClientHandler::reloadsAfterCrash(const std::string& startupUrl, const QString& url)
{
    std::string lowered = url.toStdString();
    for (char& c : lowered)
        c = char(tolower(static_cast<unsigned char>(c)));
    return startupUrl != "chrome://crash" && !lowered.empty()
           && lowered.compare(0, startupUrl.size(), startupUrl) != 0;
}

void ClientHandler::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, TerminationStatus)
{
    // The router hears of the crash before the frame is reloaded.
    if (messageRouter_)
        messageRouter_->OnRenderProcessTerminated(browser);
    CefRefPtr<CefFrame> frame = browser->GetMainFrame();
    if (reloadsAfterCrash(startupUrl_, frame->GetURL()))
        frame->LoadURL(QString::fromStdString(startupUrl_));
}

// ---- events to the page --------------------------------------------------------------------

void ClientHandler::sendEvent(CefRefPtr<CefProcessMessage> message)
{
    // The view folder is read on the calling thread, but the URL check runs inside the task at
    // delivery. A page reached between the call and the delivery is therefore checked as well.
    Q_ASSERT(eventNames().contains(message->GetName()));
    // Events go to the main browser's page only; without one they are dropped. Key data and
    // recorded keys are the user's: a page other than the program's own never hears them.
    CefRefPtr<CefBrowser> browser = GetBrowser();
    if (!browser)
        return;
    const QString ownFolder = viewFolder();
    CefRunOrPost(TID_UI, [browser, message, ownFolder] {
        if (ownpage::isPageBelow(browser->GetMainFrame()->GetURL(), ownFolder))
            browser->SendProcessMessage(PID_RENDERER, message);
    });
}

void ClientHandler::devicesChanged(int value)
{
    auto message = CefProcessMessage::Create(QStringLiteral("devicesChanged"));
    // The page reads each event's arguments by position, so the index order here is what it
    // expects.
    message->GetArgumentList()->SetInt(0, value);
    sendEvent(message);
}

void ClientHandler::macroItem(const QString& a, const QString& b, const QString& c,
                              const QString& d)
{
    auto message = CefProcessMessage::Create(QStringLiteral("macroItem"));
    auto args = message->GetArgumentList();
    args->SetString(0, a);
    args->SetString(1, b);
    args->SetString(2, c);
    args->SetString(3, d);
    sendEvent(message);
}

void ClientHandler::currentPropChanged(int propIndex, int proMode)
{
    auto message = CefProcessMessage::Create(QStringLiteral("currentPropChanged"));
    message->GetArgumentList()->SetInt(0, propIndex);
    message->GetArgumentList()->SetInt(1, proMode);
    sendEvent(message);
}

void ClientHandler::navStateChanged(bool canGoBack, bool canGoForward)
{
    auto message = CefProcessMessage::Create(QStringLiteral("navStateChanged"));
    message->GetArgumentList()->SetBool(0, canGoBack);
    message->GetArgumentList()->SetBool(1, canGoForward);
    sendEvent(message);
}

void ClientHandler::onDeviceData(const QString& data)
{
    auto message = CefProcessMessage::Create(QStringLiteral("onDeviceData"));
    message->GetArgumentList()->SetString(0, data);
    sendEvent(message);
}

void ClientHandler::externalChange(const QString& json)
{
    auto message = CefProcessMessage::Create(QStringLiteral("externalChange"));
    message->GetArgumentList()->SetString(0, json);
    sendEvent(message);
}

void ClientHandler::onProcessChanged(const QString& path, bool running)
{
    auto message = CefProcessMessage::Create(QStringLiteral("onProcessChanged"));
    message->GetArgumentList()->SetString(0, path);
    message->GetArgumentList()->SetBool(1, running);
    sendEvent(message);
}

void ClientHandler::documentEvent(const QString& name, const QString& argument)
{
    // The name is the caller's, so it must be one of eventNames (such as documentWriteFailed);
    // argument goes at index 0.
    auto message = CefProcessMessage::Create(name);
    message->GetArgumentList()->SetString(0, argument);
    sendEvent(message);
}
