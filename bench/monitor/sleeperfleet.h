#pragma once
#include <QStringList>

// A crowd of `sleep` processes for the benchmark. They are started detached, ended together on
// destruction, and end by themselves after `lifetimeSeconds` should the benchmark die first.
class SleeperFleet
{
public:
    SleeperFleet(int count, int lifetimeSeconds);
    ~SleeperFleet();

    int size() const;
    // Ends every process and waits until none is listed any more.
    void end();

private:
    QStringList processIds;
};
