/*
 * Converts between the page's hexadecimal texts and numbers or bytes, clamping instead of
 * overflowing.
 */
#include "hextext.h"

#include <limits>

namespace {

bool isSpace(QChar c)
{
    const char16_t u = c.unicode();
    // Space and codes 9 to 13: tab, line feed, vertical tab, form feed, carriage return.
    return u == ' ' || (u >= '\t' && u <= '\r');
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    // -1 ends the digit loop in toNumber.
    return -1;
}

const char hexDigits[] = "0123456789abcdef";

} // namespace

qint32 HexText::toNumber(QStringView text)
{
    const qsizetype length = text.size();
    qsizetype pos = 0;
    while (pos < length && isSpace(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < length && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    // The prefix needs the "x" after the "0": "0" alone is the digit 0, and "0x" with nothing
    // after gives 0.
    if (pos + 1 < length && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X'))
        pos += 2;

    // Accumulate with a ceiling just above the 32-bit range, so long texts cannot overflow.
    constexpr qint64 ceiling = qint64(1) << 32;
    qint64 magnitude = 0;
    for (int digit; pos < length && (digit = hexDigit(text[pos])) >= 0; ++pos)
        magnitude = qMin(ceiling, magnitude * 16 + digit);

    // Examples: "-80000000" gives exactly the smallest 32-bit value; "FFFFFFFFFF" stops at the
    // ceiling 2^32 and clamps to 2147483647.
    const qint64 value = negative ? -magnitude : magnitude;
    return qint32(qBound<qint64>(std::numeric_limits<qint32>::min(), value,
                                 std::numeric_limits<qint32>::max()));
}

QString HexText::byteList(const quint8* bytes, int count)
{
    QString text;
    if (count <= 0)
        return text;
    // Five characters per byte: "0x", two digits and a comma.
    text.reserve(count * 5);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QLatin1String("0x");
        text += QLatin1Char(hexDigits[bytes[i] >> 4]);
        text += QLatin1Char(hexDigits[bytes[i] & 0x0F]);
    }
    return text;
}

QString HexText::dataReport(const quint8* eightBytes)
{
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char*>(eightBytes), 8).toHex());
}
