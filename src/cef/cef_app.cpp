#include "cef_app.h"

#include "cef/cef_browser_impl.h"
#include "cef/cef_command_line.h"
#include "log/cef_log.h"
#include "cef/downloadrouter.h"
#include "platform/processidentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWebEngineProfile>
#include <QWebEngineView>

static void initCefResources()
{
    Q_INIT_RESOURCE(cef);
}

namespace {

struct RuntimeState {
    CefSettings settings;
    CefRefPtr<CefApp> application;
    bool initialized = false;
    bool contextInitialized = false;
};

RuntimeState& runtime()
{
    static RuntimeState state;
    return state;
}

class SchemeRegistrar : public CefSchemeRegistrar {
public:
    bool AddCustomScheme(const CefString&) override { return false; }
};

// The log file lies in the executable's folder unless an absolute path is given.
QString logFilePath(const QString& logFile, const CefMainArgs& args)
{
    if (logFile.isEmpty() || QDir::isAbsolutePath(logFile))
        return logFile;
    QString executable = platform::runningExecutablePath();
    if (executable.isEmpty() && args.argc > 0)
        executable = QFileInfo(QString::fromLocal8Bit(args.argv[0])).absoluteFilePath();
    return QFileInfo(executable).absolutePath() + QLatin1Char('/') + logFile;
}

void applyProfileSettings(const CefSettings& settings)
{
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    if (!settings.cache_path.isEmpty()) {
        profile->setCachePath(settings.cache_path);
        profile->setPersistentStoragePath(settings.cache_path + QStringLiteral("/Storage"));
    }
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profile->setPersistentCookiesPolicy(settings.persist_session_cookies
                                            ? QWebEngineProfile::ForcePersistentCookies
                                            : QWebEngineProfile::AllowPersistentCookies);
    DownloadRouter::install(profile);
}

void closeAllViews(bool popupsOnly)
{
    for (const auto& browser : CefBrowserImpl::liveBrowsers()) {
        if (popupsOnly && !browser->IsPopup())
            continue;
        if (QWebEngineView* view = browser->GetView())
            delete view;
    }
}

// The program lives in the tray: its page switches modes, records macros and follows the
// keyboard while the window is hidden or minimised, so Chromium must not throttle it then.
void keepHiddenPagesAtFullSpeed()
{
    static const char* const flags[] = {"--disable-background-timer-throttling",
                                        "--disable-renderer-backgrounding",
                                        "--disable-backgrounding-occluded-windows"};
    QByteArray value = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const char* flag : flags) {
        if (value.contains(flag))
            continue;
        if (!value.isEmpty())
            value += ' ';
        value += flag;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", value);
}

} // namespace

int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp>, void*)
{
    CefCommandLine::InitGlobal(args.argc, args.argv);
    return -1;
}

bool CefInitialize(const CefMainArgs& args, const CefSettings& settings,
                   CefRefPtr<CefApp> application, void*)
{
    RuntimeState& state = runtime();
    state.settings = settings;
    state.application = application;
    state.initialized = true;
    CefCommandLine::InitGlobal(args.argc, args.argv);
    cef_set_min_log_level(settings.log_severity <= 1 ? LOGSEVERITY_INFO : settings.log_severity - 2);
    cef_set_log_file(logFilePath(settings.log_file, args));

    // Chromium's sandbox needs an unprivileged user; as root it refuses to start at all.
    if (platform::runsAsRoot())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    keepHiddenPagesAtFullSpeed();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The program keeps all of its files in its own folder; Qt would otherwise cache compiled
    // shaders in the user's ~/.cache, where nothing removes them with the program.
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    initCefResources();

    if (application) {
        SchemeRegistrar registrar;
        application->OnRegisterCustomSchemes(&registrar);
    }
    return true;
}

void CefEnsureContextInitialized()
{
    RuntimeState& state = runtime();
    if (state.contextInitialized || !QCoreApplication::instance())
        return;
    state.contextInitialized = true;
    initCefResources();
    applyProfileSettings(state.settings);
    // Pop-ups opened by pages have no parent that would take them down before the
    // application object goes.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [] { closeAllViews(true); });
    if (state.application) {
        auto handler = state.application->GetBrowserProcessHandler();
        if (handler)
            handler->OnContextInitialized();
    }
}

void CefShutdown()
{
    RuntimeState& state = runtime();
    if (QCoreApplication::instance())
        closeAllViews(false);
    state.application = nullptr;
    state.initialized = false;
    state.contextInitialized = false;
    cef_set_log_file(QString());
}

const CefSettings& CefGetSettings()
{
    return runtime().settings;
}

CefRefPtr<CefCookieManager> CefCookieManager::GetGlobalManager(CefRefPtr<CefCompletionCallback>)
{
    static CefRefPtr<CefCookieManager> manager = new CefCookieManager;
    return manager;
}

void CefCookieManager::SetSupportedSchemes(const std::vector<CefString>& schemes,
                                           CefRefPtr<CefCompletionCallback> callback)
{
    // The engine keeps cookies for http and https; the list is recorded for the callers.
    schemes_.clear();
    for (const CefString& scheme : schemes)
        schemes_ << scheme;
    if (callback)
        callback->OnComplete();
}

QStringList CefCookieManager::GetSupportedSchemes() const
{
    return schemes_;
}
