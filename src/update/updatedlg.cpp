#include "update/updatedlg.h"

#include "device/firmwareflasher.h"
#include "log/cef_log.h"
#include "platform/filecopy.h"
#include "update/httpdownload.h"
#include "update/pagepackageinstaller.h"
#include "update/psupdatedownloader.h"
#include "update/updatehost.h"
#include "update/updaterhandoff.h"
#include "update/updatestaging.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>
#include <QWindow>

#include <pugixml.hpp>

#include <sstream>

namespace {

constexpr int threadStopWaitMs = 10000;

template <typename Widget>
Widget* placed(Widget* widget, const char* name, int x, int y)
{
    widget->setObjectName(QLatin1String(name));
    widget->move(x, y);
    return widget;
}

QFrame* emptyPage(const char* name, QWidget* parent)
{
    auto* page = new QFrame(parent);
    page->setObjectName(QLatin1String(name));
    page->setFixedSize(580, 310);
    page->setContentsMargins(0, 0, 0, 0);
    return page;
}

} // namespace

updateDlg::updateDlg(UpdateHost& host, QWidget* parent) : QDialog(parent), host(host)
{
    buildWidgets();
    HttpDownload::prepare();  // while the offer is read, not when Update is pressed
}

updateDlg::~updateDlg()
{
    stopDownload(client);
    stopDownload(page);
    stopDownload(firmware);
}

void updateDlg::buildWidgets()
{
    setObjectName(QStringLiteral("updateDlg"));
    setFixedSize(600, 380);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setContentsMargins(borderWidth, borderWidth, borderWidth, borderWidth);
    setWindowIcon(QIcon(QStringLiteral(":/varodin/icon.png")));
    setWindowTitle(QStringLiteral("updateDlg"));

    btn_closeSetuper = placed(new QPushButton(this), "btn_closeSetuper", 562, 20);
    btn_closeSetuper->setFixedSize(18, 18);
    stack = placed(new QStackedWidget(this), "stack", 10, 60);
    stack->setFixedSize(580, 310);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(buildFirstPage());
    stack->addWidget(buildThirdPage());
    stack->addWidget(buildInfoPage());
    stack->setCurrentIndex(0);

    connect(btn_closeSetuper, &QPushButton::clicked, this, &updateDlg::on_btn_closeSetuper_clicked);
    connect(cancelButton, &QPushButton::clicked, this, &updateDlg::on_btn_closeSetuper_clicked);
    connect(pb_ok, &QPushButton::clicked, this, &updateDlg::on_pb_ok_clicked);
    connect(uninstallButton, &QPushButton::clicked, this, &updateDlg::on_uninstallButton_clicekd);
}

QFrame* updateDlg::buildFirstPage()
{
    QFrame* pageFirst = emptyPage("pageFirst", stack);
    lb_text = placed(new QLabel(QStringLiteral("Found the new version,update now?"), pageFirst),
                     "lb_text", 110, 70);
    cancelButton = placed(new QPushButton(QStringLiteral("cancel"), pageFirst), "cancelButton",
                          180, 190);
    uninstallButton = placed(new QPushButton(QStringLiteral("Update"), pageFirst),
                             "uninstallButton", 300, 190);
    return pageFirst;
}

QFrame* updateDlg::buildThirdPage()
{
    QFrame* pageThird = emptyPage("pageThird", stack);
    placed(new QLabel(pageThird), "lb_logo", 156, 50);
    lb_install = placed(new QLabel(QStringLiteral("Downloading package resources。。。"), pageThird),
                        "lb_install", 10, 195);
    lb_install->setFixedWidth(580);
    lb_install->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    pb_install = placed(new QProgressBar(pageThird), "pb_install", 47, 240);
    pb_install->setRange(0, 100);
    pb_install->setValue(0);
    return pageThird;
}

QFrame* updateDlg::buildInfoPage()
{
    QFrame* pageInfo = emptyPage("pageInfo", stack);
    placed(new QLabel(QStringLiteral("The current version is the latest version"), pageInfo),
           "lb_info", 110, 70);
    pb_ok = placed(new QPushButton(QStringLiteral("confirm"), pageInfo), "pb_ok", 240, 190);
    return pageInfo;
}

void updateDlg::setUpdateInfo(const QJsonObject& info, const QStringList& offeredKinds)
{
    packageInfo = info;
    kinds = offeredKinds;
}

void updateDlg::showLatestVersionInfo()
{
    stack->setCurrentIndex(2);
}

void updateDlg::on_btn_closeSetuper_clicked()
{
    reject();
}

void updateDlg::on_pb_ok_clicked()
{
    reject();
}

void updateDlg::on_uninstallButton_clicekd()
{
    stack->setCurrentIndex(1);
    pb_install->setTextVisible(true);
    const QString firmwareUrl = packageInfo.value(QLatin1String("firmwarePackage")).toString();
    const QString clientUrl = packageInfo.value(QLatin1String("clientPackage")).toString();
    const QString pageUrl = packageInfo.value(QLatin1String("devicePackage")).toString();
    if (kinds.contains(QLatin1String("client")) && !clientUrl.isEmpty())
        startPackageDownload(client, QStringLiteral("client"), clientUrl,
                             &updateDlg::on_clientPackageDownLoadFinished);
    if (kinds.contains(QLatin1String("html")) && !pageUrl.isEmpty())
        startPackageDownload(page, QStringLiteral("html"), pageUrl,
                             &updateDlg::on_htmlPackageDownLoadFinished);
    if (kinds.contains(QLatin1String("firmware")) && !firmwareUrl.isEmpty())
        startPackageDownload(firmware, QStringLiteral("firmware"), firmwareUrl,
                             &updateDlg::on_firmPackageDownLoadFinished);
}

void updateDlg::startPackageDownload(Download& download, const QString& kind, const QString& url,
                                     void (updateDlg::*finished)(QString))
{
    stopDownload(download);  // a second press replaces a download of the same kind
    download.thread = new QThread;
    connect(download.thread, &QThread::finished, download.thread, &QObject::deleteLater);
    download.downloader = new PsUpdateDownloader(download.thread, url, kind, host.packageKey());
    connect(download.downloader, &PsUpdateDownloader::finishPart, this, &updateDlg::on_finishPart);
    connect(download.downloader, &PsUpdateDownloader::unpressFinished, this, finished);
    connect(download.downloader, &PsUpdateDownloader::downLoadFailed, this,
            &updateDlg::on_downLoadFaild);
    download.thread->start(QThread::InheritPriority);
}

// The downloader goes in its own thread as the thread ends; the thread is waited for, so no
// download outlives the dialog.
void updateDlg::stopDownload(Download& download)
{
    if (!download.thread)
        return;
    download.downloader->deleteLater();
    download.thread->quit();
    if (download.thread->wait(threadStopWaitMs))
        delete download.thread;
    download = Download();
}

void updateDlg::on_finishPart(qint64 part, qint64 total)
{
    if (total > 0)
        pb_install->setValue(int(part * 100 / total));
}

void updateDlg::on_downLoadFaild()
{
    lb_install->setText(QStringLiteral("Download failed, please check the network"));
}

void updateDlg::updateNow()
{
    emit needupdate();
}

void updateDlg::on_clientPackageDownLoadFinished(QString version)
{
    if (!UpdaterHandoff::prepareUpdater())
        return;
    lb_text->setText(QStringLiteral("The download is complete,Restart now?"));
    uninstallButton->setText(QStringLiteral("Restart Now"));
    disconnect(uninstallButton, &QPushButton::clicked, this,
               &updateDlg::on_uninstallButton_clicekd);
    connect(uninstallButton, &QPushButton::clicked, this, &updateDlg::updateNow);
    stack->setCurrentIndex(0);
    UpdaterHandoff::setUpdateReady();
    storeClientVersion(host, version);
    CEF_LOG_INFO(QStringLiteral("Update Info: client %1 staged, restart offered").arg(version));
}

bool updateDlg::storeClientVersion(UpdateHost& host, const QString& version)
{
    pugi::xml_document document;
    const QByteArray text = host.confText().toUtf8();
    if (!document.load_buffer(text.constData(), size_t(text.size()))
        || host.confValue(QStringLiteral("version")).isEmpty())
        return false;
    pugi::xml_attribute attribute = document.child("root").child("client").attribute("version");
    if (!attribute)
        return false;
    attribute.set_value(version.toUtf8().constData());
    std::ostringstream serialized;
    document.save(serialized);
    host.setConfText(QString::fromStdString(serialized.str()));
    host.writeConfText();
    return true;
}

void updateDlg::on_htmlPackageDownLoadFinished(QString)
{
    lb_install->setText(QStringLiteral("Update Complete"));
    PagePackageInstaller(PagePackageInstaller::defaultFolders()).install();
    host.pagePackageInstalled();
    accept();
}

void updateDlg::on_firmPackageDownLoadFinished(QString)
{
    lb_install->setText(FirmwareFlasher::flashingText());
    flashFirmware();
}

QString updateDlg::firmwareImagePath()
{
    return kindFolder(QStringLiteral("firmware")) + QStringLiteral("ready/update.bin");
}

QString updateDlg::lastFirmwareImagePath()
{
    return kindFolder(QStringLiteral("firmware")) + QStringLiteral("last/update.bin");
}

// The sequence keeps the event loop turning while it waits; the dialog may go meanwhile, so
// nothing here touches it after the sequence other than through the guarded pointer.
void updateDlg::flashFirmware()
{
    const LibdcEntryPoints* entries = host.deviceEntryPoints();
    if (!entries)
        return;
    QPointer<QLabel> label(lb_install);
    FirmwareFlasher flasher(*entries, [label](const QString& text) {
        if (label)
            label->setText(text);
    });
    if (flasher.flashFirmware(host.firstHardwareId(), firmwareImagePath())
        != FirmwareFlasher::Outcome::Verified)
        return;
    const QString last = lastFirmwareImagePath();
    if (!QDir().mkpath(QFileInfo(last).absolutePath())
        || platform::copyFileReplacing(firmwareImagePath(), last) != platform::CopyResult::Copied)
        CEF_LOG_INFO(QStringLiteral("Update Error: cannot keep the firmware image in '%1'").arg(last));
}

void updateDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), QPixmap(QStringLiteral(":/image/background")));
}

// A press on a free area (the dialog itself or the current page) drags the dialog.
void updateDlg::mousePressEvent(QMouseEvent* event)
{
    QWidget* under = childAt(event->pos());
    if (event->button() == Qt::LeftButton && (!under || under == stack->currentWidget())
        && windowHandle() && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}
