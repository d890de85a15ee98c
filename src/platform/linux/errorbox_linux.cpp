#include "platform/errorbox.h"

#include <QMessageBox>

namespace platform {

bool askRetryCancel(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Retry | QMessageBox::Cancel);
    box.setObjectName(QStringLiteral("retryCancelBox"));
    return box.exec() == QMessageBox::Retry;
}

} // namespace platform
