/*
 * Finds why no keyboard is listed by checking, in order, the binding's library, the simulator and
 * then USB device access, stopping at the first answer. Only an unreadable device fills the
 * command. Only library problems and the simulator fill the detail.
 */
#include "device/keyboardlistdiagnosis.h"

#include "device/devices_handler.h"
#include "platform/usbdeviceaccess.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

KeyboardListDiagnosis KeyboardListDiagnosis::diagnose(const devices_handler* handler,
                                                      const QString& applicationDir,
                                                      const QString& checkRoot)
{
    KeyboardListDiagnosis result;
    // A null handler gives NoLibrary with empty detail; an existing file that failed to load gives
    // LibraryUnloadable with the loader's error, otherwise the detail is the path not found.
    if (!handler || !handler->isLoaded()) {
        const bool present = handler && QFileInfo(handler->libraryPath()).isFile();
        result.reason_ = present ? Reason::LibraryUnloadable : Reason::NoLibrary;
        result.detail_ = handler ? (present ? handler->loadError() : handler->libraryPath()) : QString();
        return result;
    }
    if (handler->isSimulator()) {
        result.reason_ = Reason::Simulator;
        result.detail_ = handler->libraryPath();
        return result;
    }
    // An empty check root passes empty paths, meaning the system's folders; a root of "/tmp/fx"
    // gives "/tmp/fx/sys" and "/tmp/fx/dev".
    const QString sys = checkRoot.isEmpty() ? QString() : checkRoot + QStringLiteral("/sys");
    const QString dev = checkRoot.isEmpty() ? QString() : checkRoot + QStringLiteral("/dev");
    switch (platform::usbDeviceAccess(VendorId, sys, dev)) {
    case platform::UsbDeviceAccess::Absent:
        result.reason_ = Reason::NoDevice;
        break;
    case platform::UsbDeviceAccess::Unreadable:
        result.reason_ = Reason::DeviceUnreadable;
        result.command_ = systemRulesCommand(applicationDir);
        break;
    case platform::UsbDeviceAccess::Readable:
        result.reason_ = Reason::DeviceReadable;
        break;
    }
    return result;
}

QString KeyboardListDiagnosis::checkRootFromEnvironment()
{
    return qEnvironmentVariable("ZQA_DEVICE_CHECK_ROOT");
}

QString KeyboardListDiagnosis::reasonName(Reason reason)
{
    switch (reason) {
    case Reason::NoLibrary: return QStringLiteral("noLibrary");
    case Reason::LibraryUnloadable: return QStringLiteral("libraryUnloadable");
    case Reason::Simulator: return QStringLiteral("simulator");
    case Reason::NoDevice: return QStringLiteral("noDevice");
    case Reason::DeviceUnreadable: return QStringLiteral("deviceUnreadable");
    case Reason::DeviceReadable: return QStringLiteral("deviceReadable");
    }
    // Reached only for a value outside the enumeration.
    return QString();
}

// The path in double quotes, as install.sh names itself, with the characters the shell still
// reads inside them escaped.
QString KeyboardListDiagnosis::systemRulesCommand(const QString& applicationDir)
{
    // Example: "/opt/a$b/" yields "/opt/a\$b/install.sh" in double quotes, then --system-rules.
    QString path = applicationDir + QStringLiteral("install.sh");
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('$') || c == QLatin1Char('`'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QStringLiteral("\" --system-rules");
}

QString KeyboardListDiagnosis::toJson() const
{
    // All three keys are always present; an unset command or detail is an empty string.
    const QJsonObject answer{{"reason", reasonName(reason_)}, {"command", command_}, {"detail", detail_}};
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}
