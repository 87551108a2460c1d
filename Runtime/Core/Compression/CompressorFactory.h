#pragma once
// Codecs by compression type. This player compresses LZ4 only and decompresses LZ4, LZ4HC and
// LZMA. The caller deletes the returned codec with OXLEN_DELETE under the same label. Type 0
// (stored data) has no codec: null without a message; other unsupported types log an error and
// give null.
#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Compression/CompressionTypes.h"

class ICompressor;
class IDecompressor;

[[nodiscard]] ICompressor* CreateCompressor(CompressionType type, MemLabelId label);
[[nodiscard]] IDecompressor* CreateDecompressor(CompressionType type, MemLabelId label);
