#pragma once
// A small reader of the profiler capture stream for the tests: it checks the header and the block
// framing byte by byte, groups the blocks by thread, joins each thread's payloads in block order and
// parses the messages, so tests compare what was sampled with what a tool would read back.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Modules/Profiler/Dispatch/ProfilerProtocol.h"

namespace capture
{
struct Value
{
    uint8_t type = 0;
    std::string bytes;
    uint64_t Number() const
    {
        uint64_t number = 0;
        memcpy(&number, bytes.data(), bytes.size() < 8 ? bytes.size() : 8);
        return number;
    }
};

struct Message
{
    uint16_t type = 0;
    uint32_t markerId = 0;
    uint64_t time = 0;
    uint32_t frameIndex = 0;
    uint32_t enabled = 0;
    int32_t instanceId = 0;
    uint32_t flags = 0;
    uint64_t threadId = 0;
    std::string group;
    std::string name;
    uint16_t categoryId = 0;
    std::vector<Value> values;
    std::vector<uint64_t> frames;
    uint8_t flowType = 0;
    uint32_t flowId = 0;
    // All-profiler-stats: the collected modes are in `flags`.
    std::vector<int32_t> words;
    // Audio instance data: the group, DSP and clip words; the name bytes are in `name`.
    std::vector<std::vector<int32_t>> wordArrays;
    // Type info: the type's index and its base's (-1 for a root); the type name is in `name`.
    // Object info: the id is in `instanceId`, the name in `name`.
    uint32_t typeIndex = 0;
    int32_t baseTypeIndex = 0;
    int32_t gameObjectId = 0;
    int32_t fileIndex = 0;
    int64_t localId = 0;
    uint32_t rootSalt = 0;
    uint32_t rootIndex = 0;
    // Method-compilation info: the method's full name is in `name`.
    uint64_t methodId = 0;
    uint64_t codeStart = 0;
    uint32_t codeSize = 0;
    std::string sourceFile;
};

struct MarkerInfo
{
    uint32_t id;
    uint16_t flags;
    uint16_t category;
    std::string name;
    std::vector<std::string> metadataNames;
};

struct Block
{
    uint32_t index;
    uint64_t threadId;
    uint32_t length;
    size_t offset; // of the block header in the stream
};

struct Capture
{
    profiling::proto::Header header{};
    std::vector<Block> blocks;
    // Per thread id (the global id included), the messages in order.
    std::map<uint64_t, std::vector<Message>> messages;
    std::map<uint32_t, MarkerInfo> markers;
    std::map<uint16_t, std::string> categories;
    std::string error;

    bool ok() const { return error.empty(); }

    std::vector<Message> Of(uint64_t threadId, uint16_t type) const
    {
        std::vector<Message> out;
        auto found = messages.find(threadId);
        if (found == messages.end())
            return out;
        for (const Message& message : found->second)
        {
            if (message.type == type)
                out.push_back(message);
        }
        return out;
    }
    // Every message of the type, in stream order per thread (threads by id).
    std::vector<Message> All(uint16_t type) const
    {
        std::vector<Message> out;
        for (const auto& entry : messages)
        {
            for (const Message& message : entry.second)
            {
                if (message.type == type)
                    out.push_back(message);
            }
        }
        return out;
    }
    uint32_t MarkerId(const std::string& name) const
    {
        for (const auto& entry : markers)
        {
            if (entry.second.name == name)
                return entry.first;
        }
        return 0xFFFFFFFFu;
    }
    // Thread ids announced with that thread name.
    uint64_t ThreadNamed(const std::string& name) const
    {
        for (const Message& message : All(profiling::proto::kMessageThreadInfo))
        {
            if (message.name == name)
                return message.threadId;
        }
        return 0;
    }
};

class Cursor
{
public:
    Cursor(const std::string& bytes) : m_Bytes(bytes) {}
    template <typename T>
    bool Read(T& value)
    {
        if (m_Position + sizeof(T) > m_Bytes.size())
            return false;
        memcpy(&value, m_Bytes.data() + m_Position, sizeof(T));
        m_Position += sizeof(T);
        return true;
    }
    bool ReadBytes(size_t count, std::string& out)
    {
        if (m_Position + count > m_Bytes.size())
            return false;
        out.assign(m_Bytes, m_Position, count);
        m_Position += count;
        return true;
    }
    bool ReadString(std::string& out)
    {
        uint32_t length = 0;
        return Read(length) && ReadBytes(length, out);
    }
    bool AtEnd() const { return m_Position == m_Bytes.size(); }
    size_t Position() const { return m_Position; }

private:
    const std::string& m_Bytes;
    size_t m_Position = 0;
};

inline bool ReadValue(Cursor& cursor, Value& value)
{
    if (!cursor.Read(value.type))
        return false;
    switch (value.type)
    {
        case 8:
        case 9:
        case 11:
        {
            uint32_t length = 0;
            return cursor.Read(length) && cursor.ReadBytes(length, value.bytes);
        }
        case 1:
        case 2:
        case 3:
        case 6:
            return cursor.ReadBytes(4, value.bytes);
        case 4:
        case 5:
        case 7:
        case 12:
            return cursor.ReadBytes(8, value.bytes);
        default:
            return false;
    }
}

inline bool ReadMessage(Cursor& cursor, Capture& capture, Message& message)
{
    using namespace profiling::proto;
    if (!cursor.Read(message.type))
        return false;
    uint8_t sampleFlags = 0;
    switch (message.type)
    {
        case kMessageProfilerState:
            return cursor.Read(message.enabled) && cursor.Read(message.time) && cursor.Read(message.frameIndex);
        case kMessageMarkerInfo:
        {
            MarkerInfo info{};
            uint8_t count = 0;
            if (!cursor.Read(info.id) || !cursor.Read(info.flags) || !cursor.Read(info.category) ||
                !cursor.ReadString(info.name) || !cursor.Read(count))
                return false;
            for (uint8_t i = 0; i < count; ++i)
            {
                uint8_t type = 0, unit = 0;
                std::string name;
                if (!cursor.Read(type) || !cursor.Read(unit) || !cursor.ReadString(name))
                    return false;
                info.metadataNames.push_back(name);
            }
            message.markerId = info.id;
            message.name = info.name;
            capture.markers[info.id] = info;
            return true;
        }
        case kMessageCallstack:
        {
            uint32_t reserved = 0;
            uint8_t count = 0;
            if (!cursor.Read(reserved) || !cursor.Read(count))
                return false;
            message.frames.resize(count);
            for (uint64_t& frame : message.frames)
            {
                if (!cursor.Read(frame))
                    return false;
            }
            return true;
        }
        case kMessageAllProfilerStats:
        {
            uint32_t count = 0;
            if (!cursor.Read(message.flags) || !cursor.Read(count))
                return false;
            message.words.resize(count);
            for (int32_t& word : message.words)
            {
                if (!cursor.Read(word))
                    return false;
            }
            return true;
        }
        case kMessageAudioInstanceData:
        {
            message.wordArrays.resize(3);
            for (std::vector<int32_t>& words : message.wordArrays)
            {
                uint32_t count = 0;
                if (!cursor.Read(count))
                    return false;
                words.resize(count);
                for (int32_t& word : words)
                {
                    if (!cursor.Read(word))
                        return false;
                }
            }
            return cursor.ReadString(message.name);
        }
        case kMessageMethodJitInfo:
        {
            uint32_t reserved = 0;
            return cursor.Read(message.methodId) && cursor.Read(message.codeStart) && cursor.Read(message.codeSize) &&
                   cursor.ReadString(message.name) && cursor.ReadString(message.sourceFile) && cursor.Read(reserved);
        }
        case kMessageTypeInfo:
            return cursor.Read(message.typeIndex) && cursor.Read(message.baseTypeIndex) &&
                   cursor.ReadString(message.name);
        case kMessageObjectInfo:
            return cursor.Read(message.instanceId) && cursor.Read(message.gameObjectId) &&
                   cursor.ReadString(message.name) && cursor.Read(message.typeIndex) &&
                   cursor.Read(message.fileIndex) && cursor.Read(message.localId) && cursor.Read(message.rootSalt) &&
                   cursor.Read(message.rootIndex);
        case kMessageGfxResourceInfo:
        {
            std::string skipped;
            return cursor.ReadBytes(24, skipped);
        }
        case kMessageThreadInfo:
            return cursor.Read(message.threadId) && cursor.Read(message.time) && cursor.Read(message.flags) &&
                   cursor.ReadString(message.group) && cursor.ReadString(message.name);
        case kMessageFrame:
            return cursor.Read(message.frameIndex) && cursor.Read(message.time);
        case kMessageBeginSample:
        case kMessageEndSample:
        case kMessageSample:
            return cursor.Read(sampleFlags) && cursor.Read(message.markerId) && cursor.Read(message.time);
        case kMessageBeginSampleWithInstanceId:
            return cursor.Read(sampleFlags) && cursor.Read(message.markerId) && cursor.Read(message.time) &&
                   cursor.Read(message.instanceId);
        case kMessageBeginSampleWithMetadata:
        case kMessageEndSampleWithMetadata:
        case kMessageSampleWithMetadata:
        {
            uint8_t count = 0;
            if (!cursor.Read(sampleFlags) || !cursor.Read(message.markerId) || !cursor.Read(message.time) ||
                !cursor.Read(count))
                return false;
            message.values.resize(count);
            for (Value& value : message.values)
            {
                if (!ReadValue(cursor, value))
                    return false;
            }
            return true;
        }
        case kMessageCleanupThread:
            return cursor.Read(message.time);
        case kMessageFlowEvent:
            return cursor.Read(message.flowType) && cursor.Read(message.flowId);
        case kMessageCategoryInfo:
        {
            uint16_t color = 0, flags = 0;
            if (!cursor.Read(message.categoryId) || !cursor.Read(color) || !cursor.Read(flags) ||
                !cursor.ReadString(message.name))
                return false;
            message.flags = flags;
            capture.categories[message.categoryId] = message.name;
            return true;
        }
        case kMessageCategoryState:
        {
            uint16_t flags = 0;
            if (!cursor.Read(message.categoryId) || !cursor.Read(flags))
                return false;
            message.flags = flags;
            return true;
        }
        default:
            return false;
    }
}

// Parses a whole stream: the header, then blocks to the end.
inline Capture Read(const std::string& stream)
{
    using namespace profiling::proto;
    Capture capture;
    if (stream.size() < sizeof(Header))
    {
        capture.error = "shorter than the header";
        return capture;
    }
    memcpy(&capture.header, stream.data(), sizeof(Header));
    if (memcmp(capture.header.signature, "QF7K", 4) != 0 || capture.header.version != Header::kVersion)
    {
        capture.error = "bad header";
        return capture;
    }
    std::map<uint64_t, std::string> payloads;
    std::map<uint64_t, uint32_t> nextIndex;
    size_t offset = sizeof(Header);
    while (offset < stream.size())
    {
        BlockHeader header{};
        if (offset + sizeof(BlockHeader) > stream.size())
        {
            capture.error = "truncated block header at " + std::to_string(offset);
            return capture;
        }
        memcpy(&header, stream.data() + offset, sizeof(header));
        if (header.signature != BlockHeader::kSignature)
        {
            capture.error = "bad block signature at " + std::to_string(offset);
            return capture;
        }
        const size_t footerOffset = offset + sizeof(BlockHeader) + header.length;
        BlockFooter footer{};
        if (footerOffset + sizeof(BlockFooter) > stream.size())
        {
            capture.error = "truncated block at " + std::to_string(offset);
            return capture;
        }
        memcpy(&footer, stream.data() + footerOffset, sizeof(footer));
        if (footer.signature != BlockFooter::kSignature || footer.nextBlockIndex != header.blockIndex + 1)
        {
            capture.error = "bad block footer at " + std::to_string(footerOffset);
            return capture;
        }
        auto expected = nextIndex.find(header.threadId);
        if (expected != nextIndex.end() && expected->second != header.blockIndex)
        {
            capture.error = "block index gap at " + std::to_string(offset);
            return capture;
        }
        nextIndex[header.threadId] = header.blockIndex + 1;
        capture.blocks.push_back(Block{header.blockIndex, header.threadId, header.length, offset});
        payloads[header.threadId].append(stream, offset + sizeof(BlockHeader), header.length);
        offset = footerOffset + sizeof(BlockFooter);
    }
    // Global data first: markers must be known before samples refer to them.
    for (const auto& entry : payloads)
    {
        Cursor cursor(entry.second);
        std::vector<Message>& messages = capture.messages[entry.first];
        while (!cursor.AtEnd())
        {
            Message message;
            if (!ReadMessage(cursor, capture, message))
            {
                capture.error = "bad message in thread " + std::to_string(entry.first) + " at payload offset " +
                                std::to_string(cursor.Position());
                return capture;
            }
            messages.push_back(std::move(message));
        }
    }
    return capture;
}
} // namespace capture
