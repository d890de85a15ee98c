/*
 * Records http and https at scheme registration, then gives that list to the global cookie
 * manager.
 */
#include "clientapp.h"

void ClientApp::OnRegisterCustomSchemes(CefSchemeRegistrar*)
{
    cookieableSchemes_.push_back(QStringLiteral("http"));
    cookieableSchemes_.push_back(QStringLiteral("https"));
}

void ClientApp::OnContextInitialized()
{
    CefCookieManager::GetGlobalManager(nullptr)->SetSupportedSchemes(cookieableSchemes_, nullptr);
}
