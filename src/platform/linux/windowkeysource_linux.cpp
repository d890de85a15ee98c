/*
 * Turns key events of the program's own windows into keyboard-hook events. The constructor
 * installs an application-wide event filter. eventFilter keeps only presses and releases addressed
 * to window objects, and hookEvent maps the native X key code to a PC scan code before the sink is
 * called.
 */
#include "platform/linux/windowkeysource_linux.h"

#include "platform/linux/scancodetable_linux.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace platform {

WindowKeySource::WindowKeySource(Sink sink) : sink_(std::move(sink))
{
    QCoreApplication::instance()->installEventFilter(this);
}

WindowKeySource::~WindowKeySource()
{
    // The application object may already be gone when this source is destroyed; removing the
    // filter is then skipped.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

std::optional<KeyboardHookEvent> WindowKeySource::hookEvent(const QKeyEvent& event)
{
    if (event.isAutoRepeat())
        return std::nullopt;
    const std::optional<ScanCode> scan = scanCodeForXKeyCode(event.nativeScanCode());
    if (!scan)
        return std::nullopt;
    KeyboardHookEvent hookEvent;
    hookEvent.action = event.type() == QEvent::KeyPress ? KeyboardHookEvent::Pressed
                                                        : KeyboardHookEvent::Released;
    hookEvent.scanCode = scan->code;
    hookEvent.extended = scan->extended;
    return hookEvent;
}

bool WindowKeySource::eventFilter(QObject* watched, QEvent* event)
{
    // A key reaches the window first, then the widget with the focus: the window's copy counts.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && watched->isWindowType()) {
        if (const auto hook = hookEvent(*static_cast<QKeyEvent*>(event)))
            sink_(*hook);
    }
    // Returning false lets every event reach its widget as usual: the filter only observes.
    return false;
}

} // namespace platform
