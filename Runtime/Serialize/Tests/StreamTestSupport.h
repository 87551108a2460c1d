#pragma once
// Shared by the serialization tests: expected streams built by hand, byte by byte, and helpers that
// run one description of fields (a generic lambda taking the visitor) through the streamed writer
// into memory and through the streamed reader back out of it.
//
//     const Bytes expected = StreamBytes().Int32(1).Int64(0).Take();
//     EXPECT_EQ(WriteStream([&](auto& transfer) { transfer.Transfer(reference, "m_Ref"); }), expected);
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Testing/EngineText.h"
#include "Runtime/Testing/LogCapture.h"

typedef std::vector<uint8_t> Bytes;

// An expected stream: values appended as their native bytes.
class StreamBytes
{
public:
    StreamBytes& Int8(uint8_t value) { return Raw(&value, 1); }
    StreamBytes& Int16(uint16_t value) { return Raw(&value, 2); }
    StreamBytes& Int32(uint32_t value) { return Raw(&value, 4); }
    StreamBytes& Int64(uint64_t value) { return Raw(&value, 8); }
    StreamBytes& Float(float value) { return Raw(&value, 4); }
    StreamBytes& Text(const std::string& text) { return Raw(text.data(), text.size()); }
    StreamBytes& Zeros(size_t count) { return Raw(std::string(count, '\0').data(), count); }
    StreamBytes& Raw(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
        return *this;
    }
    Bytes Take() const { return m_Bytes; }

private:
    Bytes m_Bytes;
};

inline Bytes ToBytes(const dynamic_array<uint8_t>& buffer)
{
    return Bytes(buffer.begin(), buffer.end());
}

inline dynamic_array<uint8_t> ToBuffer(const Bytes& bytes)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.assign_range(bytes.begin(), bytes.end());
    return buffer;
}

// The stream the writer produces for the description.
template <class Describe>
Bytes WriteStream(Describe&& describe, TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    MemoryCacheWriter sink(buffer);
    StreamedBinaryWrite transfer;
    transfer.Init(flags, BuildTargetSelection(), nullptr).InitWrite(sink);
    describe(transfer);
    EXPECT_TRUE(transfer.GetCachedWriter().CompleteWriting());
    return ToBytes(buffer);
}

// What a streamed read of the whole stream reached.
struct ReadResult
{
    size_t end;
    bool outOfBounds;
};

// Reads the stream through the description; `prepare(transfer)` may set the reader's state first.
template <class Describe, class Prepare>
ReadResult ReadStream(const Bytes& bytes, Describe&& describe, TransferInstructionFlags flags, Prepare&& prepare)
{
    dynamic_array<uint8_t> buffer = ToBuffer(bytes);
    MemoryCacheReader source(buffer);
    StreamedBinaryRead transfer;
    transfer.SetFlags(flags);
    prepare(transfer);
    CachedReader& reader = transfer.GetCachedReader();
    reader.InitRead(source, 0, buffer.size());
    describe(transfer);
    const bool outOfBounds = reader.IsOutOfBounds();
    return {reader.End(), outOfBounds};
}

template <class Describe>
ReadResult ReadStream(const Bytes& bytes, Describe&& describe,
                      TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    return ReadStream(bytes, describe, flags, [](StreamedBinaryRead&) {});
}

// An object's stream through its VirtualRedirectTransfer.
inline Bytes WriteObject(Object& object, TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    return WriteStream([&](StreamedBinaryWrite& transfer) { object.VirtualRedirectTransfer(transfer); }, flags);
}

inline ReadResult ReadObject(Object& object, const Bytes& bytes,
                             TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    return ReadStream(
        bytes, [&](StreamedBinaryRead& transfer) { object.VirtualRedirectTransfer(transfer); }, flags);
}

// One container of each kind a count in the data sizes, each holding something before a read
// whose count is refused; afterwards all must be empty.
struct CountedContainers
{
    dynamic_array<int32_t> numbers{1, kMemTempAlloc};
    core::string text{"stale"};
    dynamic_array<core::string> texts{1, kMemTempAlloc};
    std::map<int32_t, int32_t> map{{1, 1}};
    unsigned typeless = 1;

    void ExpectEmptied() const
    {
        EXPECT_TRUE(numbers.empty());
        EXPECT_TRUE(text.empty());
        EXPECT_TRUE(texts.empty());
        EXPECT_TRUE(map.empty());
        EXPECT_EQ(typeless, 0u);
    }
};

// The corrupted-file message the streamed reader logs for a memory stream.
inline const char* const kMemoryStreamCorrupted =
    "The file 'MemoryStream' is corrupted! Remove it and launch oxlen again!\n[Position out of bounds!]";
