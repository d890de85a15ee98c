#include "platform/windowplacement.h"

namespace platform {
namespace {

QWidget* topLevel(WId handle)
{
    if (handle == 0)
        return nullptr;
    QWidget* widget = QWidget::find(handle);
    return widget ? widget->window() : nullptr;
}

// The frame margins the window system adds around the client area.
QMargins frameMargins(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

void setOuterGeometry(QWidget* window, const QRect& outer)
{
    window->setGeometry(outer.marginsRemoved(frameMargins(window)));
}

} // namespace

ShowState windowShowState(WId handle)
{
    QWidget* window = topLevel(handle);
    if (!window)
        return ShowState::Unknown;
    if (window->isMinimized())
        return ShowState::Minimized;
    if (window->isMaximized() || window->isFullScreen())
        return ShowState::Maximized;
    return window->isVisible() ? ShowState::Normal : ShowState::Hidden;
}

QRect windowRect(WId handle)
{
    QWidget* window = topLevel(handle);
    return window ? window->frameGeometry() : QRect();
}

bool moveWindowBy(WId handle, int dx, int dy, int width, int height)
{
    QWidget* window = topLevel(handle);
    if (!window)
        return false;
    const QRect frame = window->frameGeometry();
    setOuterGeometry(window, QRect(frame.left() + dx, frame.top() + dy, width, height));
    return true;
}

bool restoreWindowTo(WId handle, const QRect& rect)
{
    QWidget* window = topLevel(handle);
    if (!window)
        return false;
    window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized
                                                     | Qt::WindowFullScreen));
    window->showNormal();
    setOuterGeometry(window, rect);
    return true;
}

bool minimizeWindow(WId handle)
{
    QWidget* window = topLevel(handle);
    if (!window)
        return false;
    window->showMinimized();
    return true;
}

bool restoreWindow(WId handle)
{
    QWidget* window = topLevel(handle);
    if (!window)
        return false;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    return true;
}

bool setChildWindowGeometry(WId handle, const QRect& rect)
{
    QWidget* widget = handle ? QWidget::find(handle) : nullptr;
    if (!widget)
        return false;
    widget->setGeometry(rect);
    return true;
}

} // namespace platform
