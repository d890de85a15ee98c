#include "platform/programdialog.h"

#include <QFileDialog>

namespace platform {

QString getOpenProgramFileName(QWidget* parent, const QString& caption, const QString& folder)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, QStringLiteral("(*.exe)"));
}

} // namespace platform
