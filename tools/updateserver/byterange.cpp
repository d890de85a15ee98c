/*
 * Turns one Range header value into an inclusive byte span of a file of known size. Anything it
 * does not accept falls back to the whole file. For a 1000-byte file, "bytes=-200" gives 800 to
 * 999, "bytes=900-5000" is clipped to 900 to 999, and "bytes=1000-" is unsatisfiable.
 */
#include "byterange.h"

namespace {

// Kind stays Whole; for a size of 0 the span is 0 to -1, so length() is 0.
ByteRange whole(qint64 size)
{
    ByteRange range;
    range.first = 0;
    range.last = size - 1;
    return range;
}

} // namespace

ByteRange ByteRange::parse(const QByteArray& header, qint64 size)
{
    const QByteArray value = header.trimmed();
    const int dash = value.indexOf('-');
    // A comma means several ranges, which are served as the whole file.
    if (!value.startsWith("bytes=") || dash < 0 || value.contains(','))
        return whole(size);
    const QByteArray firstText = value.mid(6, dash - 6).trimmed();
    const QByteArray lastText = value.mid(dash + 1).trimmed();
    bool firstOk = false;
    bool lastOk = false;
    qint64 first = firstText.toLongLong(&firstOk);
    // lastOk stays false for an empty end, so later checks test isEmpty before lastOk.
    qint64 last = lastText.isEmpty() ? size - 1 : lastText.toLongLong(&lastOk);
    if (firstText.isEmpty()) {  // suffix: the last N bytes
        if (!lastOk)
            return whole(size);
        first = qMax<qint64>(0, size - last);
        last = size - 1;
    } else if (!firstOk || (!lastText.isEmpty() && (!lastOk || last < first))) {
        return whole(size);
    }
    ByteRange range;
    // A suffix on an empty file also lands here, because first becomes 0 and 0 >= 0.
    if (first >= size) {
        range.kind = Kind::Unsatisfiable;
        return range;
    }
    range.kind = Kind::Part;
    range.first = first;
    range.last = qMin(last, size - 1);
    return range;
}
