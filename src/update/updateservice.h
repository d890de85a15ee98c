#pragma once
// The program's update checks: one at a time, each with its dialog. A new check replaces the
// previous one and its dialog, except while the keyboard's firmware is written or a page
// package is installed (anywhere in the program): the new check is refused then, and the
// dialog that shows the running work comes to the front, so the user who asked sees why.
// A program without an update key never asks.
#include <QObject>
#include <QString>

class UpdateCheck;
class UpdateHost;

class UpdateService : public QObject
{
    Q_OBJECT
public:
    explicit UpdateService(UpdateHost& host, QObject* parent = nullptr);
    ~UpdateService() override;

    // Starts a check; false when it was refused (busy, or no update key).
    bool check(const QString& serviceAddress, const QString& deviceId,
               const QString& firmwareVersion, const QString& clientVersion, bool manual);
    // The running check; null before the first one.
    UpdateCheck* currentCheck() const { return check_; }
    // True while a flash or a page installation runs: a new check would take the dialog that
    // shows it away.
    static bool busy();

signals:
    // The user chose to restart into the staged update.
    void closeApp();

private:
    void showRunningDialog();

    UpdateHost& host;
    UpdateCheck* check_ = nullptr;
};
