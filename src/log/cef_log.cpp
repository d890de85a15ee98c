#include "cef_log.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

QMutex& logMutex()
{
    static QMutex mutex;
    return mutex;
}

QFile*& logFile()
{
    static QFile* file = nullptr;
    return file;
}

std::atomic<int> minLogLevel{LOGSEVERITY_INFO};

// Whether the last line could not go to the log file (said once on standard error per streak).
bool& logFileFailing()
{
    static bool failing = false;
    return failing;
}

void toStandardError(const QByteArray& text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

const char* severityName(int severity)
{
    switch (severity) {
    case LOGSEVERITY_VERBOSE: return "VERBOSE";
    case LOGSEVERITY_INFO: return "INFO";
    case LOGSEVERITY_WARNING: return "WARNING";
    case LOGSEVERITY_ERROR: return "ERROR";
    default: return "FATAL";
    }
}

const char* baseName(const char* path)
{
    const char* slash = path ? std::strrchr(path, '/') : nullptr;
    return slash ? slash + 1 : (path ? path : "");
}

} // namespace

void cef_log(const char* file, int line, int severity, const char* message)
{
    if (severity < minLogLevel.load())
        return;
    const QByteArray stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("MMdd/hhmmss.zzz")).toLatin1();
    QByteArray text = "[" + stamp + ":" + severityName(severity) + ":" + baseName(file) + "("
                      + QByteArray::number(line) + ")] " + (message ? message : "") + "\n";
    QMutexLocker lock(&logMutex());
    QFile* out = logFile();
    // The file is unbuffered: a line that cannot be written (a full disk, a failed device) is
    // known at once and goes to standard error instead, so the program runs on and the line is
    // not lost; the next line tries the file again.
    if (out && out->write(text) == text.size()) {
        logFileFailing() = false;
        return;
    }
    if (out && !logFileFailing()) {
        logFileFailing() = true;
        toStandardError("log: cannot write " + QFile::encodeName(out->fileName()) + ": "
                        + out->errorString().toLocal8Bit() + "\n");
    }
    if (out)
        out->unsetError();
    toStandardError(text);
}

int cef_get_min_log_level()
{
    return minLogLevel.load();
}

void cef_set_min_log_level(int level)
{
    minLogLevel.store(level);
}

void cef_set_log_file(const QString& path)
{
    QMutexLocker lock(&logMutex());
    delete logFile();
    logFile() = nullptr;
    if (path.isEmpty())
        return;
    auto* file = new QFile(path);
    logFileFailing() = false;
    if (file->open(QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered)) {
        logFile() = file;
        return;
    }
    toStandardError("log: cannot open " + QFile::encodeName(path) + ": "
                    + file->errorString().toLocal8Bit() + "; logging to standard error\n");
    delete file;
}

QString cef_log_file()
{
    QMutexLocker lock(&logMutex());
    return logFile() ? logFile()->fileName() : QString();
}
