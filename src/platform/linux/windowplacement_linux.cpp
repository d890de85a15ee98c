/*
 * Moves, resizes, minimizes and restores the program's top-level windows given a native window id,
 * using Qt widgets and, on X11, a raw EWMH move request. Every public function first maps the id
 * to its top-level widget through topLevel, and fails or reports Unknown when none is found.
 * Rectangles passed in and reported are outer frame rectangles; setOuterGeometry strips the frame
 * margins before setting the client geometry. startSystemMove takes the X11 path when Qt runs on
 * X11, and otherwise asks Qt's window to start the move.
 */
#include "platform/windowplacement.h"

#include <QCursor>
#include <QWindow>
#include <QX11Info>

#include <xcb/xcb.h>

#include <algorithm>

namespace platform {
namespace {

QWidget* topLevel(WId handle)
{
    if (handle == 0)
        return nullptr;
    QWidget* widget = QWidget::find(handle);
    // window() climbs to the top level, so the id of a child widget still acts on its whole
    // window.
    return widget ? widget->window() : nullptr;
}

// The frame margins the window system adds around the client area.
QMargins frameMargins(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    // Example: a frame from (100,50) to (899,649) around a client from (105,80) to (894,644) gives
    // margins of 5 left, 30 top, 5 right and 5 bottom.
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

void setOuterGeometry(QWidget* window, const QRect& outer)
{
    window->setGeometry(outer.marginsRemoved(frameMargins(window)));
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
    // A failed intern returns a null reply and yields XCB_ATOM_NONE, which startX11Move treats as
    // unsupported; xcb allocates the reply with malloc, hence free.
    const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return value;
}

// Whether the window manager lists the atom among the hints it supports (_NET_SUPPORTED).
bool windowManagerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t hint)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, root, atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096),
        nullptr);
    bool supported = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The value length is in bytes; with format 32, each atom takes four of them.
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        supported = std::find(atoms, atoms + count, hint) != atoms + count;
    }
    free(reply);
    return supported;
}

// The EWMH move request, with the pointer's real position. (Qt's own request uses the last
// pointer position its top-level window saw, but the page's presses land in the web view's
// native child window, so that position would be stale and the window would jump.)
bool startX11Move(QWidget* window)
{
    xcb_connection_t* connection = QX11Info::connection();
    const xcb_window_t root = QX11Info::appRootWindow();
    const xcb_atom_t moveResize = atom(connection, "_NET_WM_MOVERESIZE");
    if (moveResize == XCB_ATOM_NONE || !windowManagerSupports(connection, root, moveResize))
        return false;
    // X coordinates are device pixels, while QCursor::pos is in device-independent pixels; at a
    // ratio of 2, a pointer at (300,200) is sent as (600,400).
    const QPoint pointer = QCursor::pos() * window->devicePixelRatioF();
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = moveResize;
    message.data.data32[0] = uint32_t(pointer.x());
    message.data.data32[1] = uint32_t(pointer.y());
    message.data.data32[2] = 8; // _NET_WM_MOVERESIZE_MOVE
    message.data.data32[3] = XCB_BUTTON_INDEX_1;
    message.data.data32[4] = 1; // a normal program
    // The press's implicit grab is ours: give it up so that the window manager can take the pointer.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}

} // namespace

bool startSystemMove(WId handle)
{
    QWidget* window = topLevel(handle);
    // A hidden, maximized or full-screen window is not moved, and a widget without a QWindow gives
    // Qt nothing to move.
    if (!window || !window->isVisible() || window->isMaximized() || window->isFullScreen()
        || !window->windowHandle())
        return false;
    if (QX11Info::isPlatformX11())
        return startX11Move(window);
    return window->windowHandle()->startSystemMove();
}

ShowState windowShowState(WId handle)
{
    QWidget* window = topLevel(handle);
    if (!window)
        return ShowState::Unknown;
    if (window->isMinimized())
        return ShowState::Minimized;
    // A full-screen window is reported as Maximized too.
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
    // Width and height replace the frame's size instead of adding to it; only the position moves
    // by dx and dy.
    setOuterGeometry(window, QRect(frame.left() + dx, frame.top() + dy, width, height));
    return true;
}

bool restoreWindowTo(WId handle, const QRect& rect)
{
    QWidget* window = topLevel(handle);
    if (!window)
        return false;
    // Clearing the minimized, maximized and full-screen bits before showNormal makes the rectangle
    // apply to a normal window; the outer rectangle is set last, so the margins are taken from the
    // window as it is then shown.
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
    // Unlike the other functions, this acts on the widget itself, not its top level, and the
    // rectangle is client geometry with no margins removed.
    QWidget* widget = handle ? QWidget::find(handle) : nullptr;
    if (!widget)
        return false;
    widget->setGeometry(rect);
    return true;
}

} // namespace platform
