#pragma once
#include "platform/keyboardhookevent.h"

#include <QObject>
#include <QString>
#include <memory>

namespace platform {

// System-wide keyboard observer for macro recording. While installed it reports every key press
// and release of the whole session, whatever program has the focus, without taking any key away
// from that program. Auto-repeat shows as repeated presses without releases.
//
// Events come as keyEvent signals on the thread that owns the object, in the order the keys
// were pressed. Once the hook is removed or replaced, nothing more is delivered, not even
// events that were already on their way. Keys without a PC scan code are not reported.
class KeyboardHook : public QObject {
    Q_OBJECT
public:
    explicit KeyboardHook(QObject* parent = nullptr);
    ~KeyboardHook() override;

    // Which keys an installed hook sees: all keys of the session; keys typed into X windows
    // (X programs of a Wayland session, and this program's own windows); or, under Wayland
    // without an X server, only keys typed into this program's own windows.
    enum class Reach { Everywhere, XWindows, ThisProgram, Nothing };

    // Starts observing, replacing a running hook. Returns false, with errorString() saying why,
    // when keys cannot be observed (no display, or a display without the RECORD extension).
    // Under Wayland the program's own windows are always observed; errorString() then says
    // why keys of other programs are not.
    bool install();
    // What the installed hook sees; Nothing when none is installed.
    Reach reach() const;
    // What a hook installed in this session would see.
    static Reach sessionReach();
    // Stops observing and waits until the observer thread has ended. Harmless when not installed.
    void remove();

    bool isInstalled() const;
    QString errorString() const;

signals:
    void keyEvent(const platform::KeyboardHookEvent& event);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
