/*
 * Encodes input as raw LZMA1 with liblzma. Options come from the preset, and the dictionary is
 * shrunk to the input size. The property bytes are then encoded from those same options, and one
 * LZMA_FINISH pass writes the stream, growing the output buffer as needed.
 */
#include "lzmarawencoder.h"

#include <lzma.h>

bool LzmaRawEncoder::encode(const QByteArray& input, int preset, QByteArray& properties,
                            QByteArray& stream)
{
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, uint32_t(preset)))
        return false;
    // A window larger than the input only costs memory, in the encoder and in every decoder.
    const uint32_t inputSize = uint32_t(input.size());
    if (options.dict_size > inputSize)
        options.dict_size = inputSize < LZMA_DICT_SIZE_MIN ? LZMA_DICT_SIZE_MIN : inputSize;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    properties = QByteArray(5, '\0');
    // Encoded after the dictionary change, so the property bytes describe the dictionary actually
    // used.
    if (lzma_properties_encode(filters, reinterpret_cast<uint8_t*>(properties.data()))
        != LZMA_OK)
        return false;

    lzma_stream lz = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&lz, filters) != LZMA_OK)
        return false;
    // A first guess large enough for input that barely compresses, plus headroom; e.g. 1,600,000
    // input bytes start with 1,700,000 + 65,536.
    stream = QByteArray(int(input.size() + input.size() / 16 + 65536), '\0');
    lz.next_in = reinterpret_cast<const uint8_t*>(input.constData());
    lz.avail_in = size_t(input.size());
    lz.next_out = reinterpret_cast<uint8_t*>(stream.data());
    lz.avail_out = size_t(stream.size());
    lzma_ret ret = LZMA_OK;
    while (ret == LZMA_OK) {
        ret = lzma_code(&lz, LZMA_FINISH);
        // Doubles the buffer and continues writing after the bytes already produced.
        if (ret == LZMA_OK && lz.avail_out == 0) {
            const int used = stream.size();
            stream.resize(used * 2);
            lz.next_out = reinterpret_cast<uint8_t*>(stream.data()) + used;
            lz.avail_out = size_t(used);
        }
    }
    // Trims the buffer to the bytes actually written.
    stream.resize(int(lz.total_out));
    lzma_end(&lz);
    // Only LZMA_STREAM_END means the stream, end marker included, is complete; any other return
    // code means failure.
    return ret == LZMA_STREAM_END;
}
