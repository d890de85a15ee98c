#pragma once
// A D-Bus session bus of the test's own (dbus-daemon), so that what a compositor or a stand-in
// registers there is seen by the program and by nothing else. Ended with the object.

#include <QProcess>
#include <QString>

class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    bool isRunning() const { return !address_.isEmpty(); }
    // DBUS_SESSION_BUS_ADDRESS for the bus's clients.
    QString address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};
