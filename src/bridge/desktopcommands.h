#pragma once
// "getDesktopSupport": what the user's desktop lets the program do, so that the page can say
// what works there and what does not, instead of promising it.

#include <QString>
#include <functional>

class BridgeDispatcher;

struct DesktopSupport {
    QString session;     // "x11", "xwayland", "wayland" or "other"
    QString desktop;     // "kde", "gnome" or "other"
    QString desktopName; // the desktop's own name, may be empty
    bool closesToTray = true; // closing the window hides it behind a tray icon
    QString shortcuts;   // "everywhere", "xwindows" or "nowhere"
    QString recording;   // "everywhere", "xwindows", "thisprogram" or "nothing"
};

namespace desktopcommands {
// The compact JSON object the page receives.
QString supportAnswer(const DesktopSupport& support);
} // namespace desktopcommands

// Registers "getDesktopSupport"; support is asked at each request.
void registerDesktopCommands(BridgeDispatcher& dispatcher, std::function<DesktopSupport()> support);
