#include "platform/programdialog.h"

#include <QFileDialog>

namespace platform {

void offerPrograms(QFileDialog& dialog)
{
    dialog.setNameFilter(QStringLiteral("(*.exe)"));
}

} // namespace platform
