// The serialized-file reader over files of the file system, read through the file cacher and the
// read manager: missing and empty files, a file that lies inside a larger one, the temporary cacher
// for reading a whole file, and the resource images the file takes over.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Tests/SerializedFileTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
class SerializedFileOnDiskTest : public SerializedFileTest
{
protected:
    static void SetUpTestSuite() { FileSystem::Start(); }
    static void TearDownTestSuite() { FileSystem::Shutdown(); }

    void SetUp() override
    {
        SerializedFileTest::SetUp();
        InitializeAsyncReadManager();
    }
    void TearDown() override
    {
        CleanupAsyncReadManager();
        SerializedFileTest::TearDown();
    }

    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = temp.Path(name);
        WriteRawFile(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }

    TemporaryDirectory temp;
};

// A file opened from the file system through a file cacher of 7168-byte blocks; released with it.
class FileOnDisk
{
public:
    explicit FileOnDisk(const std::string& path, uint64_t offset = 0, uint64_t size = SerializedFile::kReadToEnd,
                        ResourceImageGroup* images = nullptr)
        : m_File(OXLEN_NEW(SerializedFile, kMemSerialization)(kMemSerialization))
    {
        ResourceImageGroup none;
        m_Result = m_File->InitializeRead(path.c_str(), images != nullptr ? *images : none, 7168, false,
                                          kNoTransferInstructionFlags, offset, size);
    }
    ~FileOnDisk() { m_File->Release(); }
    FileOnDisk(const FileOnDisk&) = delete;
    FileOnDisk& operator=(const FileOnDisk&) = delete;

    SerializedFileLoadError Result() const { return m_Result; }
    SerializedFile& File() { return *m_File; }

private:
    SerializedFile* m_File;
    SerializedFileLoadError m_Result;
};

TEST_F(SerializedFileOnDiskTest, AMissingFileAndAnEmptyOneAreToldApart)
{
    const std::string missing = temp.Path("missing.assets");
    const std::string empty = WriteFile("empty.assets", {});
    struct Case
    {
        std::string path;
        SerializedFileLoadError result;
        std::string message;
    };
    const Case cases[] = {
        {missing, kSerializedFileLoadErrorMissing, "Error loading the file '" + missing + "'. File does not exist."},
        {empty, kSerializedFileLoadErrorEmpty,
         "Error loading the file '" + empty + "'. File is either empty or corrupted, please verify the file contents."},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        log.Expect(LogType_Error, c.message);
        FileOnDisk file(c.path);
        EXPECT_EQ(file.Result(), c.result) << c.path;
        EXPECT_EQ(log.Count(LogType_Error), 1u) << c.path;
    }
}

// The serialized file starts 100 bytes into the stream and 50 other bytes follow it.
TEST_F(SerializedFileOnDiskTest, AFileInsideALargerOneIsReadFromItsOffset)
{
    const std::vector<uint8_t> thing = HandThingFile(22, false, 42, 1.5f, 7);
    std::vector<uint8_t> stream(100, 0xAB);
    stream.insert(stream.end(), thing.begin(), thing.end());
    stream.insert(stream.end(), 50, 0xCD);
    const std::string path = WriteFile("inside.bundle", stream);
    struct Case
    {
        uint64_t offset;
        uint64_t size;
        SerializedFileLoadError result;
    };
    const Case cases[] = {
        {100, thing.size(), kSerializedFileLoadErrorNone},
        {100, SerializedFile::kReadToEnd, kSerializedFileLoadErrorNone},
        // A size beyond the stream's end is the stream's end.
        {100, ~uint64_t(0) - 1, kSerializedFileLoadErrorNone},
        {100, thing.size() - 1, kSerializedFileLoadErrorUnknown},
        {stream.size() + 10, SerializedFile::kReadToEnd, kSerializedFileLoadErrorEmpty},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", size " << c.size);
        LogCapture log;
        if (c.result == kSerializedFileLoadErrorUnknown)
            log.Expect(LogType_Error, "Unknown error occurred while loading");
        if (c.result == kSerializedFileLoadErrorEmpty)
            log.Expect(LogType_Error, "File is either empty or corrupted");
        FileOnDisk file(path, c.offset, c.size);
        ASSERT_EQ(file.Result(), c.result);
        if (c.result != kSerializedFileLoadErrorNone)
            continue;
        EXPECT_EQ(file.File().GetReadOffset(), 100u);
        EXPECT_EQ(file.File().GetCacheReader()->GetCacheSize(), 7168u);
        SerializedFileTestThing& thing = Make<SerializedFileTestThing>();
        ASSERT_TRUE(
            file.File().ReadObject(1, kCreateRegistered, true, nullptr, nullptr, thing, *file.File().GetCacheReader()));
        EXPECT_EQ(thing.m_Value, 42);
        EXPECT_EQ(thing.m_Scale, 1.5f);
    }
}

TEST_F(SerializedFileOnDiskTest, AWholeFileIsReadThroughATemporaryCacherOfLargeBlocks)
{
    const std::string path = WriteFile("whole.assets", HandThingFile(22, false, 3, 0, 0));
    FileOnDisk file(path);
    ASSERT_EQ(file.Result(), kSerializedFileLoadErrorNone);
    CacheReaderBase* own = file.File().GetCacheReader();
    {
        SerializedFile::AutoFileCacherReadOverride sequential(&file.File());
        CacheReaderBase* temporary = file.File().GetCacheReader();
        ASSERT_NE(temporary, own);
        EXPECT_EQ(temporary->GetCacheSize(), 1048576u);
        SerializedFileTestThing& thing = Make<SerializedFileTestThing>();
        ASSERT_TRUE(file.File().ReadObject(1, kCreateRegistered, true, nullptr, nullptr, thing, *temporary));
        EXPECT_EQ(thing.m_Value, 3);
    }
    EXPECT_EQ(file.File().GetCacheReader(), own);

    // A file in memory has no file a cacher could read: it keeps its reader.
    OpenedFile inMemory(HandThingFile(22, false, 3, 0, 0));
    ASSERT_EQ(inMemory.Result(), kSerializedFileLoadErrorNone);
    CacheReaderBase* memory = inMemory.File().GetCacheReader();
    SerializedFile::AutoFileCacherReadOverride sequential(&inMemory.File());
    EXPECT_EQ(inMemory.File().GetCacheReader(), memory);
}

TEST_F(SerializedFileOnDiskTest, TheFileTakesOverItsResourceImages)
{
    const std::string resource = WriteFile("things.assets.res", std::vector<uint8_t>(300, 5));
    const std::string path = WriteFile("things.assets", HandThingFile(22, false, 3, 0, 0));
    ResourceImageGroup images;
    images.AddResourceImage(ResourceImageGroup::kResourceImage, resource.c_str());
    {
        LogCapture log;
        log.Expect(LogType_Error, "There is no resource image slot 3");
        images.AddResourceImage(3, resource.c_str());
    }
    FileOnDisk file(path, 0, SerializedFile::kReadToEnd, &images);
    ASSERT_EQ(file.Result(), kSerializedFileLoadErrorNone);
    for (const ResourceImage* image : images.resourceImages)
        EXPECT_EQ(image, nullptr);
    const ResourceImage* taken = file.File().GetResourceImageGroup().resourceImages[ResourceImageGroup::kResourceImage];
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetSize(), 300u);
    EXPECT_EQ(taken->GetImageData()[299], 5);
}
} // namespace
