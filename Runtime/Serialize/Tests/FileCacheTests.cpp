// The file cacher through the engine's read manager, and resource images: reads of every kind match
// the file, and reads that fail are reported instead of handing stale or partial bytes on.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
std::string FileCacheBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char(i * 29 + i / 251);
    return bytes;
}

class FileCacheTest : public FileSystemTest
{
protected:
    void SetUp() override { InitializeAsyncReadManager(); }
    void TearDown() override { CleanupAsyncReadManager(); }

    core::string MakeFile(const std::string& name, const std::string& bytes)
    {
        WriteRawFile(temp.Path(name), bytes);
        return core::string(temp.Path(name).c_str());
    }
};

TEST_F(FileCacheTest, ReadsThroughTheCacherMatchTheFile)
{
    const std::string bytes = FileCacheBytes(10000);
    const core::string path = MakeFile("data.bin", bytes);
    std::mt19937 random(5);
    for (size_t blockSize : {size_t(16), size_t(1000), size_t(7168)})
    {
        for (bool readAhead : {false, true})
        {
            SCOPED_TRACE("block size " + std::to_string(blockSize) + (readAhead ? ", read-ahead" : ""));
            FileCacherRead source(kMemTempAlloc, path, blockSize, readAhead);
            EXPECT_EQ(source.GetFileLength(), bytes.size());
            EXPECT_EQ(source.GetCacheSize(), blockSize);
            CachedReader reader;
            const size_t start = random() % 100;
            reader.InitRead(source, start, bytes.size() - start);
            for (size_t position = start; position < bytes.size();)
            {
                // Mostly small values, now and then more than a block.
                const size_t wanted = random() % 8 == 0 ? random() % (3 * blockSize) : random() % 9;
                const size_t size = std::min(wanted, bytes.size() - position);
                std::string read(size, '\xEE');
                if (size != 0)
                    reader.Read(read.data(), size);
                ASSERT_EQ(read, bytes.substr(position, size)) << "at " << position;
                position += size;
            }
            EXPECT_EQ(reader.End(), bytes.size());
        }
    }
}

TEST_F(FileCacheTest, ABlockPastTheEndIsEmpty)
{
    const core::string path = MakeFile("small.bin", FileCacheBytes(32));
    FileCacherRead source(kMemTempAlloc, path, 16, true);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    source.LockCacheBlock(1, &begin, &end);
    EXPECT_EQ(end - begin, 16);
    source.UnlockCacheBlock(1);
    source.LockCacheBlock(2, &begin, &end);
    EXPECT_EQ(begin, end);
    source.UnlockCacheBlock(2);
}

TEST_F(FileCacheTest, ADirectReadPastTheEndIsReportedAndTheRestIsZero)
{
    const std::string bytes = FileCacheBytes(40);
    const core::string path = MakeFile("direct.bin", bytes);
    FileCacherRead source(kMemTempAlloc, path, 16, false);
    std::string read(30, '\xEE');
    LogCapture log;
    log.Expect(LogType_Error, "m_FileSize - position < size");
    log.Expect(LogType_Error, "Could not read 30 bytes at offset 20 of the file");
    source.DirectRead(read.data(), 20, read.size());
    EXPECT_EQ(read, bytes.substr(20) + std::string(10, '\0'));
}

TEST_F(FileCacheTest, ABlockThatCannotBeReadIsReportedAndServedEmpty)
{
    const core::string path = MakeFile("gone.bin", FileCacheBytes(64));
    FileCacherRead source(kMemTempAlloc, path, 16, false);
    std::remove(temp.Path("gone.bin").c_str());
    LogCapture log;
    log.Expect(LogType_Error, "Could not open file " + temp.Path("gone.bin") + " for read");
    log.Expect(LogType_Error, "Could not read 16 bytes at offset 0 of the file '" + temp.Path("gone.bin") + "'");
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    source.LockCacheBlock(0, &begin, &end);
    EXPECT_EQ(begin, end);
    source.UnlockCacheBlock(0);
}

TEST_F(FileCacheTest, AResourceImageHoldsTheWholeFile)
{
    const std::string bytes = FileCacheBytes(3000);
    ResourceImage image(MakeFile("image.res", bytes));
    ASSERT_EQ(image.GetSize(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.GetImageData()), image.GetSize()), bytes);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetImageData()) % 16, 0u);
}

// Claims "short:/": every file says it holds 64 bytes but delivers only the first 10.
class ShortReadHandler : public PrefixHandler
{
public:
    ShortReadHandler() : PrefixHandler("Short", "short:/") { exists = true; }

    bool Open(FileEntryData&, FilePermission, FileAutoBehavior) override { return true; }
    bool Read(FileEntryData&, VFS::FileSize, uint64_t size, void* buffer, uint64_t* bytesRead, FileReadFlags) override
    {
        *bytesRead = std::min<uint64_t>(size, 10);
        memset(buffer, 0x11, size_t(*bytesRead));
        return true;
    }
    VFS::FileSize Size(const FileEntryData&) override { return 64; }
    bool IsAbsoluteFilePath(core::string_ref path) override { return CanHandle(path); }
};

TEST_F(FileCacheTest, AResourceImageThatCannotBeReadCompletelyIsEmpty)
{
    ShortReadHandler handler;
    ASSERT_TRUE(GetFileSystem().MountHandler(&handler));
    const core::string paths[] = {core::string("short:/image.res"), core::string(temp.Path("missing.res").c_str())};
    for (const core::string& path : paths)
    {
        LogCapture log;
        log.Expect(LogType_Error, "Resource image couldn't be loaded completely");
        ResourceImage image(path);
        EXPECT_EQ(image.GetImageData(), nullptr) << path.c_str();
        EXPECT_EQ(image.GetSize(), 0u) << path.c_str();
    }
    EXPECT_TRUE(GetFileSystem().UnmountHandler(&handler));
}
} // namespace
