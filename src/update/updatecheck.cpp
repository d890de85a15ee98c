/*
 * Runs update checks with the service. doCheckUpdate stores the request and send issues it through
 * a new HttpRequestWorker. handle_doCheckUpdate turns the reply into a failure page, an offer or
 * the up-to-date page, all shown in the one dialog held in dialog_. For a manual check answerTimer
 * bounds the wait: noAnswer drops the worker and shows a failure with Retry, and retryCheck sends
 * the stored request again. A reply is used only if it comes from the worker of the latest send.
 */
#include "update/updatecheck.h"

#include "log/cef_log.h"
#include "update/httprequestparams.h"
#include "update/httprequestworker.h"
#include "update/updateanswer.h"
#include "update/updatedlg.h"
#include "update/updatehost.h"
#include "update/updatetexts.h"

#include <atomic>

namespace {

// Below the 10 s in which a user who asked must see an answer, with room to show it.
std::atomic<int> answerTimeout{8000};

} // namespace

UpdateCheck::UpdateCheck(UpdateHost& host, QObject* parent) : QObject(parent), host(host)
{
    // Single shot, so noAnswer runs at most once for each send that started the timer.
    answerTimer.setSingleShot(true);
    connect(&answerTimer, &QTimer::timeout, this, &UpdateCheck::noAnswer);
}

void UpdateCheck::setAnswerTimeoutMs(int milliseconds)
{
    // The timeout is shared by every check and read at each send, so a change applies from the
    // next request on.
    answerTimeout = milliseconds;
}

UpdateCheck::~UpdateCheck()
{
    if (worker)
        worker->deleteLater();
    // The dialog is created without a parent, so nothing else deletes it.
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
    // Kept whole so that retryCheck can repeat exactly the same request.
    request = {serviceAddress, deviceId, firmwareVersion, clientVersion};
    send();
}

void UpdateCheck::send()
{
    HttpRequestParams params(requestUrl(request.serviceAddress), QStringLiteral("GET"));
    params.addVar(QStringLiteral("deviceid"), request.deviceId);
    params.addVar(QStringLiteral("fwversion"), request.firmwareVersion);
    params.addVar(QStringLiteral("noencrypt"), QStringLiteral("1"));
    params.addVar(QStringLiteral("test"), QStringLiteral("1"));
    params.addVar(QStringLiteral("version"), request.clientVersion);
    // worker now names the newest request, which is how handle_doCheckUpdate tells a stale reply
    // from the current one.
    worker = new HttpRequestWorker(this);
    connect(worker, &HttpRequestWorker::on_execution_finished, this,
            &UpdateCheck::handle_doCheckUpdate);
    // Only a manual check is timed; an automatic one waits for the worker without limit.
    if (manualCheck)
        answerTimer.start(answerTimeout.load());
    worker->execute(&params);
}

void UpdateCheck::retryCheck()
{
    if (answerTimer.isActive())
        return;  // a request is under way
    send();
}

void UpdateCheck::handle_doCheckUpdate(HttpRequestWorker* finished)
{
    if (finished != worker)
        return;  // a request given up on (no answer in time) that answered after all
    // Stopped before anything else, so noAnswer cannot fire over an answer that did arrive.
    answerTimer.stop();
    const UpdateTexts texts;
    if (finished->errorType != QNetworkReply::NoError) {
        CEF_LOG_INFO(QStringLiteral("Error: ") + finished->errorString
                     + QString::fromUtf8(finished->response));
        // An automatic check's error is only logged.
        if (manualCheck)
            showFailure(finished->httpStatus >= 400
                            ? texts.text(UpdateTexts::CheckStatus).arg(finished->httpStatus)
                            : texts.text(UpdateTexts::CheckNetwork).arg(finished->errorString));
        return;
    }
    const QString text = QString::fromUtf8(finished->response);
    const UpdateAnswer answer = UpdateAnswer::interpret(finished->response, manualCheck);
    // Emitted before the bad-answer test, so an offer that cannot be shown still reports a new
    // version.
    if (answer.foundNewVersion)
        emit FindNewVersion();
    CEF_LOG_INFO(text);
    if (answer.badAnswer) {
        showFailure(texts.text(UpdateTexts::CheckBadAnswer));
        return;
    }
    switch (answer.action) {
    case UpdateAnswer::Action::OfferUpdate: {
        // False when the dialog already on view is waiting after a Retry: its page is replaced in
        // place and not shown again.
        const bool run = prepareDialog();
        dialog_->setUpdateInfo(answer.packageInfo, answer.kinds);
        dialog_->showOffer();
        if (run)
            showDialog();
        break;
    }
    case UpdateAnswer::Action::ShowLatest: {
        const bool run = prepareDialog();
        dialog_->showLatestVersionInfo();
        if (run)
            showDialog();
        break;
    }
    case UpdateAnswer::Action::Nothing:
        break;
    }
}

void UpdateCheck::noAnswer()
{
    CEF_LOG_INFO(QStringLiteral("Error: the update service did not answer within %1 ms")
                     .arg(answerTimeout.load()));
    if (worker) {
        // Disconnected first, so a reply the worker still delivers never reaches
        // handle_doCheckUpdate.
        worker->disconnect(this);
        worker->deleteLater();  // ends the request
        worker = nullptr;
    }
    const UpdateTexts texts;
    // Rounded up to whole seconds: 8000 ms shows 8, 8500 ms shows 9.
    showFailure(texts.text(UpdateTexts::CheckNoAnswer).arg((answerTimeout.load() + 999) / 1000));
}

void UpdateCheck::showFailure(const QString& text)
{
    const bool run = prepareDialog();
    dialog_->showCheckFailure(text);
    if (run)
        showDialog();
}

bool UpdateCheck::prepareDialog()
{
    // Reused only while visible and waiting for a check; any other dialog, with its run, is
    // replaced.
    if (dialog_ && dialog_->isVisible() && dialog_->awaitingCheck())
        return false;
    replaceDialog();
    connect(dialog_, &updateDlg::needupdate, this, &UpdateCheck::on_needupdate);
    connect(dialog_, &updateDlg::retryCheck, this, &UpdateCheck::retryCheck);
    return true;
}

// Modal for the whole program as it always was, but shown without a nested event loop: the
// check returns at once and the dialog's buttons drive what follows.
void UpdateCheck::showDialog()
{
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->show();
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
    // Centre on centre: a window at x 100 and 1001 wide places a 600-wide dialog at x 100 + 500 -
    // 300 = 300.
    dialog_->move(window.x() + (window.width() - 1) / 2 - dialog_->width() / 2,
                  window.y() + (window.height() - 1) / 2 - dialog_->height() / 2);
}

void UpdateCheck::on_needupdate()
{
    // Pressing restart on the offer page ends up here and asks the program to close.
    emit closeApp();
}
