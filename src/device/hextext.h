#pragma once
// Hexadecimal texts exchanged with the page: numbers and byte items it sends, byte lists and
// data reports sent back. Pure functions, no allocation beyond the returned text.

#include <QString>
#include <QStringView>

class HexText {
public:
    // Reads a hexadecimal number the way the page's texts are meant: leading white space
    // skipped, an optional sign, an optional "0x"/"0X", then digits up to the first character
    // that is not a hexadecimal digit. Nothing valid gives 0; values beyond the signed 32-bit
    // range give its largest or smallest value.
    static qint32 toNumber(QStringView text);
    // An address ("8000" and "0x8000" are the same place).
    static qint32 toAddress(QStringView text) { return toNumber(text); }
    // A data item: the low 8 bits of its number ("1FF" gives 0xFF, "" gives 0).
    static quint8 toByte(QStringView item) { return quint8(toNumber(item) & 0xFF); }

    // "0x" plus two lowercase digits per byte, joined by ","; empty for count <= 0.
    static QString byteList(const quint8* bytes, int count);
    // An 8-byte data report as 16 lowercase digits in memory order.
    static QString dataReport(const quint8* eightBytes);
};
