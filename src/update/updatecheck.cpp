#include "update/updatecheck.h"

#include "log/cef_log.h"
#include "update/httprequestparams.h"
#include "update/httprequestworker.h"
#include "update/updateanswer.h"
#include "update/updatedlg.h"
#include "update/updatehost.h"

UpdateCheck::UpdateCheck(UpdateHost& host, QObject* parent) : QObject(parent), host(host)
{
}

UpdateCheck::~UpdateCheck()
{
    if (worker)
        worker->deleteLater();
    delete dialog_;
}

QString UpdateCheck::requestUrl(const QString& serviceAddress)
{
    QString address = serviceAddress;
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address + QStringLiteral("/api/system/upgrade");
}

void UpdateCheck::doCheckUpdate(const QString& serviceAddress, const QString& deviceId,
                                const QString& firmwareVersion, const QString& clientVersion,
                                bool manual)
{
    manualCheck = manual;
    HttpRequestParams params(requestUrl(serviceAddress), QStringLiteral("GET"));
    params.addVar(QStringLiteral("deviceid"), deviceId);
    params.addVar(QStringLiteral("fwversion"), firmwareVersion);
    params.addVar(QStringLiteral("noencrypt"), QStringLiteral("1"));
    params.addVar(QStringLiteral("test"), QStringLiteral("1"));
    params.addVar(QStringLiteral("version"), clientVersion);
    worker = new HttpRequestWorker(this);
    connect(worker, &HttpRequestWorker::on_execution_finished, this,
            &UpdateCheck::handle_doCheckUpdate);
    worker->execute(&params);
}

void UpdateCheck::handle_doCheckUpdate(HttpRequestWorker* finished)
{
    if (finished->errorType != QNetworkReply::NoError) {
        CEF_LOG_INFO(QStringLiteral("Error: ") + finished->errorString
                     + QString::fromUtf8(finished->response));
        return;
    }
    const QString text = QString::fromUtf8(finished->response);
    const UpdateAnswer answer = UpdateAnswer::interpret(finished->response, manualCheck);
    if (answer.foundNewVersion)
        emit FindNewVersion();
    switch (answer.action) {
    case UpdateAnswer::Action::OfferUpdate:
        replaceDialog();
        connect(dialog_, &updateDlg::needupdate, this, &UpdateCheck::on_needupdate);
        dialog_->setUpdateInfo(answer.packageInfo, answer.kinds);
        dialog_->exec();
        break;
    case UpdateAnswer::Action::ShowLatest:
        replaceDialog();
        dialog_->showLatestVersionInfo();
        dialog_->exec();
        break;
    case UpdateAnswer::Action::Nothing:
        break;
    }
    CEF_LOG_INFO(text);
}

void UpdateCheck::replaceDialog()
{
    delete dialog_;
    dialog_ = new updateDlg(host);
    centreDialog();
}

void UpdateCheck::centreDialog()
{
    const QRect window = host.mainWindowGeometry();
    if (window.isNull())
        return;
    dialog_->move(window.x() + (window.width() - 1) / 2 - dialog_->width() / 2,
                  window.y() + (window.height() - 1) / 2 - dialog_->height() / 2);
}

void UpdateCheck::on_needupdate()
{
    emit closeApp();
}
