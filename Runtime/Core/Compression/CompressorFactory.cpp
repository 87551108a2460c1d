#include "Runtime/Core/Compression/CompressorFactory.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Compression/Lz4Compressor.h"
#include "Runtime/Core/Compression/Lz4Decompressor.h"
#include "Runtime/Core/Compression/LzmaDecompressor.h"
#include "Runtime/Logging/LogAssert.h"

ICompressor* CreateCompressor(CompressionType type, MemLabelId label)
{
    switch (type)
    {
        case kCompressionNone:
            return nullptr;
        case kCompressionLz4:
            return OXLEN_NEW(Lz4Compressor, label)();
        default:
            ErrorStringMsg("Compressing this format (%d) is not supported on this platform.", int(type));
            return nullptr;
    }
}

IDecompressor* CreateDecompressor(CompressionType type, MemLabelId label)
{
    switch (type)
    {
        case kCompressionNone:
            return nullptr;
        case kCompressionLzma:
            return OXLEN_NEW(LzmaDecompressor, label)();
        case kCompressionLz4:
        case kCompressionLz4HC:
            return OXLEN_NEW(Lz4Decompressor, label)();
        default:
            ErrorStringMsg("Decompressing this format (%d) is not supported on this platform.", int(type));
            return nullptr;
    }
}
