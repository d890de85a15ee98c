#pragma once
// Sends the program log to a temporary file for the lifetime of the object.
#include <QString>
#include <QTemporaryDir>

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();

    QString text() const;
    // True when some line of the log ends with message (the line prefix holds time and place).
    bool hasLine(const QString& message) const;

private:
    QTemporaryDir folder;
};
