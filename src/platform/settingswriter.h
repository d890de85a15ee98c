#pragma once
// Runs writes of the desktop's settings off the GUI thread. The desktop's settings tools are
// separate programs that take tens of milliseconds each and, when their service hangs, seconds;
// the GUI thread hands the write over and hears the outcome on a later turn of its event loop.
// Writes run one at a time, in the order they were asked for.

#include <QObject>
#include <QThreadPool>

#include <functional>

namespace platform {

class SettingsWriter : public QObject {
    Q_OBJECT
public:
    explicit SettingsWriter(QObject* parent = nullptr);
    // Waits for the write under way (each settings tool is given up after a few seconds);
    // outcomes not delivered yet are dropped.
    ~SettingsWriter() override;

    // Runs write() on the worker thread, then done() with its result on this object's thread.
    void run(std::function<bool()> write, std::function<void(bool)> done);

private:
    QThreadPool worker_;
};

} // namespace platform
