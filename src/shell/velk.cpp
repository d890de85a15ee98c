/*
 * Builds and runs the main window around the page view: the constructor sizes the frameless window
 * from the settings, puts the view inside the resize band of WindowEdges, loads the program page
 * and wires the page, the document cache, the global shortcuts and the process monitor together.
 * Page requests arrive in onJsMessage; the few about the window itself are carried out here and
 * all others leave through requestReceived. The pop-up and the main window take turns receiving
 * page commands through ProgramPage::handOverCommands, so whichever was shown or activated last
 * gets them. Closing and the tray's Exit never end the program here; they hide, minimise or emit
 * quitRequested.
 */
#include "velk.h"

#include "documents/checkedwrite.h"
#include "shell/documentnotices.h"
#include "browser/clienthandler.h"
#include "browser/velkwebview.h"
#include "log/cef_log.h"
#include "monitor/monitorowner.h"
#include "platform/mousesettings.h"
#include "platform/qxtglobalshortcut.h"
#include "platform/session.h"
#include "platform/trayhost.h"
#include "shell/applicationservices.h"
#include "shell/popwidget.h"
#include "shell/programpage.h"
#include "shell/windowedges.h"
#include "tray/systemtray.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QFileInfo>
#include <QPalette>
#include <QResizeEvent>
#include <QScreen>

const char* const velk::kWindowTitle = "ZQA300 gaming keyboard";

velk::velk(ApplicationServices* application, QWidget* parent)
    : QWidget(parent), doubleClickTime_(platform::setDoubleClickTime), application_(application)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("velkClass"));
    resize(600, 400);
    setWindowTitle(QStringLiteral("velk"));
    QMetaObject::connectSlotsByName(this);

    // The settings size replaces the provisional 600 × 400 above; it also fixes the minimum size,
    // e.g. a "clientSize" of 1024,768 gives a minimum of 800 × 600.
    const QSize size = clientSize(settings());
    resize(size);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/velk/desk_icon")));

    // The band around the page takes the colour of the page's lines.
    QPalette band = palette();
    band.setColor(QPalette::Window, QColor(0x3a, 0x3f, 0x47));
    setPalette(band);
    setAutoFillBackground(true);
    edges_ = new WindowEdges(this);

    webView_ = new VelkWebView(this);
    webView_->setGeometry(pageArea(QRect(QPoint(0, 0), size)));
    setMinimumSize(minimumClientSize(size));

    const QUrl url = ProgramPage::url();
    // The handler is told the start address before the view loads it.
    if (auto handler = ClientHandler::instance())
        handler->setStartupUrl(url.toString().toUtf8().toStdString());
    webView_->load(url);

    connect(webView_, SIGNAL(jsMessage(const QString&, const QueryCallbackPtr)), this,
            SLOT(onJsMessage(const QString&, const QueryCallbackPtr)));

    registerShortcuts();
    installEventFilter(this);
    // The page hears of failed writes and of history changes; temporary files of writes that
    // were killed midway go (the documents' and those of a page-package install in view/).
    documents_.setNotices(DocumentNotices::forCache());
    const QString applicationDir = QCoreApplication::applicationDirPath();
    CheckedWrite::removeLeftovers(applicationDir + QStringLiteral("/view"), true);
    CheckedWrite::removeLeftovers(applicationDir + QStringLiteral("/Resources/profiles"), false);
    // The page's minimise command writes the changed documents out first.
    if (auto handler = ClientHandler::instance())
        handler->setDocumentWriteOut([this] { flushDocuments(); });
    // The lambda runs in the emitting thread (direct connection), and the connection ends with
    // monitor_, its context object.
    monitor_ = new MonitorOwner(this);
    connect(monitor_, &MonitorOwner::processChanged, monitor_,
            [](const QString& index, bool running) {
                if (auto handler = ClientHandler::instance())
                    handler->onProcessChanged(index, running);
            },
            Qt::DirectConnection);
    // The monitor starts here; later restarts go through restartMonitor, after the documents are
    // written.
    restartMonitor();
    setWindowTitle(QString::fromUtf8(kWindowTitle));
}

QMap<QString, QString> velk::settings() const
{
    return application_ ? application_->confValues() : QMap<QString, QString>();
}

void velk::registerShortcuts()
{
    showConfShortcut_ = new QxtGlobalShortcut(this);
    testToolShortcut_ = new QxtGlobalShortcut(this);
    const QMap<QString, QString> values = settings();
    // Both shortcut objects exist even when a setting is missing, so a later registerShortcut from
    // the page still has an object to set.
    for (const QString& setting : {QStringLiteral("showConf"), QStringLiteral("testTool")}) {
        if (values.contains(setting))
            registerShortcut(setting, values.value(setting));
    }
    connect(showConfShortcut_, &QxtGlobalShortcut::activated, this, &velk::showMouseConf);
    connect(testToolShortcut_, &QxtGlobalShortcut::activated, this, &velk::showDebug);
}

QxtGlobalShortcut* velk::shortcutOf(const QString& setting) const
{
    if (setting == QLatin1String("showConf"))
        return showConfShortcut_;
    if (setting == QLatin1String("testTool"))
        return testToolShortcut_;
    return nullptr;
}

bool velk::registerShortcut(const QString& setting, const QString& keyText)
{
    // Any name other than "showConf" or "testTool" gives null, so the call returns false without
    // touching a shortcut.
    QxtGlobalShortcut* shortcut = shortcutOf(setting);
    return shortcut
           && shortcut->setShortcut(QKeySequence::fromString(keyText, QKeySequence::NativeText));
}

bool velk::isShortcutRegistered(const QString& setting) const
{
    const QxtGlobalShortcut* shortcut = shortcutOf(setting);
    return shortcut && shortcut->isRegistered();
}

void velk::restartMonitor()
{
    monitor_->restart();
}

velk::~velk()
{
    delete monitor_;
    monitor_ = nullptr;
    delete tray_;
    tray_ = nullptr;
    delete showConfShortcut_;
    delete testToolShortcut_;
    delete popup_;
    popup_ = nullptr;
    // The handler's write-out callback and listener are cleared before the view is deleted, so the
    // handler keeps no pointer into this window or its view.
    if (auto handler = ClientHandler::instance()) {
        handler->setDocumentWriteOut(nullptr);
        if (handler->listener() == webView_)
            handler->setListener(nullptr);
    }
    delete webView_;
}

QSize velk::clientSize(const QMap<QString, QString>& settings)
{
    // Without the setting, or with fewer than two comma-separated parts ("1024"), 800 × 600 is
    // used; a part that is not a number reads as 0, and parts after the second are ignored.
    QSize size(800, 600);
    if (!settings.contains(QStringLiteral("clientSize")))
        return size;
    const QStringList parts = settings.value(QStringLiteral("clientSize")).split(',');
    if (parts.size() < 2)
        return size;
    return QSize(parts.at(0).toInt(nullptr, 10), parts.at(1).toInt(nullptr, 10));
}

QSize velk::minimumClientSize(const QSize& start)
{
    // Each side separately: a start of 1024 × 500 gives 800 × 500, and 640 × 480 stays 640 × 480.
    return start.boundedTo(QSize(800, 600));
}

void velk::setupTray()
{
    // On X11 the icon is made at once, as it always was: Qt docks it when a tray comes up.
    // Under Wayland, Qt asks for a StatusNotifier host only once, when the first icon is made,
    // so the icon is made only once a host is there.
    const platform::DisplayServer server = platform::currentSession().server;
    waylandSession_ = server == platform::DisplayServer::XWayland
                      || server == platform::DisplayServer::Wayland;
    if (!waylandSession_) {
        createTray();
        return;
    }
    trayHosts_ = new platform::TrayHostWatch(this);
    connect(trayHosts_, &platform::TrayHostWatch::appeared, this, [this] {
        // A host that appears after isPresent() already made the icon makes no second one.
        if (!tray_) {
            CEF_LOG_INFO(QStringLiteral("a tray host came up: the tray icon is shown"));
            createTray();
        }
    });
    if (trayHosts_->isPresent())
        createTray();
    else
        CEF_LOG_INFO(QStringLiteral("no tray host: closing the window minimises it"));
}

bool velk::closesToTray() const
{
    // Outside Wayland the answer is always yes, even before setupTray has run; under Wayland only
    // once the icon exists.
    return tray_ || !waylandSession_;
}

void velk::createTray()
{
    tray_ = new SystemTray(this);
    tray_->show();
    connect(tray_, &SystemTray::activated, this, &velk::onSystemtrayActive, Qt::UniqueConnection);
    connect(tray_, &SystemTray::showWidget, this, &velk::onshowWidget);
    connect(tray_, &SystemTray::closeApp, this, &velk::askToQuit);
}

void velk::flushDocuments()
{
    documents_.flushDocuments();
}

void velk::reloadPage()
{
    // Clean copies are forgotten only when every pending write succeeded, so edits that failed to
    // write stay in the cache across the reload.
    if (documents_.flushDocuments())
        documents_.forgetUnmodified();
    CEF_LOG_INFO(QStringLiteral("page loaded again: its files changed"));
    reload_currentPage();
}

bool velk::writeOutAtExit()
{
    // Whether the exit succeeded is judged by what is still modified afterwards, not by the
    // returned list; with kept names "a" and "b" the message reads "(a, b)".
    const QStringList kept = documents_.writeOut();
    if (documents_.modified().isEmpty())
        return true;
    // The tray message after documents could not be written at exit.
    unsavedNotice_ = kept.isEmpty()
                         ? tr("Your profile changes could not be saved.")
                         : tr("Your profile changes (%1) could not be saved. They were kept aside; "
                              "the program offers them when it starts again.")
                               .arg(kept.join(QStringLiteral(", ")));
    return false;
}

bool velk::eventFilter(QObject* watched, QEvent* event)
{
    // Each activation of the main window takes page commands back from the pop-up.
    if (watched == this && event->type() == QEvent::WindowActivate) {
        ProgramPage::handOverCommands(webView_, winId());
        return true;
    }
    return false;
}

QRect velk::pageArea(const QRect& client) const
{
    // With the band on, an 800 × 600 client gives QRect(4, 4, 792, 592); while maximised the page
    // fills the whole client.
    const int band = edges_->isEnabled() ? WindowEdges::kBandWidth : 0;
    return client.adjusted(band, band, -band, -band);
}

void velk::resizeEvent(QResizeEvent* event)
{
    webView_->setGeometry(pageArea(QRect(QPoint(0, 0), event->size())));
    QWidget::resizeEvent(event);
}

void velk::closeEvent(QCloseEvent* event)
{
    // The close is always refused, so the window object outlives every close request.
    event->ignore();
    if (closesToTray()) {
        hide();
        return;
    }
    showMinimized();
}

void velk::quitApp()
{
    // Like a close, then the changed documents are written; the program keeps running.
    if (closesToTray())
        hide();
    else
        showMinimized();
    flushDocuments();
}

void velk::finishLoading(bool)
{
}

void velk::reload_currentPage()
{
    if (auto handler = ClientHandler::instance()) {
        if (CefRefPtr<CefBrowser> browser = handler->GetBrowser())
            browser->Reload();
    }
}

void velk::onJsMessage(const QString& name, const QueryCallbackPtr callbackPtr)
{
    // Requests are compared as whole JSON texts, so any other spacing or key order falls through
    // to requestReceived.
    if (name == QLatin1String("{\"funcname\":\"maxsizeWindow\"}")) {
        maximize();
        return;
    }
    if (name == QLatin1String("{\"funcname\":\"restoreWindow\"}")) {
        restoreSavedGeometry();
        return;
    }
    if (name == QLatin1String("{\"funcname\":\"closeQuickView\"}")) {
        // The caller gets its empty success before the pop-up and its view go away.
        callbackPtr->Success(CefString());
        closePopup();
        return;
    }
    emit requestReceived(name, callbackPtr);
}

void velk::maximize()
{
    // Restoring later goes back to this geometry, including the resize band.
    savedGeometry_ = geometry();
    edges_->setEnabled(false);
    // The primary screen, as the desktop widget gave it before.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    // The view is placed again here because the band width changed even where the size did not,
    // and then no resize event would move it.
    webView_->setGeometry(pageArea(rect()));
}

void velk::restoreSavedGeometry()
{
    edges_->setEnabled(true);
    setGeometry(savedGeometry_);
    webView_->setGeometry(pageArea(rect()));
}

void velk::onSystemtrayActive(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Unknown:
    case QSystemTrayIcon::DoubleClick:
    case QSystemTrayIcon::Trigger:
        // An unknown activation is treated like a click; a context-menu request leaves the window
        // alone.
        setWindowState(Qt::WindowActive);
        show();
        break;
    default:
        break;
    }
}

void velk::onCurrentPropChanged(int propIndex, int proMode)
{
    if (auto handler = ClientHandler::instance())
        handler->currentPropChanged(propIndex, proMode);
}

void velk::onshowWidget()
{
    show();
}

void velk::askToQuit()
{
    emit quitRequested();
}

void velk::showMouseConf()
{
    // The pop-up is made on first use and again after each close, since closePopup deletes it.
    if (!popup_) {
        popup_ = new PopWidget(this);
        // The pop-up's page is served like the main window's: whichever view is the listener,
        // every request reaches the bridge.
        connect(popup_->webView(), SIGNAL(jsMessage(const QString&, const QueryCallbackPtr)), this,
                SLOT(onJsMessage(const QString&, const QueryCallbackPtr)));
    }
    // The shortcut toggles: a hidden pop-up is shown and takes the page commands, a visible one is
    // closed.
    if (!popup_->isVisible()) {
        ProgramPage::handOverCommands(popup_->webView(), popup_->winId());
        // Over the middle of the main window, where the user looks.
        popup_->move(frameGeometry().center() - popup_->rect().center());
        popup_->show();
        popup_->activateWindow();
        return;
    }
    closePopup();
}

void velk::closePopup()
{
    if (!popup_)
        return;
    // Commands go back first, so nothing new is handed to the view about to be deleted.
    ProgramPage::handOverCommands(webView_, winId());
    // Requests already handed to the pop-up's view are answered before the view goes.
    QCoreApplication::sendPostedEvents(popup_->webView(), MessageEvent::eventType());
    popup_->hide();
    // deleteLater, not delete, since this may run from within a signal of the pop-up's own view.
    popup_->deleteLater();
    popup_ = nullptr;
}

void velk::showDebug()
{
}
