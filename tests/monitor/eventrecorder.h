#pragma once
#include <QObject>
#include <QStringList>

// Collects the monitor's reports on the test thread (its slots are reached through queued
// connections from the monitor thread). Events read "index|1" for started, "index|0" for stopped.
class EventRecorder : public QObject
{
    Q_OBJECT

public:
    QStringList events;
    int pollingEnds = 0;

public slots:
    void recordChange(const QString& index, bool running);
    void recordEnd();
};
