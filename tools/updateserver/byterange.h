#pragma once
#include <QByteArray>

// A single "bytes=" range of a Range header, resolved against a file size.
class ByteRange
{
public:
    enum class Kind { Whole, Part, Unsatisfiable };

    // "bytes=S-", "bytes=S-E" and "bytes=-N"; anything else (or no header) is the whole file.
    static ByteRange parse(const QByteArray& header, qint64 size);

    Kind kind = Kind::Whole;
    qint64 first = 0;
    qint64 last = -1;  // inclusive
    qint64 length() const { return last - first + 1; }
};
