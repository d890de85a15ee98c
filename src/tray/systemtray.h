#pragma once
// The tray icon, visible while the program runs, also with the main window hidden. Its context
// menu has two entries: Open shows the main window, Exit ends the program. Their texts are the
// installed translator's (NativeLanguage) and change with it.

#include <QSystemTrayIcon>

class QAction;
class QMenu;

class SystemTray : public QSystemTrayIcon {
    Q_OBJECT
public:
    // parent: the main window, which also parents the menu.
    explicit SystemTray(QWidget* parent);
    ~SystemTray() override;

    QMenu* menu() const { return trayMenu; }
    QAction* openEntry() const { return openAction; }
    QAction* exitEntry() const { return exitAction; }

signals:
    void showWidget();
    void closeApp();

public slots:
    void doshowWidget();
    void docloseApp();

protected:
    bool event(QEvent* event) override;

private:
    void retranslate();

    QMenu* trayMenu = nullptr;
    QAction* openAction = nullptr;
    QAction* exitAction = nullptr;
};
