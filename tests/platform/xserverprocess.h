#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>

// A private Xvfb for tests that need a display other than the test's own, e.g. one started
// with "-extension RECORD". The server picks a free display number itself.
class XServerProcess {
public:
    explicit XServerProcess(const QStringList& extraArguments);
    ~XServerProcess();

    // ":N" once the server accepts connections; empty when it could not be started.
    QString displayName() const;

private:
    QProcess server;
    QString display;
};
