#pragma once
// Resizing a frameless window by its edges and corners. The window keeps a narrow band along its
// border free of content; over that band the pointer shows the matching resize cursor, and a
// press there hands the resize to the window manager, or, where no window manager offers one,
// follows the pointer itself until the button is released. Nothing happens while the window
// fills the screen (setEnabled(false)).

#include <QObject>
#include <QPoint>
#include <QRect>

class QMouseEvent;
class QWidget;

class WindowEdges : public QObject {
public:
    static constexpr int kBandWidth = 4;

    explicit WindowEdges(QWidget* window);

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled; }

    // The edges a point of a window of `size` lies on (none inside the band's inner side);
    // corners count a little wider than the band, so they are easy to hit.
    static Qt::Edges edgesAt(const QPoint& point, const QSize& size, int band = kBandWidth);
    // `start` with the given edges moved by `delta`, never smaller than `minimum`: a shrinking
    // left or top edge stops where the opposite edge keeps the minimum.
    static QRect resized(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool press(QMouseEvent* event);
    void hover(const QPoint& point);

    QWidget* window;
    bool enabled = true;
    Qt::Edges dragging;
    QPoint pressedAt;
    QRect startGeometry;
};
