// Feeds arbitrary bytes to the LZ4 block decoder of the compressor factory (see
// DecompressorFuzzing.h for the input's control bytes). The decoder offers no stream form: a
// stream input checks that it says so.
#include <cstddef>
#include <cstdint>

#include "Fuzz/DecompressorFuzzing.h"
#include "Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::SilenceEngineLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::FuzzDecompressor(kCompressionLz4, data, size, true);
    return 0;
}
