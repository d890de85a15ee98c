#pragma once
// Time from pressing "Update" in the update dialog to the installed page package ("Update
// Complete" shown, files copied into view/, dialog closed) for a 5 MB page package served
// from loopback, against curl fetching the same bytes plus xz decoding the same stream.
#include <QString>

class InstallBench
{
public:
    InstallBench(const QString& workFolder, const QString& serverProgram);
    // Prints its figures; false when a step fails.
    bool run();

private:
    double pressToComplete(const QString& url, const QByteArray& publicKey);

    QString workFolder;
    QString serverProgram;
};
