#pragma once
// Looks at the top-level windows of the test's X display from outside the program under test.

#include <QList>
#include <QRect>
#include <QString>

namespace x11windows {

struct TopLevel {
    unsigned long id = 0;
    QString title;
    bool viewable = false;
    QRect geometry;
};

QList<TopLevel> withTitle(const QString& title);
// Every top-level window, whatever its title.
QList<TopLevel> all();
int viewableCount(const QString& title);
// Asks the window to close as a window manager would (WM_DELETE_WINDOW).
bool requestClose(unsigned long window);

} // namespace x11windows
