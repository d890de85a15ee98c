/*
 * Lets the user resize a frameless window through a thin band along its border by filtering the
 * window's own mouse events. Hovering sets the matching cursor from edgesAt; a left press on the
 * band asks the window system to resize, and otherwise records the start geometry and pointer
 * position so later moves set the geometry with resized until release. setEnabled(false) clears
 * any drag and the cursor and makes the filter pass every event on.
 */
#include "windowedges.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// How far along an edge, from a corner, the pointer still grabs the corner.
constexpr int kCornerReach = 12;

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top-left and bottom-right corners take the falling diagonal; top-right and bottom-left
        // the rising one.
        const bool falling = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

WindowEdges::WindowEdges(QWidget* window) : QObject(window), window(window)
{
    // Mouse tracking is needed so moves without a pressed button reach the filter for hover
    // cursors.
    window->setMouseTracking(true);
    window->installEventFilter(this);
}

void WindowEdges::setEnabled(bool value)
{
    enabled = value;
    dragging = {};
    window->unsetCursor();
}

Qt::Edges WindowEdges::edgesAt(const QPoint& point, const QSize& size, int band)
{
    if (!QRect(QPoint(0, 0), size).contains(point))
        return {};
    const bool nearLeft = point.x() < band, nearRight = point.x() >= size.width() - band;
    const bool nearTop = point.y() < band, nearBottom = point.y() >= size.height() - band;
    if (!nearLeft && !nearRight && !nearTop && !nearBottom)
        return {};
    Qt::Edges edges;
    // Near a corner the band widens: in an 800 × 600 window, (10, 1) is in the top band and within
    // 12 of the left side, so it grabs the top-left corner; (2, 300) is the left edge only.
    if (nearLeft || ((nearTop || nearBottom) && point.x() < kCornerReach))
        edges |= Qt::LeftEdge;
    if (nearRight || ((nearTop || nearBottom) && point.x() >= size.width() - kCornerReach))
        edges |= Qt::RightEdge;
    if (nearTop || ((nearLeft || nearRight) && point.y() < kCornerReach))
        edges |= Qt::TopEdge;
    if (nearBottom || ((nearLeft || nearRight) && point.y() >= size.height() - kCornerReach))
        edges |= Qt::BottomEdge;
    return edges;
}

QRect WindowEdges::resized(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum)
{
    QRect rect = start;
    if (edges & Qt::LeftEdge)
        rect.setLeft(std::min(start.left() + delta.x(), start.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        rect.setRight(std::max(start.right() + delta.x(), start.left() + minimum.width() - 1));
    if (edges & Qt::TopEdge)
        rect.setTop(std::min(start.top() + delta.y(), start.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        rect.setBottom(std::max(start.bottom() + delta.y(), start.top() + minimum.height() - 1));
    return rect;
}

bool WindowEdges::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window || !enabled)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return press(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove: {
        auto move = static_cast<QMouseEvent*>(event);
        if (!dragging) {
            hover(move->pos());
            return false;
        }
        // Global positions are used because the window moves under the pointer, which would shift
        // window-local coordinates between events.
        window->setGeometry(resized(startGeometry, dragging, move->globalPos() - pressedAt,
                                    window->minimumSize()));
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!dragging)
            return false;
        dragging = {};
        return true;
    case QEvent::Leave:
        // While dragging, the cursor stays, since the pointer may leave the window mid-drag.
        if (!dragging)
            window->unsetCursor();
        return false;
    default:
        return false;
    }
}

bool WindowEdges::press(QMouseEvent* event)
{
    const Qt::Edges edges = edgesAt(event->pos(), window->size());
    // Other buttons, and presses off the band, pass on to the window.
    if (event->button() != Qt::LeftButton || !edges)
        return false;
    // The window manager resizes with its own feedback; without one the window follows the
    // pointer itself.
    if (window->windowHandle() && window->windowHandle()->startSystemResize(edges))
        return true;
    dragging = edges;
    pressedAt = event->globalPos();
    startGeometry = window->geometry();
    return true;
}

void WindowEdges::hover(const QPoint& point)
{
    const Qt::Edges edges = edgesAt(point, window->size());
    if (edges)
        window->setCursor(cursorFor(edges));
    else
        window->unsetCursor();
}
