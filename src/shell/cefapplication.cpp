/*
 * Runs the application object. At construction it loads the client configuration and enumerates
 * the keyboards; startShell then installs the crash handler and the termination watch and starts
 * the single-instance check. Only when this copy becomes the running instance does
 * createMainWindow build the window and the external lighting and run the first update check.
 * Every exit path in this file goes through on_closeApp, which refuses to exit while firmware is
 * being written, lets the window write documents out, and ends in requestQuit. appInstance ties
 * the static accessors to the live object.
 */
#include "cefapplication.h"

#include "browser/clienthandler.h"
#include "browser/velkwebview.h"
#include "log/cef_log.h"
#include "crash/crashhandler.h"
#include "device/devices_handler.h"
#include "device/firmwareflasher.h"
#include "platform/executablename.h"
#include "platform/instancewindow.h"
#include "platform/terminationrequest.h"
#include "shell/applicationupdatehost.h"
#include "shell/documentnotices.h"
#include "shell/commandlineservice.h"
#include "shell/externallighting.h"
#include "shell/singleinstance.h"
#include "shell/velk.h"
#include "tray/systemtray.h"
#include "update/firmwarerecovery.h"
#include "update/packagesignature.h"
#include "update/updatecheck.h"
#include "update/updatetexts.h"

#include <QFile>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstring>

// Set in startShell and cleared by the destructor only while it still points at that object.
// devicesHandler returns null before startShell and after destruction.
cefApplication* appInstance = nullptr;

// The maker's update service; conf.xml's "updateUrl" replaces it.
const char* const cefApplication::defaultUpdateUrl = "https://update.zqa300.com";

namespace {
// A latch, so the quit is queued once however many paths ask for it.
bool quitRequested = false;
QString applicationDirectoryPrefix;
} // namespace

void requestQuit()
{
    if (quitRequested)
        return;
    quitRequested = true;
    // Queued: a quit asked for before the event loop runs (a second copy decides during
    // start-up) would otherwise be dropped, and the process would wait forever.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool quitWasRequested()
{
    return quitRequested;
}

cefApplication::cefApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The configuration must be loaded first, because the language is read from it.
    loadClientConf();
    nativeLanguage_.select(confValue(QStringLiteral("language")));
    devices_ = new devices_handler(this);
    connect(devices_, &devices_handler::refreshRequested, this, &cefApplication::refreshDevices);
    // Device events reach the browser side only while a ClientHandler exists; events that come
    // earlier are dropped.
    connect(devices_, &devices_handler::devicesChanged, this, [](int value) {
        if (auto handler = ClientHandler::instance())
            handler->devicesChanged(value);
    });
    connect(devices_, &devices_handler::deviceData, this, [](const QString& text) {
        if (auto handler = ClientHandler::instance())
            handler->onDeviceData(text);
    });
    // The table is filled before any window exists, so the first update check already sees the
    // keyboard.
    refreshDevices();
    startHidden_ = hasAutostartArgument(argc, argv);
    togglePopup_ = hasTogglePopupArgument(argc, argv);
}

cefApplication::~cefApplication()
{
    // The order matters. The update check is deleted before its host, which it holds by reference,
    // and the external lighting before devices_, which it uses.
    delete singleInstance_;
    singleInstance_ = nullptr;
    delete updateCheck_;
    updateCheck_ = nullptr;
    delete updateHost_;
    updateHost_ = nullptr;
    delete mainWindow_;
    mainWindow_ = nullptr;
    delete externalLighting_; // reads and writes the keyboards through devices_
    externalLighting_ = nullptr;
    delete devices_;
    devices_ = nullptr;
    if (appInstance == this)
        appInstance = nullptr;
}

// Looks for an exact match over every argument, argv[0] included, and skips null entries. For
// example, "-autostart" gives true but "-autostart=1" gives false.
bool cefApplication::hasAutostartArgument(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (argv[i] && std::strcmp(argv[i], "-autostart") == 0)
            return true;
    }
    return false;
}

bool cefApplication::hasTogglePopupArgument(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (argv[i] && std::strcmp(argv[i], "--toggle-popup") == 0)
            return true;
    }
    return false;
}

void cefApplication::loadClientConf()
{
    configuration_.load();
}

bool cefApplication::setConfValue(const QString& name, const QString& value)
{
    // A refused value leaves the native language and the lighting untouched.
    if (!configuration_.setValue(name, value))
        return false;
    // The native texts follow at once, as the page's do.
    if (name == QLatin1String("language"))
        nativeLanguage_.select(value);
    // Any setting whose name starts with "openrgb" re-applies the full settings to the lighting,
    // which exists only once the main window is made.
    if (externalLighting_ && name.startsWith(QLatin1String("openrgb")))
        externalLighting_->applySettings(configuration_.values());
    return true;
}

bool cefApplication::writeConfText()
{
    const platform::FileOutcome outcome = configuration_.writeText();
    if (!outcome.ok())
        CEF_LOG_INFO(QStringLiteral("cannot write %1").arg(configuration_.filePath()));
    // The notice goes out whether or not the write succeeded.
    DocumentNotices::fileWritten(configuration_.filePath(), outcome);
    return outcome.ok();
}

void cefApplication::refreshDevices()
{
    // The table is rebuilt from scratch and keyed by device id, so when an id appears twice in the
    // list, the later entry wins.
    deviceTable_.clear();
    const QByteArray deviceList = devices_->enumerateDevices();
    for (const DeviceEntry& entry : DeviceEntry::fromDeviceList(deviceList))
        deviceTable_.insert(entry.DeviceID, entry);
    CEF_LOG_INFO(QStringLiteral("device table: [%1]")
                     .arg(QStringList(deviceTable_.keys()).join(QStringLiteral(", "))));
}

devices_handler* cefApplication::devicesHandler()
{
    return appInstance ? appInstance->devices_ : nullptr;
}

QString cefApplication::appDirPrefix()
{
    return applicationDirectoryPrefix;
}

void cefApplication::startShell()
{
    // Set here, not at construction, so appDirPrefix returns an empty string before startShell.
    applicationDirectoryPrefix = QCoreApplication::applicationDirPath() + QLatin1Char('/');

    QFile styleSheet(QStringLiteral(":/qss/velk"));
    if (styleSheet.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(styleSheet.readAll()));

    // Dumps record the installed client version.
    if (!confValue(QStringLiteral("version")).isEmpty())
        setApplicationVersion(confValue(QStringLiteral("version")));
    crash::installHandler(QCoreApplication::applicationDirPath(),
                          platform::executableFileName(QStringLiteral("CrashReporter")));
    // From here on devicesHandler answers, and the termination watch registered next may call
    // on_closeApp.
    appInstance = this;
    // A logout or `kill` ends the program like its own Exit: documents written, updater started.
    platform::watchTerminationRequests(this, [this] { on_closeApp(); });

    singleInstance_ = new SingleInstance(this);
    if (togglePopup_)
        singleInstance_->setRequest("togglePopup");
    connect(singleInstance_, &SingleInstance::becameRunningInstance, this,
            &cefApplication::createMainWindow);
    connect(singleInstance_, &SingleInstance::showRequested, this,
            &cefApplication::showMainWindowOnRequest);
    connect(singleInstance_, &SingleInstance::quitRequested, this, [] { requestQuit(); });
    connect(singleInstance_, &SingleInstance::togglePopupRequested, this, [this] {
        if (mainWindow_)
            mainWindow_->showMouseConf();
    });
    commandLineService_ = new CommandLineService(
        [](const QString& json) {
            if (auto handler = ClientHandler::instance())
                handler->externalChange(json);
        },
        this);
    connect(singleInstance_, &SingleInstance::commandLineRequested, commandLineService_,
            &CommandLineService::request);
    connect(singleInstance_, &SingleInstance::runningInstanceFound, this, [this](quint64 processId) {
        // The pop-up toggles itself; the main window stays where it is.
        if (togglePopup_)
            return;
        // Raises a window titled "velk" alone or followed by a number in parentheses, such as
        // "velk (2)".
        platform::activateWindowOfProcess(
            processId, QRegularExpression(QStringLiteral("^velk(\\s*\\(\\d+\\))?$")));
    });
    // Every connection exists before start, so none of the signals it emits can go unheard.
    singleInstance_->start();
}

void cefApplication::showMainWindowOnRequest()
{
    if (!mainWindow_)
        return;
    // Clears only the minimised flag, so a maximised window comes back maximised.
    mainWindow_->setWindowState(mainWindow_->windowState() & ~Qt::WindowMinimized);
    mainWindow_->activateWindow();
    mainWindow_->show();
}

void cefApplication::createMainWindow()
{
    // The client handler is given the window's native handle.
    mainWindow_ = new velk();
    if (auto handler = ClientHandler::instance())
        handler->SetMainHwnd(mainWindow_->winId());
    mainWindow_->setupTray();
    startExternalLighting();
    // An -autostart launch builds the window but leaves it hidden.
    if (!startHidden_)
        mainWindow_->show();
    // false marks the check as automatic, so a check that finds nothing stays silent.
    checkUpdate(false);
    CEF_LOG_INFO(QStringLiteral("mainwindow show!"));
    // After start-up has finished: the recovery waits for the keyboard in the event loop.
    QTimer::singleShot(0, this, &cefApplication::recoverInterruptedFirmwareUpdate);
}

// Only the running copy serves other programs; the server itself starts only when the
// settings ask for it.
void cefApplication::startExternalLighting()
{
    // The table comes through a callback, so the lighting always sees the latest refreshDevices
    // result rather than the table as it is now.
    externalLighting_ = new ExternalLighting(
        *devices_, [this] { return deviceTable_; },
        [](const QString& json) {
            if (auto handler = ClientHandler::instance())
                handler->externalChange(json);
        },
        this);
    connect(devices_, &devices_handler::devicesChanged, externalLighting_,
            &ExternalLighting::devicesChanged);
    externalLighting_->applySettings(confValues());
    // The server state is told to the page each time the page finishes loading; without a web view
    // nothing is connected.
    if (mainWindow_ && mainWindow_->webView())
        connect(mainWindow_->webView(), &VelkWebView::loadFinished, externalLighting_,
                &ExternalLighting::tellServerState);
}

QString cefApplication::updateServiceUrl() const
{
    const QString configured = confValue(QStringLiteral("updateUrl"));
    // A missing or empty updateUrl falls back to the default service.
    return configured.isEmpty() ? QString::fromLatin1(defaultUpdateUrl) : configured;
}

void cefApplication::checkUpdate(bool manual)
{
    // A new check would take the running flash's dialog with it.
    if (FirmwareFlasher::isFlashing()) {
        CEF_LOG_INFO("Update Info: no check while the keyboard's firmware is written");
        return;
    }
    // A program without an update key (packed with --no-updates) could verify nothing: it
    // never asks.
    if (!PackageSignature(PackageSignature::readKeyFile()).hasKey()) {
        CEF_LOG_INFO("Update Info: no update key, updates are off");
        return;
    }
    // Without a keyboard, an empty device id and an empty version are sent.
    const DeviceEntry first = deviceTable_.isEmpty() ? DeviceEntry() : deviceTable_.first();
    // Each check replaces the previous check object, while the host is made once and then reused.
    delete updateCheck_;
    if (!updateHost_)
        updateHost_ = new ApplicationUpdateHost(*this);
    updateCheck_ = new UpdateCheck(*updateHost_, this);
    connect(updateCheck_, &UpdateCheck::closeApp, this, &cefApplication::on_closeApp);
    updateCheck_->doCheckUpdate(updateServiceUrl(), first.DeviceID, first.Version,
                                confValue(QStringLiteral("version")), manual);
}

// A message beside the tray icon; it stays about ten seconds. Without a tray host nothing
// is shown.
void cefApplication::showTrayMessage(const QString& title, const QString& text)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (mainWindow_ && mainWindow_->tray()) {
        mainWindow_->tray()->showMessage(title, text, QSystemTrayIcon::Information, 10000);
        return;
    }
    // Without the main window's tray icon, a temporary icon carries the message and is deleted
    // after the same ten seconds.
    auto* icon = new QSystemTrayIcon(QIcon(QStringLiteral(":/systemtray/tray_icon")), this);
    icon->show();
    icon->showMessage(title, text, QSystemTrayIcon::Information, 10000);
    QTimer::singleShot(10000, icon, &QObject::deleteLater);
}

void cefApplication::recoverInterruptedFirmwareUpdate()
{
    // Recovery needs devices_, and is told whether any keyboard was found.
    if (!devices_ || !FirmwareRecovery::isNeeded(devices_->entryPoints(), !deviceTable_.isEmpty()))
        return;
    FirmwareRecovery::recover(devices_->entryPoints(), PackageSignature::readKeyFile(),
                              [this](const QString& title, const QString& text) {
                                  showTrayMessage(title, text);
                              },
                              {});
    // The table is refreshed so that it shows the keyboard's state after the recovery.
    refreshDevices();
}

bool cefApplication::refuseExitWhileFlashing()
{
    if (!FirmwareFlasher::isFlashing())
        return false;
    const QString text = UpdateTexts().text(UpdateTexts::ExitRefused);
    CEF_LOG_INFO(QStringLiteral("Application Info: exit refused while flashing"));
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("ZQA300"), text);
    box->setObjectName(QStringLiteral("exitRefusedBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();  // not modal: the flash goes on meanwhile
    return true;
}

void cefApplication::on_closeApp()
{
    // closing_ stops a second exit while the notice timer runs. During a flash the request is
    // dropped, not put off until later.
    if (closing_ || refuseExitWhileFlashing())
        return;
    // When writeOutAtExit returns false, the quit waits kUnsavedNoticeMs so that the unsaved
    // notice can be seen.
    if (mainWindow_ && !mainWindow_->writeOutAtExit()) {
        // Shown before the program (and its tray icon) goes.
        closing_ = true;
        showTrayMessage(QStringLiteral("ZQA300"), mainWindow_->unsavedNotice());
        QTimer::singleShot(kUnsavedNoticeMs, this, [] { requestQuit(); });
        return;
    }
    requestQuit();
}
