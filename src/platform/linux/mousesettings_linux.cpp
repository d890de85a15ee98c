#include "platform/mousesettings.h"

#include <QProcess>
#include <QProcessEnvironment>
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
    // Compared as numbers: stores print fractions their own way ("0.5", "0.50000000000000000").
    bool fraction = false;
};

// KDE keeps its settings in the same files under Plasma 5 and 6; only the tools' names differ.
DesktopSetting kdeSetting(int plasma, const QString& file, const QString& group, const QString& key,
                          bool fraction = false)
{
    const QStringList arguments{"--file", file, "--group", group, "--key", key};
    return {QStringLiteral("kreadconfig%1").arg(plasma), arguments,
            QStringLiteral("kwriteconfig%1").arg(plasma), arguments, fraction};
}

// Of the common desktops only KDE keeps the wheel's lines per notch.
const QList<DesktopSetting>& wheelScrollLinesSettings()
{
    static const QList<DesktopSetting> settings = {
        kdeSetting(5, "kdeglobals", "KDE", "WheelScrollLines"),
        kdeSetting(6, "kdeglobals", "KDE", "WheelScrollLines"),
    };
    return settings;
}

const QList<DesktopSetting>& doubleClickTimeSettings()
{
    static const QList<DesktopSetting> settings = {
        {"gsettings", {"get", "org.gnome.desktop.peripherals.mouse", "double-click"},
         "gsettings", {"set", "org.gnome.desktop.peripherals.mouse", "double-click"}},
        kdeSetting(5, "kdeglobals", "KDE", "DoubleClickInterval"),
        kdeSetting(6, "kdeglobals", "KDE", "DoubleClickInterval"),
        {"xfconf-query", {"-c", "xsettings", "-p", "/Net/DoubleClickTime"},
         "xfconf-query", {"-c", "xsettings", "-p", "/Net/DoubleClickTime", "-n", "-t", "int", "-s"}},
    };
    return settings;
}

// The pointer acceleration, -1 (slowest) to 1 (fastest), 0 the desktop's default.
const QList<DesktopSetting>& pointerSpeedSettings()
{
    static const QList<DesktopSetting> settings = {
        {"gsettings", {"get", "org.gnome.desktop.peripherals.mouse", "speed"},
         "gsettings", {"set", "org.gnome.desktop.peripherals.mouse", "speed"}, true},
        kdeSetting(5, "kcminputrc", "Mouse", "XLbInptPointerAcceleration", true),
        kdeSetting(6, "kcminputrc", "Mouse", "XLbInptPointerAcceleration", true),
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

bool sameValue(const DesktopSetting& setting, const std::optional<QString>& stored, const QString& value)
{
    if (!stored)
        return false;
    if (!setting.fraction)
        return *stored == value;
    bool storedOk = false;
    bool valueOk = false;
    const double a = stored->toDouble(&storedOk);
    const double b = value.toDouble(&valueOk);
    return storedOk && valueOk && qAbs(a - b) < 1e-6;
}

bool holds(const DesktopSetting& setting, const QString& value)
{
    return sameValue(setting, runTool(setting.readProgram, setting.readArguments), value);
}

bool writeSetting(const DesktopSetting& setting, const QString& value)
{
    if (holds(setting, value))
        return true;
    if (!runTool(setting.writeProgram, setting.writeArguments + QStringList{value}))
        return false;
    return holds(setting, value);
}

// A store whose tool is installed. Whether it keeps a value shows only when it is read back
// (GNOME's tool without its service on the session bus answers from memory and drops writes).
bool storeUsable(const DesktopSetting& setting)
{
    return !QStandardPaths::findExecutable(setting.writeProgram).isEmpty();
}

// Writes the value into every store present; true when at least one took it.
bool writeDesktopSettings(const QList<DesktopSetting>& settings, const QString& value)
{
    bool taken = false;
    for (const DesktopSetting& setting : settings) {
        if (storeUsable(setting))
            taken = writeSetting(setting, value) || taken;
    }
    return taken;
}

// Xfce keeps the acceleration per pointer device ("/<device>/Acceleration", 0.1 to 10) in its
// "pointers" channel; every device it knows gets the value.
bool writeXfceAcceleration(double acceleration)
{
    const std::optional<QString> properties = runTool("xfconf-query", {"-c", "pointers", "-l"});
    if (!properties)
        return false;
    const QString value = QString::number(acceleration);
    bool taken = false;
    for (const QString& property : properties->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!property.trimmed().endsWith(QLatin1String("/Acceleration")))
            continue;
        const QStringList read{"-c", "pointers", "-p", property.trimmed()};
        DesktopSetting setting{"xfconf-query", read, "xfconf-query", read + QStringList{"-t", "double", "-s"}, true};
        taken = writeSetting(setting, value) || taken;
    }
    return taken;
}

// The speed scale's middle step moves the pointer as fast as the hand; each step above or below
// changes the acceleration by a tenth.
constexpr int kDefaultSpeed = 10;
constexpr int kSlowestSpeed = 1;
constexpr int kFastestSpeed = 20;

// An X session without a desktop whose settings daemon owns the pointer: there the X server's
// own pointer control is the setting.
bool isPlainX()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    return !environment.value("DISPLAY").isEmpty() && environment.value("WAYLAND_DISPLAY").isEmpty()
        && environment.value("XDG_CURRENT_DESKTOP").isEmpty();
}

bool setPointerControl(int speed)
{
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

// The value of the first usable store that answers; `unset` stands for a store that answers
// with nothing (KDE before the setting was ever changed: the desktop's default applies).
std::optional<double> readDesktopSetting(const QList<DesktopSetting>& settings, double unset)
{
    for (const DesktopSetting& setting : settings) {
        if (!storeUsable(setting))
            continue;
        const std::optional<QString> stored = runTool(setting.readProgram, setting.readArguments);
        if (!stored)
            continue;
        if (stored->isEmpty())
            return unset;
        bool ok = false;
        const double value = stored->toDouble(&ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}

std::optional<int> pointerControlSpeed()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return std::nullopt;
    int numerator = 0;
    int denominator = 0;
    int threshold = 0;
    XGetPointerControl(display, &numerator, &denominator, &threshold);
    XCloseDisplay(display);
    if (denominator <= 0)
        return std::nullopt;
    return qBound(kSlowestSpeed, qRound(double(numerator) * kDefaultSpeed / denominator), kFastestSpeed);
}

} // namespace

MouseSettingsState readMouseSettings()
{
    MouseSettingsState state;
    if (const std::optional<double> acceleration = readDesktopSetting(pointerSpeedSettings(), 0))
        state.speed = qBound(kSlowestSpeed, qRound(*acceleration * kDefaultSpeed + kDefaultSpeed), kFastestSpeed);
    else if (isPlainX())
        state.speed = pointerControlSpeed();
    if (const std::optional<double> lines = readDesktopSetting(wheelScrollLinesSettings(), 3))
        state.wheelScrollLines = qMax(1, qRound(*lines));
    if (const std::optional<double> time = readDesktopSetting(doubleClickTimeSettings(), 400))
        state.doubleClickTime = qRound(*time);
    return state;
}

bool setMouseSpeed(int speed)
{
    if (speed < kSlowestSpeed || speed > kFastestSpeed)
        return false;
    const double acceleration = double(speed - kDefaultSpeed) / kDefaultSpeed;
    bool taken = writeDesktopSettings(pointerSpeedSettings(), QString::number(acceleration));
    taken = writeXfceAcceleration(double(speed) / 2) || taken;
    if (taken)
        return true;
    return isPlainX() && setPointerControl(speed);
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
