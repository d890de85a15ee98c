#include "platform/linux/kglobalaccelshortcut_linux.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.kde.kglobalaccel");
const QString kPath = QStringLiteral("/kglobalaccel");
const QString kInterface = QStringLiteral("org.kde.KGlobalAccel");
const QString kComponentInterface = QStringLiteral("org.kde.kglobalaccel.Component");
const QString kComponent = QStringLiteral("zqa300-velk");
const QString kComponentName = QStringLiteral("ZQA300 Keyboard");
constexpr int kCallTimeoutMs = 3000;

// Flags of setShortcut: the action exists now, and our key wins over one saved in the
// desktop's settings (the program's own settings hold the key).
constexpr uint kSetPresent = 2;
constexpr uint kNoAutoloading = 4;

QDBusMessage call(const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, kCallTimeoutMs);
}

int nextActionNumber()
{
    static int count = 0;
    return ++count;
}

} // namespace

KGlobalAccelShortcut::KGlobalAccelShortcut(std::function<void()> activated)
    : activated_(std::move(activated))
{
    const QString action = QStringLiteral("shortcut-%1").arg(nextActionNumber());
    actionId_ = QStringList{kComponent, action, kComponentName, action};
}

KGlobalAccelShortcut::~KGlobalAccelShortcut()
{
    release();
}

bool KGlobalAccelShortcut::isAvailable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(kService);
}

bool KGlobalAccelShortcut::grab(int keyCombination)
{
    if (held_ || !keyCombination)
        return false;
    call(QStringLiteral("doRegister"), {actionId_});
    const QDBusReply<QList<int>> taken =
        call(QStringLiteral("setShortcut"),
             {actionId_, QVariant::fromValue(QList<int>{keyCombination}), kSetPresent | kNoAutoloading});
    // The service answers with the keys the action holds now: none when another action has it.
    if (!taken.isValid() || !taken.value().contains(keyCombination)) {
        call(QStringLiteral("unRegister"), {actionId_});
        return false;
    }
    const QDBusReply<QDBusObjectPath> component =
        call(QStringLiteral("getComponent"), {kComponent});
    componentPath_ = component.isValid() ? component.value().path() : QString();
    if (componentPath_.isEmpty()
        || !QDBusConnection::sessionBus().connect(
            kService, componentPath_, kComponentInterface, QStringLiteral("globalShortcutPressed"),
            this, SLOT(onPressed(QString, QString, qlonglong)))) {
        call(QStringLiteral("unRegister"), {actionId_});
        return false;
    }
    held_ = true;
    return true;
}

void KGlobalAccelShortcut::release()
{
    if (!held_)
        return;
    QDBusConnection::sessionBus().disconnect(kService, componentPath_, kComponentInterface,
                                             QStringLiteral("globalShortcutPressed"), this,
                                             SLOT(onPressed(QString, QString, qlonglong)));
    call(QStringLiteral("unRegister"), {actionId_});
    held_ = false;
}

void KGlobalAccelShortcut::onPressed(const QString& component, const QString& action, qlonglong)
{
    if (held_ && component == actionId_.at(0) && action == actionId_.at(1))
        activated_();
}

} // namespace platform
