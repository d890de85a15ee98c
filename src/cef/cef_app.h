#pragma once
// Process start-up and shutdown of the browser runtime layer.

#include "cef/cef_base.h"
#include "cef/cef_types.h"

#include <QStringList>
#include <vector>

struct CefMainArgs {
    CefMainArgs() = default;
    CefMainArgs(int argc_, char** argv_) : argc(argc_), argv(argv_) {}
    int argc = 0;
    char** argv = nullptr;
};

struct CefSettings {
    size_t size = 0;
    int no_sandbox = 0;
    int multi_threaded_message_loop = 0;
    CefString cache_path;
    int persist_session_cookies = 0;
    CefString log_file;
    int log_severity = 0;
    int context_safety_implementation = 0;
    cef_color_t background_color = 0;
};

class CefSchemeRegistrar {
public:
    virtual ~CefSchemeRegistrar() = default;
    virtual bool AddCustomScheme(const CefString& scheme) = 0;
};

class CefCompletionCallback : public CefBaseRefCounted {
public:
    virtual void OnComplete() = 0;
};

class CefCookieManager : public CefBaseRefCounted {
public:
    static CefRefPtr<CefCookieManager> GetGlobalManager(CefRefPtr<CefCompletionCallback> callback);
    void SetSupportedSchemes(const std::vector<CefString>& schemes,
                             CefRefPtr<CefCompletionCallback> callback);
    // The schemes last given, in order.
    QStringList GetSupportedSchemes() const;

private:
    QStringList schemes_;
    IMPLEMENT_REFCOUNTING(CefCookieManager);
};

class CefBrowserProcessHandler : public virtual CefBaseRefCounted {
public:
    virtual void OnContextInitialized() {}
};

class CefApp : public virtual CefBaseRefCounted {
public:
    virtual void OnRegisterCustomSchemes(CefSchemeRegistrar* registrar) { (void)registrar; }
    virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
};

// The renderer and GPU processes are Qt WebEngine's own helper executable, so no command line
// of ours names a sub-process role: this always returns -1 (continue as the browser process).
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void* sandboxInfo);

// Must run before the Qt application object exists: it sets the process-wide switches that
// Qt WebEngine reads at start. The profile settings are applied once the application exists.
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings,
                   CefRefPtr<CefApp> application, void* sandboxInfo);

void CefShutdown();

// Applies the initialisation settings to the web engine and tells the application that the
// context is ready; runs once, on the GUI thread, after the application object exists.
void CefEnsureContextInitialized();

// The settings given to CefInitialize.
const CefSettings& CefGetSettings();
