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

    // Starts observing, replacing a running hook. Returns false, with errorString() saying why,
    // when keys cannot be observed (no display, or a display without the RECORD extension).
    bool install();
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
