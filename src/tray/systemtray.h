#pragma once
// The tray icon, visible while the program runs, also with the main window hidden. Its context
// menu has two entries: Open shows the main window, Exit ends the program. Their texts follow
// the language code the main window hands to retranslate().

#include <QSystemTrayIcon>

class QAction;
class QMenu;

class SystemTray : public QSystemTrayIcon {
    Q_OBJECT
public:
    struct MenuTexts {
        QString open;
        QString exit;
    };

    // parent: the main window, which also parents the menu.
    explicit SystemTray(QWidget* parent);
    ~SystemTray() override;

    // The entries' texts for a language code, compared exactly; "Open" and "Exit" for codes
    // without a translation.
    static MenuTexts menuTexts(const QString& languageCode);
    // Sets the entries' texts; an empty code changes nothing.
    void retranslate(const QString& languageCode);

    QMenu* menu() const { return trayMenu; }
    QAction* openEntry() const { return openAction; }
    QAction* exitEntry() const { return exitAction; }

signals:
    void showWidget();
    void closeApp();

public slots:
    void doshowWidget();
    void docloseApp();

private:
    QMenu* trayMenu = nullptr;
    QAction* openAction = nullptr;
    QAction* exitAction = nullptr;
};
