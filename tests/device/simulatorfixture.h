#pragma once
// A private copy of the simulated libdc.so in a temporary folder, with its state folder
// beside it, and devsim-ctl pointed at that state. Each copy is loaded as a library of its
// own, so tests never share simulator state.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class SimulatorFixture {
public:
    SimulatorFixture();

    bool isReady() const { return ready; }
    QString libraryPath() const;
    QString stateDir() const;
    // Runs devsim-ctl with the fixture's state folder; true when it exited with 0.
    bool ctl(const QStringList& arguments, QString* output = nullptr) const;

private:
    QTemporaryDir dir;
    bool ready = false;
};
