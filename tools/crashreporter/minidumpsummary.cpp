/*
 * Extracts a crash summary from a minidump file. read() opens the file, and readFrom() walks the
 * header's stream directory. It reads the exception stream into the thread, signal, code and
 * address, and the annotation stream into key=value pairs. Any failure leaves a reason in m_error,
 * which is what isValid() tests, and toText() then formats either that reason or the fields.
 */
#include "minidumpsummary.h"

#include "crash/minidumpformat.h"

#include <QtEndian>

#include <csignal>

namespace mdmp = crash::mdmp;

namespace {

// Caps the directory loop so that a damaged header cannot make it read an enormous number of
// entries.
constexpr quint32 kMaxStreams = 4096;
// Larger annotation streams are skipped rather than read into memory.
constexpr quint32 kMaxAnnotationSize = 64 * 1024;

// Reads a record of type T at `offset`; false when the file is too short.
template <typename T>
bool readRecord(QFile& file, qint64 offset, T& record)
{
    // Copies the raw bytes straight into T, so T's memory layout must match the file's.
    return file.seek(offset) && file.read(reinterpret_cast<char*>(&record), sizeof record) == sizeof record;
}

QString signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV: return QStringLiteral("SIGSEGV");
    case SIGBUS: return QStringLiteral("SIGBUS");
    case SIGFPE: return QStringLiteral("SIGFPE");
    case SIGILL: return QStringLiteral("SIGILL");
    case SIGABRT: return QStringLiteral("SIGABRT");
    // Any other number prints as plain "signal", and toText adds the number after it.
    default: return QStringLiteral("signal");
    }
}

} // namespace

MinidumpSummary MinidumpSummary::read(const QString& path)
{
    MinidumpSummary summary;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        summary.m_error = file.errorString();
    else if (!summary.readFrom(file) && summary.m_error.isEmpty())
        summary.m_error = QStringLiteral("the file is truncated or damaged");
    return summary;
}

// The format is little-endian, like every machine this program runs on.
bool MinidumpSummary::readFrom(QFile& file)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "minidump records are read in place");
    mdmp::Header header {};
    if (!readRecord(file, 0, header) || header.signature != mdmp::kSignature) {
        m_error = QStringLiteral("not a minidump");
        return false;
    }
    // More than kMaxStreams entries gives the generic truncated-or-damaged error.
    if (header.numberOfStreams > kMaxStreams)
        return false;
    // The header stamp is taken as seconds since the epoch, in UTC.
    m_crashTime = QDateTime::fromSecsSinceEpoch(header.timeDateStamp, Qt::UTC);
    bool foundException = false;
    for (quint32 i = 0; i < header.numberOfStreams; ++i) {
        mdmp::DirectoryEntry entry {};
        if (!readRecord(file, header.streamDirectoryRva + qint64(i) * sizeof entry, entry))
            return false;
        const mdmp::LocationDescriptor& where = entry.location;
        if (entry.streamType == mdmp::kExceptionStream) {
            // A short or unreadable exception stream fails the whole read; a later exception
            // stream would overwrite these fields.
            if (!readException(file, where.rva, where.dataSize))
                return false;
            foundException = true;
        } else if (entry.streamType == mdmp::kAnnotationStream && where.dataSize <= kMaxAnnotationSize) {
            if (!file.seek(where.rva))
                return false;
            readAnnotations(file.read(where.dataSize));
        }
    }
    if (!foundException)
        m_error = QStringLiteral("the dump records no crash");
    return foundException;
}

bool MinidumpSummary::readException(QFile& file, quint32 rva, quint32 size)
{
    mdmp::ExceptionStream exception {};
    if (size < sizeof exception || !readRecord(file, rva, exception))
        return false;
    m_threadId = exception.threadId;
    // The exception code field is read as the signal number and the flags field as the signal's
    // code, which is how toText prints them.
    m_signal = static_cast<int>(exception.exceptionRecord.exceptionCode);
    m_signalCode = static_cast<int>(exception.exceptionRecord.exceptionFlags);
    m_address = exception.exceptionRecord.exceptionAddress;
    return true;
}

void MinidumpSummary::readAnnotations(const QByteArray& text)
{
    for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        int equals = line.indexOf(QLatin1Char('='));
        // equals > 0 skips lines without '=' and lines that start with it, so keys are never
        // empty; a repeated key keeps its last value.
        if (equals > 0)
            m_annotations.insert(line.left(equals), line.mid(equals + 1));
    }
}

QString MinidumpSummary::toText(const QString& dumpName) const
{
    QString text = QStringLiteral("Dump: %1\n").arg(dumpName);
    if (!isValid())
        return text + QStringLiteral("The dump could not be read: %1\n").arg(m_error);
    text += QStringLiteral("Time: %1\n").arg(m_crashTime.toString(Qt::ISODate));
    text += QStringLiteral("Signal: %1 (%2), code %3, address 0x%4\n")
                .arg(signalName(m_signal)).arg(m_signal).arg(m_signalCode)
                .arg(m_address, 0, 16);
    text += QStringLiteral("Thread: %1\n").arg(m_threadId);
    text += QStringLiteral("Program: %1\n").arg(program().isEmpty() ? QStringLiteral("unknown") : program());
    text += QStringLiteral("Version: %1\n").arg(version().isEmpty() ? QStringLiteral("unknown") : version());
    return text;
}
