#include "update/lzmarawdecoder.h"

#include <lzma.h>

#include <cstdlib>

namespace {

// Lets liblzma allocate its options so that they can be freed the same way.
struct FilterOptions {
    lzma_filter filter{LZMA_FILTER_LZMA1EXT, nullptr};
    ~FilterOptions() { std::free(filter.options); }
};

lzma_ret prepareFilter(const QByteArray& properties, quint64 outputSize, FilterOptions& out)
{
    lzma_filter plain{LZMA_FILTER_LZMA1, nullptr};
    const lzma_ret ret = lzma_properties_decode(
        &plain, nullptr, reinterpret_cast<const uint8_t*>(properties.constData()),
        size_t(properties.size()));
    if (ret != LZMA_OK)
        return ret;
    out.filter.options = plain.options;
    auto* options = static_cast<lzma_options_lzma*>(plain.options);
    // The known size lets the decoder stop at it whether or not an end marker follows.
    options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    options->ext_size_low = uint32_t(outputSize & 0xffffffffu);
    options->ext_size_high = uint32_t(outputSize >> 32);
    // Matches never reach back further than the output, so a larger window is wasted memory.
    if (options->dict_size > outputSize)
        options->dict_size = uint32_t(qMax<quint64>(outputSize, LZMA_DICT_SIZE_MIN));
    return LZMA_OK;
}

} // namespace

int LzmaRawDecoder::decode(const QByteArray& properties, const char* input, size_t inputLength,
                           char* output, size_t outputSize)
{
    FilterOptions options;
    lzma_ret ret = prepareFilter(properties, quint64(outputSize), options);
    if (ret != LZMA_OK)
        return ret;
    const lzma_filter filters[] = {options.filter, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream stream = LZMA_STREAM_INIT;
    ret = lzma_raw_decoder(&stream, filters);
    if (ret != LZMA_OK)
        return ret;
    stream.next_in = reinterpret_cast<const uint8_t*>(input);
    stream.avail_in = inputLength;
    stream.next_out = reinterpret_cast<uint8_t*>(output);
    stream.avail_out = outputSize;
    do {
        ret = lzma_code(&stream, LZMA_FINISH);
    } while (ret == LZMA_OK);
    const bool filled = stream.avail_out == 0;
    lzma_end(&stream);
    // Every byte of the declared size was produced: what follows it does not matter.
    if (filled)
        return success;
    return ret == LZMA_STREAM_END ? LZMA_DATA_ERROR : ret;
}
