#pragma once
// One check with the update service: a GET of "<service>/api/system/upgrade" with the
// keyboard's id and firmware version and the client version; an answer that offers packages
// opens the update dialog, a manual check answered "up to date" shows its information page.
// Every answer (or error) is logged. The check owns the dialog it opened.
//
// A check the user asked for always ends in a visible answer within answerTimeoutMs: up to
// date, an offer, or why it failed (no connection, no answer in time, an error status, an
// answer that cannot be read) with Retry, which asks again in the same dialog.
#include <QObject>
#include <QString>
#include <QTimer>

class HttpRequestWorker;
class UpdateHost;
class updateDlg;

class UpdateCheck : public QObject
{
    Q_OBJECT
public:
    UpdateCheck(UpdateHost& host, QObject* parent = nullptr);
    ~UpdateCheck() override;

    // The request URL for a service address (scheme, host and port, a trailing "/" allowed).
    static QString requestUrl(const QString& serviceAddress);

    void doCheckUpdate(const QString& serviceAddress, const QString& deviceId,
                       const QString& firmwareVersion, const QString& clientVersion,
                       bool manual);
    // How long a check the user asked for waits for the service before it says so.
    static void setAnswerTimeoutMs(int milliseconds);
    updateDlg* dialog() const { return dialog_; }

signals:
    void closeApp();
    void FindNewVersion();
    void cantFindNewVersion();

public slots:
    void handle_doCheckUpdate(HttpRequestWorker* worker);
    void on_needupdate();
    // Asks the service again with the same request (the dialog's Retry).
    void retryCheck();

private:
    struct Request {
        QString serviceAddress, deviceId, firmwareVersion, clientVersion;
    };
    void send();
    void noAnswer();
    void showFailure(const QString& text);
    // The dialog that shows this answer: the one waiting after a Retry, else a new one. The
    // returned flag is true when the caller must show it.
    bool prepareDialog();
    void showDialog();
    void replaceDialog();
    void centreDialog();

    UpdateHost& host;
    HttpRequestWorker* worker = nullptr;
    updateDlg* dialog_ = nullptr;
    bool manualCheck = false;
    Request request;
    QTimer answerTimer;
};
