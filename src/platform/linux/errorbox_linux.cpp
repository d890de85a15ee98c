#include "platform/errorbox.h"

#include <QMessageBox>

namespace platform {

namespace {

QMessageBox* retryCancelBox(const QString& title, const QString& text)
{
    auto* box = new QMessageBox(QMessageBox::Critical, title, text,
                                QMessageBox::Retry | QMessageBox::Cancel);
    box->setObjectName(QStringLiteral("retryCancelBox"));
    return box;
}

} // namespace

bool askRetryCancel(const QString& title, const QString& text)
{
    QMessageBox* box = retryCancelBox(title, text);
    const bool retry = box->exec() == QMessageBox::Retry;
    delete box;
    return retry;
}

void askRetryCancelLater(const QString& title, const QString& text,
                         std::function<void(bool retry)> answer)
{
    QMessageBox* box = retryCancelBox(title, text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [answer = std::move(answer)](int result) {
        if (answer)
            answer(result == QMessageBox::Retry);
    });
    box->open();
}

} // namespace platform
