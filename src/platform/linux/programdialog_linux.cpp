#include "platform/programdialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace platform {
namespace {

// Folders, and the files the user may run. The dialog's own permission filter cannot say this:
// asking it for executable entries hides every readable one, which left the list empty.
class ProgramFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files)
            return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || (info.isFile() && info.isExecutable());
    }
};

} // namespace

void offerPrograms(QFileDialog& dialog)
{
    // Programs carry no name suffix here.
    dialog.setNameFilter(QStringLiteral("Programs (*)"));
    dialog.setProxyModel(new ProgramFilter(&dialog));
}

} // namespace platform
