#pragma once
#include <QByteArray>
#include <QString>

// Points the X connections this process opens from now on at another display, or at none when
// the name is empty, and restores the DISPLAY variable at the end of the scope.
class ScopedDisplay {
public:
    explicit ScopedDisplay(const QString& displayName);
    ~ScopedDisplay();

    ScopedDisplay(const ScopedDisplay&) = delete;
    ScopedDisplay& operator=(const ScopedDisplay&) = delete;

private:
    bool wasSet;
    QByteArray savedValue;
};
