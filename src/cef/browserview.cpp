/*
 * BrowserView shows one browser's page and lets the client's handlers veto context menus and
 * drags. The menu is the engine's standard one, handed to the context menu handler through a
 * MenuModel that can count and clear it. A menu left empty is not shown. Drags are caught by an
 * event filter on the view and on each child widget added later, where the engine's render widget
 * gets them. A DragEnter that the drag handler refuses is ignored and filtered out.
 */
#include "browserview.h"

#include "cef/cef_browser_impl.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>

namespace {

// Exposes only counting and clearing; once the menu is deleted the count is 0 and Clear does
// nothing.
class MenuModel : public CefMenuModel {
public:
    explicit MenuModel(QMenu* menu) : menu_(menu) {}
    size_t GetCount() override { return menu_ ? size_t(menu_->actions().size()) : 0; }
    bool Clear() override
    {
        if (menu_)
            menu_->clear();
        return true;
    }

private:
    QPointer<QMenu> menu_;
    IMPLEMENT_REFCOUNTING(MenuModel);
};

class MenuParams : public CefContextMenuParams {
public:
    explicit MenuParams(QPoint pos) : pos_(pos) {}
    int GetXCoord() override { return pos_.x(); }
    int GetYCoord() override { return pos_.y(); }

private:
    QPoint pos_;
    IMPLEMENT_REFCOUNTING(MenuParams);
};

class DragData : public CefDragData {
public:
    // A drag is a link only when the MIME data carries URLs; the first URL is the link.
    explicit DragData(const QMimeData* data)
        : link_(data && data->hasUrls()),
          url_(link_ ? data->urls().value(0).toString() : QString())
    {
    }
    bool IsLink() override { return link_; }
    CefString GetLinkURL() override { return url_; }

private:
    bool link_;
    QString url_;
    IMPLEMENT_REFCOUNTING(DragData);
};

// Maps Qt drop actions to drag operation bits; for example, Copy|Move gives COPY|MOVE, and no
// action gives NONE.
int dragOperations(Qt::DropActions actions)
{
    int mask = DRAG_OPERATION_NONE;
    if (actions & Qt::CopyAction)
        mask |= DRAG_OPERATION_COPY;
    if (actions & Qt::LinkAction)
        mask |= DRAG_OPERATION_LINK;
    if (actions & Qt::MoveAction)
        mask |= DRAG_OPERATION_MOVE;
    return mask;
}

} // namespace

BrowserView::BrowserView(QWidget* parent) : QWebEngineView(parent)
{
    installEventFilter(this);
}

void BrowserView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = page()->createStandardContextMenu();
    auto handler = browser_ ? browser_->client()->GetContextMenuHandler() : nullptr;
    if (handler)
        handler->OnBeforeContextMenu(browser_, browser_, new MenuParams(event->pos()),
                                     new MenuModel(menu));
    // The handler may have cleared the menu; accepting the event keeps any other menu from
    // showing.
    if (menu->actions().isEmpty()) {
        delete menu;
        event->accept();
        return;
    }
    // popup returns at once, so the menu deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose, true);
    menu->popup(event->globalPos());
}

void BrowserView::childEvent(QChildEvent* event)
{
    // The engine's render widget arrives as a child later; drags reach it, not the view.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    QWebEngineView::childEvent(event);
}

bool BrowserView::eventFilter(QObject* watched, QEvent* event)
{
    // Only DragEnter is checked; returning true keeps the event from the watched widget.
    if (event->type() == QEvent::DragEnter && dragRefused(event))
        return true;
    return QWebEngineView::eventFilter(watched, event);
}

bool BrowserView::dragRefused(QEvent* event)
{
    auto handler = browser_ ? browser_->client()->GetDragHandler() : nullptr;
    if (!handler)
        return false;
    auto* drag = static_cast<QDragEnterEvent*>(event);
    // A true from OnDragEnter means refuse; false lets the drag go on.
    if (!handler->OnDragEnter(browser_, new DragData(drag->mimeData()),
                              dragOperations(drag->possibleActions())))
        return false;
    // The ignored action tells the drag source that no drop is accepted here.
    drag->setDropAction(Qt::IgnoreAction);
    drag->ignore();
    return true;
}
