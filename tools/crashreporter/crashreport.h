#pragma once
// Files one crash: moves the dump the crash handler wrote into the "crashes" folder of the
// application directory and writes a short text summary beside it ("<guid>.txt").

#include <QString>

class CrashReport {
public:
    explicit CrashReport(const QString& applicationDir);

    // Only files named as the crash handler names dumps ("<guid>.dmp") are taken.
    bool file(const QString& dumpPath);

    QString reportFolder() const { return m_reportFolder; }
    QString dumpPath() const { return m_dumpPath; }
    QString summaryPath() const { return m_summaryPath; }
    QString errorString() const { return m_error; }

    static bool isDumpName(const QString& fileName);

private:
    bool fail(const QString& error);
    bool writeSummary(const QString& text);
    void removeLeftovers() const;

    QString m_reportFolder;
    QString m_dumpPath;
    QString m_summaryPath;
    QString m_error;
};
