// Feeds arbitrary bytes to the LZ4 block decoder of the compressor factory (see
// DecompressorFuzzing.h for the input's control bytes). The decoder offers no stream form: stream
// inputs only find that out. The decoding itself runs in the system's LZ4 library, which is built
// without the fuzzer's coverage and the sanitizers: this target guards the engine's wrapper (sizes,
// limits, results), not the library's inner loops.
#include <cstddef>
#include <cstdint>

#include "Fuzz/DecompressorFuzzing.h"
#include "Fuzz/QuietInitialize.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::FuzzDecompressor(kCompressionLz4, data, size, true);
    return 0;
}
