// Lists what the program dialog shows in one folder, as the user running it sees it: one line
// per entry, "folder <name>" or "program <name>", sorted, then "done". Run by the program dialog
// test as another user, since what a folder shows depends on who looks.
#include "platform/programdialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QFileDialog dialog(nullptr, QStringLiteral("programs"), folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    platform::offerPrograms(dialog);
    auto* files = dialog.findChild<QFileSystemModel*>();
    auto* shown = dialog.proxyModel();
    if (!files || !shown)
        return 3;
    const auto print = [&] {
        QStringList lines;
        const QModelIndex parent = shown->mapFromSource(files->index(folder));
        for (int row = 0; row < shown->rowCount(parent); ++row) {
            const QFileInfo info = files->fileInfo(shown->mapToSource(shown->index(row, 0, parent)));
            lines << (info.isDir() ? QStringLiteral("folder ") : QStringLiteral("program ")) + info.fileName();
        }
        lines.sort();
        for (const QString& line : lines)
            std::printf("%s\n", qPrintable(line));
        std::printf("done\n");
        std::fflush(stdout);
        app.quit();
    };
    // The model reads the folder on a thread of its own; an unreadable folder is never reported
    // loaded, so a pause ends the wait.
    QObject::connect(files, &QFileSystemModel::directoryLoaded, &app, [&](const QString& loaded) {
        if (QFileInfo(loaded) == QFileInfo(folder))
            QTimer::singleShot(200, &app, print);
    });
    QTimer::singleShot(5000, &app, print);
    return app.exec();
}
