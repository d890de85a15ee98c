#pragma once
// Copies the staged client files over the application directory. Every file is first copied
// beside its target under a temporary name; only when all copies exist are the targets
// replaced by renames, each old file kept aside until the last rename has worked. Any failure
// puts every replaced file back, so the installed program stays as it was. A replaced file
// keeps its permission bits (an executable stays executable).
#include <QString>
#include <QStringList>

class ClientInstaller
{
public:
    ClientInstaller(const QString& stagedFolder, const QString& applicationDirectory);

    // True when every staged file has replaced its target.
    bool install();
    QString error() const { return failure; }
    int installedCount() const { return int(files.size()); }

private:
    struct File {
        QString staged;
        QString target;
        QString incoming;  // the new content beside the target
        QString previous;  // the old target, kept aside while the renames run
        bool hadTarget = false;
        bool replaced = false;
    };
    bool collect();
    bool copyAll();
    bool replaceAll();
    void rollBack();
    void removeLeftovers();
    bool fail(const QString& reason);

    QString stagedFolder;
    QString applicationDirectory;
    QList<File> files;
    QStringList createdFolders;
    QString failure;
};
