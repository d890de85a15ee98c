#pragma once
// The application handler given to the runtime: in the browser process it names the schemes
// whose cookies are kept. (Renderers run the page-side script of the runtime layer.)

#include "cef/cef_app.h"

#include <vector>

class ClientApp : public CefApp, public CefBrowserProcessHandler {
public:
    ClientApp() = default;

    // CefApp
    void OnRegisterCustomSchemes(CefSchemeRegistrar* registrar) override;
    CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }

    // CefBrowserProcessHandler
    void OnContextInitialized() override;

    const std::vector<CefString>& cookieableSchemes() const { return cookieableSchemes_; }

private:
    std::vector<CefString> cookieableSchemes_;
    IMPLEMENT_REFCOUNTING(ClientApp);
};
