#pragma once
// The frameless, modal update dialog. Page 0 offers the update (later the restart), page 1
// shows the downloads' progress, the installation and the flashing, page 2 tells that the
// client is up to date. Each offered kind downloads in a thread of its own; the page package
// is installed into "view/" at once, the firmware is written into the keyboard, and the
// client is staged for the updater, which starts when the program ends.
#include <QDialog>
#include <QJsonObject>
#include <QStringList>

class PsUpdateDownloader;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QThread;
class UpdateHost;

class updateDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int borderWidth = 10;

    explicit updateDlg(UpdateHost& host, QWidget* parent = nullptr);
    ~updateDlg() override;

    void setUpdateInfo(const QJsonObject& packageInfo, const QStringList& kinds);
    QStringList offeredKinds() const { return kinds; }
    // Switches to the information page ("The current version is the latest version").
    void showLatestVersionInfo();

    // Puts the new client version into the configuration file's client element.
    static bool storeClientVersion(UpdateHost& host, const QString& version);
    // appDir + "tupdates/firmware/ready/update.bin" and, after a verified flash, its copy in
    // "tupdates/firmware/last/update.bin".
    static QString firmwareImagePath();
    static QString lastFirmwareImagePath();

signals:
    void needupdate();

public slots:
    void on_btn_closeSetuper_clicked();
    void on_pb_ok_clicked();
    void on_uninstallButton_clicekd();
    void on_finishPart(qint64 part, qint64 total);
    void on_downLoadFaild();
    void updateNow();
    void on_clientPackageDownLoadFinished(QString version);
    void on_htmlPackageDownLoadFinished(QString version);
    void on_firmPackageDownLoadFinished(QString version);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Download {
        QThread* thread = nullptr;
        PsUpdateDownloader* downloader = nullptr;
    };
    void buildWidgets();
    QFrame* buildFirstPage();
    QFrame* buildThirdPage();
    QFrame* buildInfoPage();
    void startPackageDownload(Download& download, const QString& kind, const QString& url,
                              void (updateDlg::*finished)(QString));
    static void stopDownload(Download& download);
    void flashFirmware();

    UpdateHost& host;
    QJsonObject packageInfo;
    QStringList kinds;
    Download client;
    Download page;
    Download firmware;

    QPushButton* btn_closeSetuper = nullptr;
    QStackedWidget* stack = nullptr;
    QLabel* lb_text = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* uninstallButton = nullptr;
    QLabel* lb_install = nullptr;
    QProgressBar* pb_install = nullptr;
    QPushButton* pb_ok = nullptr;
};
