/*
 * Builds the page's command table once, in the constructor, and then feeds it every request the
 * window emits, while requests already parsed enter through dispatchRequest. Each command group
 * gets only what it needs: the window's document store and double-click setting, a macro recorder,
 * a desktop-support probe, device and configuration getters that tolerate a missing application,
 * and a WindowSystemHost over the window. The recorder and the host are created before the groups
 * that use them are registered, and both are owned by this object.
 */
#include "shell/pagecommands.h"

#include "bridge/desktopcommands.h"
#include "bridge/devicecommands.h"
#include "bridge/documentcommands.h"
#include "bridge/documenthistorycommands.h"
#include "bridge/macrocommands.h"
#include "bridge/macrorecorder.h"
#include "bridge/systemcommands.h"
#include "browser/clienthandler.h"
#include "platform/keyboardhook.h"
#include "platform/nativeshortcut.h"
#include "platform/session.h"
#include "shell/applicationservices.h"
#include "shell/velk.h"
#include "shell/windowsystemhost.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

PageCommands::PageCommands(velk& window, ApplicationServices* application, QObject* parent)
    : QObject(parent), window_(window), application_(application)
{
    // Registration comes before the connection, so no request from the window can meet an empty
    // table.
    registerCommands();
    connect(&window_, &velk::requestReceived, this, &PageCommands::handleRequest);
}

PageCommands::~PageCommands() = default;

void PageCommands::handleRequest(const QString& request, const QueryCallbackPtr& callback)
{
    dispatcher_.handleRequest(request, callback);
}

void PageCommands::dispatchRequest(const QString& funcname, QVariantMap args,
                                   BridgeCallback callback)
{
    dispatcher_.dispatchRequest(funcname, std::move(args), std::move(callback));
}

void PageCommands::registerCommands()
{
    // The recorder is a Qt child of this object. Each recorded step reaches the page as four
    // strings, and missing items become empty strings.
    macroRecorder_ = new MacroRecorder(
        [](const QVariantList& step) {
            if (auto handler = ClientHandler::instance())
                handler->macroItem(step.value(0).toString(), step.value(1).toString(),
                                   step.value(2).toString(), step.value(3).toString());
        },
        this);
    // The lambdas capture this pointer by value; it may be null, so every call checks it.
    ApplicationServices* application = application_;
    // The page's answers to the command line's requests (CommandLineService).
    dispatcher_.add(QStringLiteral("externalAnswer"), {QStringLiteral("id")},
                    [application](const QString&, const QVariantMap& args, BridgeCallback callback) {
                        // Text that is not a JSON object yields an empty answer object. The page
                        // is told success even when there is no application to take the answer.
                        if (application)
                            application->commandLineAnswered(
                                args.value(QStringLiteral("id")).toString(),
                                QJsonDocument::fromJson(args.value(QStringLiteral("answer")).toString().toUtf8()).object());
                        bridge::answerSuccess(callback, QStringLiteral("externalAnswer"));
                    });
    // Application directory with a trailing slash, shared by the document, history and system
    // commands.
    const QString applicationDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    registerDocumentCommands(dispatcher_, window_.documents(), applicationDir,
                             [this](int milliseconds) { window_.doubleClickTime().apply(milliseconds); });
    registerDocumentHistoryCommands(dispatcher_, window_.documents(), applicationDir);
    registerMacroCommands(dispatcher_, *macroRecorder_);
    // The probe runs each time the desktop commands call it, so it reflects the session at that
    // moment.
    registerDesktopCommands(dispatcher_, [this] { return desktopSupport(); });
    registerDeviceCommands(dispatcher_,
                           DeviceCommandContext{[application] {
                                                    // Without an application, the device getter gives
                                                    // null and the configuration getter an empty string.
                                                    return application ? application->devices()
                                                                       : nullptr;
                                                },
                                                [application] {
                                                    return application ? application->confText()
                                                                       : QString();
                                                }});
    // Created after the other groups and owned through a unique pointer, so it lives as long as
    // this object.
    systemHost_ = std::make_unique<WindowSystemHost>(window_, application_);
    registerSystemCommands(dispatcher_, *systemHost_, applicationDir);
}

DesktopSupport PageCommands::desktopSupport() const
{
    const platform::Session session = platform::currentSession();
    DesktopSupport support;
    support.session = platform::displayServerName(session.server);
    support.desktop = platform::desktopKindName(session.desktop);
    support.desktopName = session.desktopName;
    support.closesToTray = window_.closesToTray();
    // Shortcut reach and recording reach are queried separately and may differ within the same
    // session.
    switch (platform::NativeShortcut::reach()) {
    case platform::NativeShortcut::Reach::Everywhere:
        support.shortcuts = QStringLiteral("everywhere");
        break;
    case platform::NativeShortcut::Reach::XWindows:
        support.shortcuts = QStringLiteral("xwindows");
        break;
    case platform::NativeShortcut::Reach::Nowhere:
        support.shortcuts = QStringLiteral("nowhere");
        break;
    }
    switch (platform::KeyboardHook::sessionReach()) {
    case platform::KeyboardHook::Reach::Everywhere:
        support.recording = QStringLiteral("everywhere");
        break;
    case platform::KeyboardHook::Reach::XWindows:
        support.recording = QStringLiteral("xwindows");
        break;
    // Recording has a level that shortcuts lack: reaching only this program, reported as
    // "thisprogram".
    case platform::KeyboardHook::Reach::ThisProgram:
        support.recording = QStringLiteral("thisprogram");
        break;
    case platform::KeyboardHook::Reach::Nothing:
        support.recording = QStringLiteral("nothing");
        break;
    }
    return support;
}
