#pragma once
// Looks at the top-level windows of the test's X display from outside the program under test,
// and drives them through xdotool.

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace x11windows {

struct TopLevel {
    unsigned long id = 0;
    QString title;
    QString className; // WM_CLASS name
    bool viewable = false;
    QRect geometry;
};

QList<TopLevel> withTitle(const QString& title);
// Every top-level window, whatever its title.
QList<TopLevel> all();
int viewableCount(const QString& title);
// Whether a top-level window of exactly this size is shown (the pop-up has its own size).
bool viewableOfSize(const QSize& size);
// The first window of the class (WM_CLASS name) anywhere below the top-level window titled
// hostTitle, with its geometry in root coordinates; an empty rectangle when there is none.
QRect embeddedWindow(const QString& hostTitle, const QString& className);
// How many windows of the class lie below the top-level window titled hostTitle.
int embeddedCount(const QString& hostTitle, const QString& className);
// Whether the named selection (a tray's "_NET_SYSTEM_TRAY_S0") has an owner.
bool selectionHasOwner(const char* selection);

// Asks the window to close as a window manager would (WM_DELETE_WINDOW).
bool requestClose(unsigned long window);

// Runs xdotool with the arguments and gives its output, trimmed.
QString xdotool(const QStringList& arguments);

} // namespace x11windows
