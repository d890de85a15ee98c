/*
 * Starts update checks one at a time and refuses a new one while a firmware flash or a page
 * package installation runs, both read from static state of their classes. A refused check raises
 * the current check's dialog. An accepted one replaces the previous UpdateCheck and forwards its
 * closeApp signal to the service's own.
 */
#include "update/updateservice.h"

#include "device/firmwareflasher.h"
#include "log/cef_log.h"
#include "update/packagesignature.h"
#include "update/pagepackageinstaller.h"
#include "update/updatecheck.h"
#include "update/updatedlg.h"
#include "update/updatehost.h"

UpdateService::UpdateService(UpdateHost& host, QObject* parent) : QObject(parent), host(host)
{
}

UpdateService::~UpdateService()
{
    delete check_;
}

bool UpdateService::busy()
{
    return FirmwareFlasher::isFlashing() || PagePackageInstaller::isInstalling();
}

bool UpdateService::check(const QString& serviceAddress, const QString& deviceId,
                          const QString& firmwareVersion, const QString& clientVersion,
                          bool manual)
{
    if (FirmwareFlasher::isFlashing()) {
        CEF_LOG_INFO("Update Info: no check while the keyboard's firmware is written");
        showRunningDialog();
        return false;
    }
    if (PagePackageInstaller::isInstalling()) {
        CEF_LOG_INFO("Update Info: no check while a page package is installed");
        showRunningDialog();
        return false;
    }
    // A program without an update key (packed with --no-updates) could verify nothing.
    if (!PackageSignature(host.packageKey()).hasKey()) {
        CEF_LOG_INFO("Update Info: no update key, updates are off");
        return false;
    }
    // The old check is deleted before the new one is made, so at most one exists and currentCheck
    // never points to a deleted one.
    delete check_;
    check_ = new UpdateCheck(host, this);
    connect(check_, &UpdateCheck::closeApp, this, &UpdateService::closeApp);
    check_->doCheckUpdate(serviceAddress, deviceId, firmwareVersion, clientVersion, manual);
    return true;
}

void UpdateService::showRunningDialog()
{
    // With no check yet, or with a hidden dialog, the windows are left as they are.
    updateDlg* dialog = check_ ? check_->dialog() : nullptr;
    if (!dialog || !dialog->isVisible())
        return;
    dialog->raise();
    dialog->activateWindow();
}
