/*
 * Decides whether this start is a command-line request or the program itself. For the program, it
 * runs the browser runtime around the Qt application in a fixed order: sub-process dispatch,
 * runtime start, client handler, event loop, application teardown, runtime shutdown. An updater
 * hand-off comes last.
 */
#include "entrypoint.h"

#include "browser/clientapp.h"
#include "browser/clienthandler.h"
#include "cef/cef_app.h"
#include "log/cef_log.h"
#include "platform/runtimefolders.h"
#include "shell/cefapplication.h"
#include "shell/commandline.h"
#include "shell/commandlineclient.h"
#include "update/updaterhandoff.h"

#include <QCoreApplication>
#include <QDir>

namespace {

CefSettings runtimeSettings()
{
    CefSettings settings;
    settings.size = sizeof(CefSettings);
    settings.no_sandbox = 1;
    settings.multi_threaded_message_loop = 1;
    settings.cache_path = platform::browserCacheFolder();
    settings.persist_session_cookies = 1;
    settings.log_file = QStringLiteral("web.log");
    settings.context_safety_implementation = -1;
    settings.background_color = 0xFF222529;
    return settings;
}

} // namespace

int runProgram(int argc, char** argv)
{
    // A request from a script or a game launcher: it talks to the running copy and ends.
    QStringList arguments;
    // argv[0] is the program itself, so arguments start at index 1.
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (CommandLine::isRequest(arguments)) {
        // Only a plain core application is made here; the browser runtime is never started for a
        // request.
        QCoreApplication application(argc, argv);
        return CommandLineClient::run(arguments);
    }

    CefMainArgs mainArgs(argc, argv);
    CefRefPtr<ClientApp> clientApp = new ClientApp;
    // The runtime's sub-processes get a non-negative exit code here and end; only the browser
    // process gets -1 and goes on.
    const int exitCode = CefExecuteProcess(mainArgs, clientApp.get(), nullptr);
    if (exitCode >= 0)
        return exitCode;

    CefInitialize(mainArgs, runtimeSettings(), clientApp.get(), nullptr);
    ClientHandler::setInstance(new ClientHandler);

    int result = 0;
    QString applicationDirectory;
    {
        auto* application = new cefApplication(argc, argv);
        application->setQuitOnLastWindowClosed(false);
        application->startShell();
        result = application->exec();
        // Read while the application object still exists, since applicationDirPath depends on it.
        applicationDirectory = QCoreApplication::applicationDirPath();
        delete application;
    }
    CefShutdown();
    ClientHandler::setInstance(nullptr);
    // The updater is launched only after the application and the runtime are both gone.
    if (UpdaterHandoff::updateReady())
        UpdaterHandoff::launchUpdater(applicationDirectory);
    return result;
}
