#pragma once
// A small reader of memory snapshot files for the tests. It reads as a tool would, from the end: the
// trailer gives the directory, the directory the block section and the chapters, the block headers
// every chunk; each block's bytes are put together from its chunks. Any inconsistency is reported
// in `error` instead of being read past.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace snapshottest
{
constexpr uint32_t kHeadSignature = 0xAEABCDCD;
constexpr uint32_t kDirectorySignature = 0xCDCDAEAB;
constexpr uint32_t kTailSignature = 0xABCDCDAE;
constexpr uint32_t kSectionVersion = 0x20170724;
constexpr uint32_t kEntryTypes = 88;

struct BlockData
{
    uint64_t headerPosition = 0;
    uint64_t chunkSize = 0;
    uint64_t totalBytes = 0;
    std::vector<uint64_t> chunkPositions;
    std::string bytes;
};

struct ChapterData
{
    uint16_t format = 0;
    uint32_t blockIndex = 0;
    uint32_t entrySize = 0;  // formats 1 and 2
    uint32_t entryCount = 0; // formats 2 and 3
    uint64_t offset = 0;     // format 1
    std::vector<uint64_t> offsets;
    uint64_t totalSize = 0; // format 3
};

class Snapshot
{
public:
    std::string error;
    uint32_t headSignature = 0;
    uint64_t directoryPosition = 0;
    uint64_t blockSectionPosition = 0;
    uint32_t blockSectionVersion = 0;
    uint32_t chapterSectionVersion = 0;
    uint32_t chapterCount = 0;
    std::vector<uint64_t> chapterPositions;
    std::vector<BlockData> blocks;
    std::map<uint32_t, ChapterData> chapters;

    bool Ok() const { return error.empty(); }
    bool Has(uint32_t type) const { return chapters.count(type) != 0; }

    size_t Count(uint32_t type) const
    {
        auto found = chapters.find(type);
        if (found == chapters.end())
            return 0;
        return found->second.format == 1 ? 1 : found->second.entryCount;
    }

    // The bytes of entry `index` of a type ("" when it has none).
    std::string Entry(uint32_t type, size_t index = 0) const
    {
        auto found = chapters.find(type);
        if (found == chapters.end() || index >= Count(type))
            return std::string();
        const ChapterData& chapter = found->second;
        if (chapter.blockIndex >= blocks.size())
            return std::string();
        const std::string& bytes = blocks[chapter.blockIndex].bytes;
        uint64_t begin = 0;
        uint64_t end = 0;
        if (chapter.format == 1)
        {
            begin = chapter.offset;
            end = begin + chapter.entrySize;
        }
        else if (chapter.format == 2)
        {
            begin = uint64_t(chapter.entrySize) * index;
            end = begin + chapter.entrySize;
        }
        else
        {
            begin = chapter.offsets[index];
            end = index + 1 < chapter.offsets.size() ? chapter.offsets[index + 1] : chapter.totalSize;
        }
        if (end < begin || end > bytes.size())
            return std::string();
        return bytes.substr(begin, end - begin);
    }

    std::vector<std::string> Entries(uint32_t type) const
    {
        std::vector<std::string> out;
        for (size_t i = 0; i < Count(type); ++i)
            out.push_back(Entry(type, i));
        return out;
    }

    template <typename T>
    T Value(uint32_t type, size_t index = 0) const
    {
        T value{};
        const std::string bytes = Entry(type, index);
        if (bytes.size() == sizeof(T))
            memcpy(&value, bytes.data(), sizeof(T));
        return value;
    }

    template <typename T>
    std::vector<T> Values(uint32_t type) const
    {
        std::vector<T> out;
        for (size_t i = 0; i < Count(type); ++i)
            out.push_back(Value<T>(type, i));
        return out;
    }
};

class ByteReader
{
public:
    explicit ByteReader(const std::string& bytes) : m_Bytes(bytes) {}

    bool Seek(uint64_t position)
    {
        if (position > m_Bytes.size())
            return false;
        m_Position = position;
        return true;
    }
    template <typename T>
    bool Read(T& value)
    {
        if (m_Position + sizeof(T) > m_Bytes.size())
            return false;
        memcpy(&value, m_Bytes.data() + m_Position, sizeof(T));
        m_Position += sizeof(T);
        return true;
    }

private:
    const std::string& m_Bytes;
    uint64_t m_Position = 0;
};

inline Snapshot ReadSnapshot(const std::string& bytes)
{
    Snapshot snapshot;
    ByteReader reader(bytes);
    auto fail = [&](const std::string& what)
    {
        snapshot.error = what;
        return snapshot;
    };
    if (bytes.size() < 4 + 12 || !reader.Read(snapshot.headSignature) || snapshot.headSignature != kHeadSignature)
        return fail("no head signature");
    uint32_t tail = 0;
    if (!reader.Seek(bytes.size() - 12) || !reader.Read(snapshot.directoryPosition) || !reader.Read(tail) ||
        tail != kTailSignature)
        return fail("no trailer");

    uint32_t directorySignature = 0;
    if (!reader.Seek(snapshot.directoryPosition) || !reader.Read(directorySignature) ||
        directorySignature != kDirectorySignature || !reader.Read(snapshot.chapterSectionVersion) ||
        !reader.Read(snapshot.blockSectionPosition) || !reader.Read(snapshot.chapterCount))
        return fail("bad directory");
    for (uint32_t i = 0; i < snapshot.chapterCount; ++i)
    {
        uint64_t position = 0;
        if (!reader.Read(position))
            return fail("short directory");
        snapshot.chapterPositions.push_back(position);
    }

    uint32_t blockCount = 0;
    if (!reader.Seek(snapshot.blockSectionPosition) || !reader.Read(snapshot.blockSectionVersion) ||
        !reader.Read(blockCount))
        return fail("bad block section");
    for (uint32_t i = 0; i < blockCount; ++i)
    {
        BlockData block;
        if (!reader.Read(block.headerPosition))
            return fail("short block section");
        snapshot.blocks.push_back(block);
    }
    for (BlockData& block : snapshot.blocks)
    {
        if (!reader.Seek(block.headerPosition) || !reader.Read(block.chunkSize) || !reader.Read(block.totalBytes) ||
            block.chunkSize == 0)
            return fail("bad block header");
        const uint64_t chunks = (block.totalBytes + block.chunkSize - 1) / block.chunkSize;
        for (uint64_t k = 0; k < chunks; ++k)
        {
            uint64_t position = 0;
            if (!reader.Read(position))
                return fail("short block header");
            block.chunkPositions.push_back(position);
        }
        for (uint64_t k = 0; k < chunks; ++k)
        {
            const uint64_t length =
                k + 1 < chunks ? block.chunkSize : block.totalBytes - block.chunkSize * (chunks - 1);
            if (block.chunkPositions[k] + length > bytes.size())
                return fail("chunk beyond the file");
            block.bytes.append(bytes, block.chunkPositions[k], length);
        }
    }

    for (uint32_t type = 0; type < snapshot.chapterPositions.size(); ++type)
    {
        if (snapshot.chapterPositions[type] == 0)
            continue;
        ChapterData chapter;
        if (!reader.Seek(snapshot.chapterPositions[type]) || !reader.Read(chapter.format) ||
            !reader.Read(chapter.blockIndex))
            return fail("bad chapter");
        bool read = true;
        if (chapter.format == 1)
            read = reader.Read(chapter.entrySize) && reader.Read(chapter.offset);
        else if (chapter.format == 2)
            read = reader.Read(chapter.entrySize) && reader.Read(chapter.entryCount);
        else if (chapter.format == 3)
        {
            read = reader.Read(chapter.entryCount);
            for (uint32_t i = 0; read && i < chapter.entryCount; ++i)
            {
                uint64_t offset = 0;
                read = reader.Read(offset);
                chapter.offsets.push_back(offset);
            }
            read = read && reader.Read(chapter.totalSize);
        }
        else
            read = false;
        if (!read || chapter.blockIndex >= snapshot.blocks.size())
            return fail("bad chapter record");
        snapshot.chapters[type] = chapter;
    }
    return snapshot;
}

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline Snapshot ReadSnapshotFile(const std::string& path)
{
    return ReadSnapshot(ReadWholeFile(path));
}
} // namespace snapshottest
