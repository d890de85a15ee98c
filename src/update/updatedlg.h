#pragma once
// The frameless, modal update dialog. Page 0 offers the update (later the restart), page 1
// shows the run's progress and outcome, page 2 tells that the client is up to date. The
// update itself (downloads, installation, flashing, version record) is the UpdateRun's; the
// dialog shows its states in the client's language (and follows a change of it at once): every failure with its reason and the
// buttons Retry and Close, "Update Complete" only when every offered kind is installed. While
// the keyboard's firmware is written the dialog is shown and cannot be closed.
#include "update/updatetexts.h"

#include <QDialog>
#include <QJsonObject>
#include <QStringList>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class UpdateHost;
class UpdateRun;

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
    // The offer page (after a failed check answered on Retry).
    void showOffer();
    // The information page with why a check the user asked for failed, Retry and Close.
    void showCheckFailure(const QString& text);
    // True while the dialog shows a failed check or the check its Retry started.
    bool awaitingCheck() const { return checkPending; }
    UpdateRun& run() const { return *updateRun; }

signals:
    void needupdate();
    // Retry on a failed check: the check asks the service again and answers in this dialog.
    void retryCheck();

public slots:
    void on_btn_closeSetuper_clicked();
    void on_pb_ok_clicked();
    void on_uninstallButton_clicekd();
    void on_finishPart(qint64 part, qint64 total);
    void updateNow();
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildWidgets();
    QFrame* buildFirstPage();
    QFrame* buildThirdPage();
    QFrame* buildInfoPage();
    void showRunState();
    void offerRestart();
    void showFlashing();
    void on_checkRetryButton_clicked();
    void showFlashProgress(int written, int total, int secondsLeft);
    void retranslate();
    void fitOfferText();

    UpdateRun* updateRun;
    UpdateTexts texts;
    QJsonObject packageInfo;
    QStringList kinds;
    bool restartOffered = false;
    bool checkPending = false;
    int flashTotal = 0;  // blocks of the firmware being written; 0 before the first report
    int flashWritten = 0;
    int flashSecondsLeft = -1;

    QPushButton* btn_closeSetuper = nullptr;
    QStackedWidget* stack = nullptr;
    QLabel* lb_text = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* uninstallButton = nullptr;
    QLabel* lb_install = nullptr;
    QProgressBar* pb_install = nullptr;
    QPushButton* retryButton = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* pb_ok = nullptr;
    QLabel* lb_info = nullptr;
    QPushButton* checkRetryButton = nullptr;
};
