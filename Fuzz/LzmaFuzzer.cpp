// Feeds arbitrary bytes to the LZMA decoder of the compressor factory, whole or as a stream (see
// DecompressorFuzzing.h for the input's control bytes).
//
// A stream's decoder reserves the dictionary its header names before decoding anything, up to 4 GB
// as the format allows; streams whose header names more than 1 MB are not run, so that a run stays
// small. Whole-block decoding uses the output as its dictionary and runs for every header.
#include <cstddef>
#include <cstdint>

#include "Fuzz/DecompressorFuzzing.h"
#include "Fuzz/QuietInitialize.h"

namespace
{
constexpr uint32_t kMaxStreamDictionary = 1 << 20;

// The dictionary size sits in bytes 1 to 4 of the 5-byte header.
bool HasSmallDictionary(const uint8_t* data, size_t size)
{
    const uint8_t* header = data + fuzzing::kDecoderControlBytes;
    if (size < fuzzing::kDecoderControlBytes + 5)
        return true;
    const uint32_t dictionary =
        uint32_t(header[1]) | uint32_t(header[2]) << 8 | uint32_t(header[3]) << 16 | uint32_t(header[4]) << 24;
    return dictionary <= kMaxStreamDictionary;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::FuzzDecompressor(kCompressionLzma, data, size, HasSmallDictionary(data, size));
    return 0;
}
