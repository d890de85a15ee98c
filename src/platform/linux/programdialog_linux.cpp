#include "platform/programdialog.h"

#include <QDir>
#include <QFileDialog>

namespace platform {

void offerPrograms(QFileDialog& dialog)
{
    // Programs carry no name suffix here: the dialog lists the files with execute permission,
    // and every folder to get there.
    dialog.setNameFilter(QStringLiteral("Programs (*)"));
    dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
}

} // namespace platform
