#pragma once
// Why the keyboard list is empty, for the page to tell the user: the device library is missing
// or does not load; the simulated keyboard is in use; no keyboard of the vendor is plugged in;
// one is plugged in but this user may not open it (then the command that installs the device
// access rule is named); or one is plugged in and can be opened (the library has not listed it
// yet, or it is not a ZQA300).

#include <QString>

class devices_handler;

class KeyboardListDiagnosis {
public:
    // The keyboard's USB vendor, as the device access rule names it.
    static constexpr quint16 VendorId = 0x04d9;

    enum class Reason { NoLibrary, LibraryUnloadable, Simulator, NoDevice, DeviceUnreadable, DeviceReadable };

    // Looks at the binding (null: no library) and at the USB devices below checkRoot's "sys"
    // and "dev" folders (empty: the system's /sys and /dev). applicationDir ends with "/".
    static KeyboardListDiagnosis diagnose(const devices_handler* handler, const QString& applicationDir,
                                          const QString& checkRoot = QString());

    // The folder the checks look below instead of "/", from ZQA_DEVICE_CHECK_ROOT; empty for
    // the system's own. Lets tests stand a fixture in for /sys and /dev.
    static QString checkRootFromEnvironment();

    Reason reason() const { return reason_; }
    // The page's answer: {"reason": name, "command": …, "detail": …} in compact JSON.
    QString toJson() const;
    static QString reasonName(Reason reason);
    // The shell command that installs the device access rule from this installation.
    static QString systemRulesCommand(const QString& applicationDir);

private:
    Reason reason_ = Reason::NoDevice;
    QString command_;
    QString detail_;
};
