#pragma once
// What the crash reporter tells about a minidump: when the crash happened, the signal, and the
// program and version the crash handler recorded in its annotations.

#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QString>

class MinidumpSummary {
public:
    // Reads the dump; on failure `isValid()` is false and `error()` says why.
    static MinidumpSummary read(const QString& path);

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QDateTime crashTime() const { return m_crashTime; }
    int signalNumber() const { return m_signal; }
    QString program() const { return m_annotations.value(QStringLiteral("program")); }
    QString version() const { return m_annotations.value(QStringLiteral("version")); }

    // The summary text written beside the dump.
    QString toText(const QString& dumpName) const;

private:
    bool readFrom(QFile& file);
    bool readException(QFile& file, quint32 rva, quint32 size);
    void readAnnotations(const QByteArray& text);

    QString m_error;
    QDateTime m_crashTime;
    int m_signal = 0;
    int m_signalCode = 0;
    quint64 m_address = 0;
    quint32 m_threadId = 0;
    QMap<QString, QString> m_annotations;
};
