#pragma once
// Copies the staged client files over the application directory. Every file is first copied
// beside its target under a temporary name; only when all copies exist are the targets
// replaced by renames, each old file kept aside until the last rename has worked. Any failure
// puts every replaced file back, so the installed program stays as it was. A replaced file
// keeps its permission bits (an executable stays executable).
//
// The user's data is never replaced: a conf.xml the user has is merged with the package's
// (ConfMerge) once the program files are in place, and a document under "view/xml/" the user
// has stays, the package's copy becoming the shipped default beside it (targetOf).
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
    // Why the user's configuration was left without the package's new settings; empty when
    // it was merged or there was nothing to merge.
    QString mergeError() const { return mergeFailure; }

    // Where the staged file at relative (its path below the staged folder) goes, below the
    // application directory; empty when it is not installed.
    static QString targetOf(const QString& relative, const QString& applicationDirectory,
                            const QStringList& stagedRelatives);
    static const QString confPath; // "Resources/profiles/conf.xml"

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
    void mergeConfiguration();

    QString stagedFolder;
    QString applicationDirectory;
    QList<File> files;
    QStringList createdFolders;
    QString failure;
    QString stagedConf; // the package's conf.xml, merged into the user's one
    QString mergeFailure;
};
