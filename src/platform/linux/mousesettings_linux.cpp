#include "platform/mousesettings.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <optional>

#include <X11/Xlib.h>

namespace platform {
namespace {

// One value in one desktop's settings store, read and written through the store's own tool.
// A store counts as having taken a value when reading it back gives that value: some tools
// report success while the store behind them (dconf without a session bus) drops the write.
struct DesktopSetting {
    QString readProgram;
    QStringList readArguments;
    QString writeProgram;
    QStringList writeArguments; // the value follows
};

// Of the common desktops only KDE keeps the wheel's lines per notch.
const QList<DesktopSetting>& wheelScrollLinesSettings()
{
    static const QList<DesktopSetting> settings = {
        {"kreadconfig5", {"--file", "kdeglobals", "--group", "KDE", "--key", "WheelScrollLines"},
         "kwriteconfig5", {"--file", "kdeglobals", "--group", "KDE", "--key", "WheelScrollLines"}},
    };
    return settings;
}

const QList<DesktopSetting>& doubleClickTimeSettings()
{
    static const QList<DesktopSetting> settings = {
        {"gsettings", {"get", "org.gnome.desktop.peripherals.mouse", "double-click"},
         "gsettings", {"set", "org.gnome.desktop.peripherals.mouse", "double-click"}},
        {"kreadconfig5", {"--file", "kdeglobals", "--group", "KDE", "--key", "DoubleClickInterval"},
         "kwriteconfig5", {"--file", "kdeglobals", "--group", "KDE", "--key", "DoubleClickInterval"}},
        {"xfconf-query", {"-c", "xsettings", "-p", "/Net/DoubleClickTime"},
         "xfconf-query", {"-c", "xsettings", "-p", "/Net/DoubleClickTime", "-n", "-t", "int", "-s"}},
    };
    return settings;
}

constexpr int kToolTimeoutMs = 3000;

// The tool's standard output, trimmed; nothing when it is missing or fails.
std::optional<QString> runTool(const QString& program, const QStringList& arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return std::nullopt;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(path, arguments, QIODevice::ReadOnly);
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished(kToolTimeoutMs);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

bool holds(const DesktopSetting& setting, const QString& value)
{
    return runTool(setting.readProgram, setting.readArguments) == value;
}

bool writeSetting(const DesktopSetting& setting, const QString& value)
{
    if (holds(setting, value))
        return true;
    if (!runTool(setting.writeProgram, setting.writeArguments + QStringList{value}))
        return false;
    return holds(setting, value);
}

// Writes the value into every store present; true when at least one took it.
bool writeDesktopSettings(const QList<DesktopSetting>& settings, const QString& value)
{
    bool taken = false;
    for (const DesktopSetting& setting : settings) {
        if (!QStandardPaths::findExecutable(setting.writeProgram).isEmpty())
            taken = writeSetting(setting, value) || taken;
    }
    return taken;
}

// The speed scale's middle step moves the pointer as fast as the hand; each step above or below
// changes the X server's acceleration by a tenth.
constexpr int kDefaultSpeed = 10;
constexpr int kSlowestSpeed = 1;
constexpr int kFastestSpeed = 20;

} // namespace

bool setMouseSpeed(int speed)
{
    if (speed < kSlowestSpeed || speed > kFastestSpeed)
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XChangePointerControl(display, True, False, speed, kDefaultSpeed, 0);
    // Read back: the server answers with the acceleration it keeps.
    int numerator = 0;
    int denominator = 0;
    int threshold = 0;
    XGetPointerControl(display, &numerator, &denominator, &threshold);
    XCloseDisplay(display);
    return denominator > 0 && numerator * kDefaultSpeed == speed * denominator;
}

bool setWheelScrollLines(int lines)
{
    if (lines < 1)
        return false;
    return writeDesktopSettings(wheelScrollLinesSettings(), QString::number(lines));
}

bool setDoubleClickTime(int milliseconds)
{
    if (milliseconds <= 0)
        return false;
    return writeDesktopSettings(doubleClickTimeSettings(), QString::number(milliseconds));
}

} // namespace platform
