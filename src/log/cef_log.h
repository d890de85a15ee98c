#pragma once
// Logging of the browser runtime layer: one line per message in "web.log" of the application
// directory, "[MMDD/hhmmss.zzz:SEVERITY:file(line)] message". Safe to call from any thread.

#include <QString>

enum cef_log_severity_t {
    LOGSEVERITY_VERBOSE = -1,
    LOGSEVERITY_INFO = 0,
    LOGSEVERITY_WARNING = 1,
    LOGSEVERITY_ERROR = 2,
    LOGSEVERITY_FATAL = 3,
};

// Writes one message. Before a log file is set, messages go to standard error.
void cef_log(const char* file, int line, int severity, const char* message);

// The lowest severity written; information (0) by default.
int cef_get_min_log_level();
void cef_set_min_log_level(int level);

// Sets the log file (absolute path); an empty path sends messages to standard error again.
void cef_set_log_file(const QString& path);
QString cef_log_file();

// Program diagnostics: written at information severity when the log level admits it.
#define CEF_LOG_INFO(text)                                                          \
    do {                                                                            \
        if (cef_get_min_log_level() <= LOGSEVERITY_INFO)                            \
            cef_log(__FILE__, __LINE__, LOGSEVERITY_INFO,                           \
                    QString(text).toUtf8().constData());                            \
    } while (0)

#define CEF_LOG_WARNING(text)                                                       \
    cef_log(__FILE__, __LINE__, LOGSEVERITY_WARNING, QString(text).toUtf8().constData())
