#pragma once
// One check with the update service: a GET of "<service>/api/system/upgrade" with the
// keyboard's id and firmware version and the client version; an answer that offers packages
// opens the update dialog, a manual check answered "up to date" shows its information page.
// Every answer (or error) is logged. The check owns the dialog it opened.
#include <QObject>
#include <QString>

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
    updateDlg* dialog() const { return dialog_; }

signals:
    void closeApp();
    void FindNewVersion();
    void cantFindNewVersion();

public slots:
    void handle_doCheckUpdate(HttpRequestWorker* worker);
    void on_needupdate();

private:
    void replaceDialog();
    void centreDialog();

    UpdateHost& host;
    HttpRequestWorker* worker = nullptr;
    updateDlg* dialog_ = nullptr;
    bool manualCheck = false;
};
