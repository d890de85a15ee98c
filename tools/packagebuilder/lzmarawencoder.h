#pragma once
// Compresses into a raw LZMA1 stream with an end marker, the form the LZMA SDK's one-call
// encoder writes, and gives the five property bytes that go in front of it.
#include <QByteArray>

class LzmaRawEncoder
{
public:
    // preset: liblzma's 0-9. False when liblzma refuses.
    static bool encode(const QByteArray& input, int preset, QByteArray& properties,
                       QByteArray& stream);
};
