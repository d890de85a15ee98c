/*
 * Implements the portable placement calls on Windows. Each one turns Qt's WId into an HWND and a
 * QRect into a RECT (and back), then hands the work to the user32 helpers. startSystemMove alone
 * goes through Qt, by way of the widget that owns the handle.
 */
#include "platform/windowplacement.h"

#include <QWindow>

#include "platform/win/toplevelplacement.h"

namespace platform {
namespace {

HWND toHandle(WId handle)
{
    return reinterpret_cast<HWND>(handle);
}

RECT toRect(const QRect& rect)
{
    // RECT's right and bottom are exclusive. QRect(10, 20, 300, 200) becomes {10, 20, 310, 220},
    // and windowRect's right minus left gives 300 back.
    return RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

} // namespace

ShowState windowShowState(WId handle)
{
    switch (win::placementState(toHandle(handle))) {
    case win::PlacementState::Normal:
        return ShowState::Normal;
    case win::PlacementState::Maximized:
        return ShowState::Maximized;
    case win::PlacementState::Minimized:
        return ShowState::Minimized;
    case win::PlacementState::Hidden:
        return ShowState::Hidden;
    case win::PlacementState::Unknown:
        break;
    }
    // Unknown ends here, and so does any value outside the enum.
    return ShowState::Unknown;
}

QRect windowRect(WId handle)
{
    const std::optional<RECT> rect = win::outerRect(toHandle(handle));
    if (!rect)
        return QRect();
    return QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
}

bool moveWindowBy(WId handle, int dx, int dy, int width, int height)
{
    return win::moveBy(toHandle(handle), dx, dy, width, height);
}

bool restoreWindowTo(WId handle, const QRect& rect)
{
    return win::restoreInto(toHandle(handle), toRect(rect));
}

bool minimizeWindow(WId handle)
{
    return win::minimizeWithoutActivation(toHandle(handle));
}

bool restoreWindow(WId handle)
{
    return win::restore(toHandle(handle));
}

bool startSystemMove(WId handle)
{
    // Only a handle belonging to a widget of this process is found; any other handle gives false.
    QWidget* widget = handle ? QWidget::find(handle) : nullptr;
    QWidget* window = widget ? widget->window() : nullptr;
    // A maximised window is refused here, before Qt is asked to start the move.
    return window && !window->isMaximized() && window->windowHandle()
           && window->windowHandle()->startSystemMove();
}

bool setChildWindowGeometry(WId handle, const QRect& rect)
{
    return win::placeChild(toHandle(handle), rect.x(), rect.y(), rect.width(), rect.height());
}

} // namespace platform
