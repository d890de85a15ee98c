#include "systemtray.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

struct Translation {
    QStringList codes;
    const char* open; // UTF-8
    const char* exit;
};

// German, Russian and Korean use the words of a menu ("open", "quit"), not of a door.
const Translation kTranslations[] = {
    {{"zh"}, "打开", "关闭"},
    {{"zh-TW", "zh-HK"}, "打開", "關閉"},
    {{"de-DE"}, "Öffnen", "Beenden"},
    {{"ja"}, "オープン", "クローズ"},
    {{"ru"}, "Открыть", "Выход"},
    {{"ko"}, "열기", "종료"},
};

} // namespace

SystemTray::SystemTray(QWidget* parent) : QSystemTrayIcon(parent)
{
    setIcon(QIcon(QStringLiteral(":/systemtray/tray_icon")));
    trayMenu = new QMenu(parent);
    setContextMenu(trayMenu);
    setVisible(true);
    openAction = new QAction(QStringLiteral("Open"), this);
    exitAction = new QAction(QStringLiteral("Exit"), this);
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

SystemTray::MenuTexts SystemTray::menuTexts(const QString& languageCode)
{
    for (const Translation& translation : kTranslations) {
        if (translation.codes.contains(languageCode))
            return {QString::fromUtf8(translation.open), QString::fromUtf8(translation.exit)};
    }
    return {QStringLiteral("Open"), QStringLiteral("Exit")};
}

void SystemTray::retranslate(const QString& languageCode)
{
    if (languageCode.isEmpty())
        return;
    const MenuTexts texts = menuTexts(languageCode);
    openAction->setText(texts.open);
    exitAction->setText(texts.exit);
}

void SystemTray::doshowWidget()
{
    emit showWidget();
}

void SystemTray::docloseApp()
{
    emit closeApp();
}
