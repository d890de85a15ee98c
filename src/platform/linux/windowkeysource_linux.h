#pragma once
// Keys typed into the program's own windows, as the keyboard hook reports them. Under Wayland no
// program sees keys meant for another one; the keys its own windows receive still carry the
// key code of the physical key (the evdev code + 8, as on X), so those can be recorded.

#include "platform/keyboardhookevent.h"

#include <QObject>
#include <functional>
#include <optional>

class QKeyEvent;

namespace platform {

class WindowKeySource : public QObject {
public:
    using Sink = std::function<void(const KeyboardHookEvent&)>;

    // Watches the application's windows until destroyed; sink gets each key on the GUI thread.
    explicit WindowKeySource(Sink sink);
    ~WindowKeySource() override;

    // The hook's event for a key event of a window; nothing for repeats and keys without a
    // PC scan code.
    static std::optional<KeyboardHookEvent> hookEvent(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Sink sink_;
};

} // namespace platform
