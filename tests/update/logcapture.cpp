/*
 * Points the web log at web.log in a temporary folder on construction and back to an empty path on
 * destruction. text reads that file, and hasLine matches line ends.
 */
#include "logcapture.h"

#include "log/cef_log.h"

#include <QFile>

LogCapture::LogCapture()
{
    cef_set_log_file(folder.filePath(QStringLiteral("web.log")));
}

LogCapture::~LogCapture()
{
    cef_set_log_file(QString());
}

QString LogCapture::text() const
{
    QFile file(folder.filePath(QStringLiteral("web.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool LogCapture::hasLine(const QString& message) const
{
    for (const QString& line : text().split(QLatin1Char('\n'))) {
        if (line.endsWith(QStringLiteral("] ") + message))
            return true;
    }
    return false;
}
