#pragma once
// Runs one input through a decoder of the compressor factory. The input starts with 4 control
// bytes: bytes 0 to 2 give the output capacity (little-endian, at most 1 MB), byte 3 the mode: bit
// 7 set decodes as a stream, whose calls get (low 7 bits + 1) * 16 input bytes each; the rest of
// the input is the compressed data. The decoder's promises are checked: success reports no more
// than it was given and no more output than there was room for, and nothing is written outside
// the output block (which has exactly the capacity, so that the sanitizers see an overrun).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Compression/CompressorFactory.h"
#include "Runtime/Core/Compression/IDecompressor.h"

namespace fuzzing
{
constexpr size_t kDecoderControlBytes = 4;
constexpr size_t kMaxDecodedSize = 1 << 20;

struct DecoderInput
{
    size_t capacity;
    bool stream;
    size_t chunk;
    const uint8_t* payload;
    size_t payloadSize;
};

inline bool ReadDecoderInput(const uint8_t* data, size_t size, DecoderInput& input)
{
    if (size < kDecoderControlBytes)
        return false;
    const size_t capacity = size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16;
    input.capacity = capacity < kMaxDecodedSize ? capacity : kMaxDecodedSize;
    input.stream = (data[3] & 0x80) != 0;
    input.chunk = (size_t(data[3] & 0x7F) + 1) * 16;
    input.payload = data + kDecoderControlBytes;
    input.payloadSize = size - kDecoderControlBytes;
    return true;
}

inline void DecodeWhole(const IDecompressor& decoder, const DecoderInput& input, uint8_t* output)
{
    size_t consumed = input.payloadSize;
    size_t produced = input.capacity;
    if (decoder.DecompressMemory(input.payload, &consumed, output, &produced))
        Check(consumed <= input.payloadSize && produced <= input.capacity);
}

// Offers the input a chunk at a time, the last with `finish`, until the decoder fails, the output
// is full or a call makes no progress.
inline void DecodeStream(const IDecompressor& decoder, const DecoderInput& input, uint8_t* output)
{
    void* state = nullptr;
    if (!decoder.DecompressStreamInit(&state))
        return;
    // A second initialisation resets the state for a new block.
    Check(decoder.DecompressStreamInit(&state));
    size_t read = 0;
    size_t written = 0;
    for (;;)
    {
        const size_t offered = input.payloadSize - read < input.chunk ? input.payloadSize - read : input.chunk;
        const size_t room = input.capacity - written;
        size_t consumed = offered;
        size_t produced = room;
        const bool finish = read + offered == input.payloadSize;
        if (!decoder.DecompressStream(state, input.payload + read, &consumed, output + written, &produced, finish))
            break;
        Check(consumed <= offered && produced <= room);
        read += consumed;
        written += produced;
        if ((consumed == 0 && produced == 0) || written == input.capacity)
            break;
    }
    decoder.DecompressStreamDeinit(state);
}

// `streamAllowed`: the target may rule out streams whose set-up alone would dominate a run.
inline void FuzzDecompressor(CompressionType type, const uint8_t* data, size_t size, bool streamAllowed)
{
    DecoderInput input;
    if (!ReadDecoderInput(data, size, input))
        return;
    IDecompressor* decoder = CreateDecompressor(type, kMemTempAlloc);
    Check(decoder != nullptr && decoder->GetType() == type);
    const std::unique_ptr<uint8_t[]> output(new uint8_t[input.capacity]);
    if (input.stream)
    {
        if (streamAllowed)
            DecodeStream(*decoder, input, output.get());
    }
    else
        DecodeWhole(*decoder, input, output.get());
    OXLEN_DELETE(decoder, kMemTempAlloc);
}
} // namespace fuzzing
