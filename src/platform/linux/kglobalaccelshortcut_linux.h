#pragma once
// A system-wide shortcut held by KDE's shortcut service (kglobalaccel, part of KWin under
// Plasma's Wayland session), which sees the keys whatever window has the focus, native Wayland
// windows included. Each shortcut is one action of the program's component there.

#include "platform/nativeshortcut.h"

#include <QObject>
#include <QStringList>

namespace platform {

class KGlobalAccelShortcut : public QObject, public NativeShortcut {
    Q_OBJECT
public:
    explicit KGlobalAccelShortcut(std::function<void()> activated);
    ~KGlobalAccelShortcut() override;

    // Whether the service runs on the session bus.
    static bool isAvailable();

    bool grab(int keyCombination) override;
    void release() override;
    bool isHeld() const override { return held_; }

private slots:
    void onPressed(const QString& component, const QString& action, qlonglong timestamp);

private:
    std::function<void()> activated_;
    // component, action, the component's and the action's names for the desktop's settings
    QStringList actionId_;
    QString componentPath_;
    bool held_ = false;
};

} // namespace platform
