// Recompresses arbitrary bytes, as a bundle file on disk, into each target form, with and without an
// expected CRC. Nothing the bytes say may be trusted: the operation ends with a result, the temporary
// file never survives it, and only a success leaves an output.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/PersistentFuzzWorld.h"
#include "Modules/AssetBundle/AssetBundleModule.h"
#include "Modules/AssetBundle/AssetBundleRecompressOperation.h"
#include "Runtime/File/FileUtilities.h"

namespace
{
using fuzzing::Check;

constexpr int kInputsPerManager = 200;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started =
        (fuzzing::StartPersistentWorld("/tmp/oxlen-fuzz-recompress-"), InitializeAssetBundleModule(), true);
    (void)started;
    fuzzing::RestartPersistentManagerEvery(kInputsPerManager);
    const core::string input("input");
    const core::string output("output");
    Check(WriteBytesToFile(data, size, input));
    for (CompressionType type : {kCompressionNone, kCompressionLz4})
    {
        for (uint32_t crc : {0u, 0x5EED5EEDu})
        {
            BuildCompression method;
            method.compression = type;
            // Without a background queue the recompression runs to its end at once.
            AssetBundleRecompressOperation* operation =
                RecompressAssetBundleAsync(input, output, method, crc, kNormalPriority);
            Check(operation != nullptr && operation->IsDone());
            Check(!IsFileCreated(operation->GetTempPath()));
            Check(operation->GetSuccess() == IsFileCreated(output));
            operation->Release();
            (void)DeleteFileOrDirectoryIfExists(output, false);
        }
    }
    return 0;
}
