#pragma once
// Decodes a raw LZMA1 stream (five separate property bytes, no container) whose decompressed
// size is known, with or without an end marker after the data.
#include <QByteArray>

class LzmaRawDecoder
{
public:
    static constexpr int success = 0;

    // Fills outputSize bytes at output (the decompressed size) from the stream. Returns
    // success, or liblzma's result code when the properties are invalid, the data is corrupt
    // or the input ends before the output is full.
    static int decode(const QByteArray& properties, const char* input, size_t inputLength,
                      char* output, size_t outputSize);
};
