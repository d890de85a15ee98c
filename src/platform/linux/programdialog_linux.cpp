#include "platform/programdialog.h"

#include <QDir>
#include <QFileDialog>

namespace platform {

QString getOpenProgramFileName(QWidget* parent, const QString& caption, const QString& folder)
{
    // Programs carry no name suffix here: the dialog lists the files with execute permission,
    // and every folder to get there.
    QFileDialog dialog(parent, caption, folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("Programs (*)"));
    dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace platform
