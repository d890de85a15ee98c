#include "systemtray.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QWidget>

SystemTray::SystemTray(QWidget* parent) : QSystemTrayIcon(parent)
{
    setIcon(QIcon(QStringLiteral(":/systemtray/tray_icon")));
    trayMenu = new QMenu(parent);
    setContextMenu(trayMenu);
    setVisible(true);
    openAction = new QAction(this);
    exitAction = new QAction(this);
    retranslate();
    trayMenu->addAction(openAction);
    trayMenu->addSeparator();
    trayMenu->addAction(exitAction);
    setContextMenu(trayMenu);
    connect(openAction, &QAction::triggered, this, &SystemTray::doshowWidget);
    connect(exitAction, &QAction::triggered, this, &SystemTray::docloseApp);
}

SystemTray::~SystemTray()
{
    delete trayMenu;
    delete openAction;
    delete exitAction;
}

// The main window hands QEvent::LanguageChange on to its children, the tray among them.
bool SystemTray::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QSystemTrayIcon::event(event);
}

void SystemTray::retranslate()
{
    //: Tray menu entry that shows the main window: a menu's word, not a door's.
    openAction->setText(tr("Open"));
    //: Tray menu entry that ends the program: a menu's word ("quit"), not a door's.
    exitAction->setText(tr("Exit"));
}

void SystemTray::doshowWidget()
{
    emit showWidget();
}

void SystemTray::docloseApp()
{
    emit closeApp();
}
