// The archive file system: which archive serves a key, mounting and unmounting, listings, local
// spans, reads under "archive:/" through the virtual file system, and the data folder's archive.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
std::string ReadThrough(const std::string& path)
{
    FileSystemEntry entry(path.c_str());
    return ReadWholeFile(entry);
}

std::vector<std::string> Listed(ArchiveFileSystem& archives, const char* path, bool recursive)
{
    dynamic_block_array<FileEntryInfo, 32> out(kMemTempAlloc);
    EXPECT_TRUE(archives.Enumerate(path, &out, recursive, nullptr, kEnumerateAll)) << path;
    std::vector<std::string> names;
    for (size_t i = 0; i < out.size(); ++i)
        names.push_back(out[i].path);
    return names;
}

class ArchiveFileSystemTest : public FileSystemTest
{
protected:
    void TearDown() override { GetFileSystem().UnmountHandler(&archives); }

    FileSystemEntry Entry(const char* path) { return FileSystemEntry(path, archives); }

    ArchiveFileSystem archives{kMemFile, "archive:/"};
};

TEST_F(ArchiveFileSystemTest, TheNewestArchiveServesAKeyAndUnmountingItGivesTheKeyBack)
{
    ArchiveReaderHandle older =
        OpenMountableArchive({TextTestFile("shared", "older"), TextTestFile("only-older", "o")}, "");
    ArchiveReaderHandle newer = OpenMountableArchive({TextTestFile("shared", "newer!")}, "");
    ASSERT_TRUE(archives.MountArchive(older.get()));
    ASSERT_TRUE(archives.MountArchive(newer.get()));
    ASSERT_TRUE(GetFileSystem().MountHandler(&archives));
    EXPECT_EQ(ReadThrough("archive:/shared"), "newer!");
    ASSERT_TRUE(archives.UnmountArchive(newer.get()));
    EXPECT_EQ(ReadThrough("archive:/shared"), "older");
    EXPECT_EQ(ReadThrough("archive:/only-older"), "o");
    ASSERT_TRUE(archives.UnmountArchive(older.get()));
    EXPECT_FALSE(Entry("archive:/shared").Exists());
    EXPECT_FALSE(archives.HasMountedArchives());
}

TEST_F(ArchiveFileSystemTest, ArchivesUnderThePrefixesOfTheirBundlesAreReadThroughTheFileSystem)
{
    const std::vector<TestFile> files = MakeTestFiles({700, 90}, 60);
    ArchiveReaderHandle reader = OpenMountableArchive(files, "CAB-1/");
    ASSERT_TRUE(archives.MountArchive(reader.get()));
    ASSERT_TRUE(GetFileSystem().MountHandler(&archives));
    const std::string path = "archive:/CAB-1/" + files[0].path;
    EXPECT_EQ(FileSystemEntry(path.c_str()).m_handler, &archives);
    const std::string content = ReadThrough(path);
    EXPECT_EQ(std::vector<uint8_t>(content.begin(), content.end()), files[0].data);
    EXPECT_EQ(FileSystemEntry(path.c_str()).Size(), 700u);
    EXPECT_TRUE(FileSystemEntry("archive:/CAB-1/folder/file1.bin").IsFile());
    EXPECT_FALSE(FileSystemEntry("archive:/CAB-2/folder/file1.bin").Exists());

    FileSystemEntry entry(path.c_str());
    FileAccessor writer;
    EXPECT_FALSE(writer.Open(entry, kWritePermission, kNormalBehavior));
    EXPECT_FALSE(entry.CreateAsDir());
    EXPECT_FALSE(entry.Delete(false));
    ASSERT_TRUE(archives.UnmountArchive(reader.get()));
}

TEST_F(ArchiveFileSystemTest, ListingsWalkTheKeysBelowAnItem)
{
    TestArchive archive = MakeTestArchive({TextTestFile("top", "t"), TextTestFile("dir/a", "a"),
                                           TextTestFile("dir/sub/b", "b"), TextTestFile("dir-x", "x")},
                                          TestBlockKind::Raw, 64);
    archive.nodes.insert(archive.nodes.begin(), TestNode{0, 0, ArchiveStorageHeader::kNodeDirectory, "dir"});
    int result = -1;
    ArchiveReaderHandle reader = OpenArchiveBuffer(archive.Serialize(), result);
    ASSERT_EQ(result, 0);
    reader->SetMountDirectory("/bundle");
    ASSERT_TRUE(archives.MountArchive(reader.get()));

    EXPECT_EQ(Listed(archives, "archive:", false),
              (std::vector<std::string>{"/bundle/dir", "/bundle/dir-x", "/bundle/top"}));
    EXPECT_EQ(Listed(archives, "dir", true), (std::vector<std::string>{"dir/a", "dir/sub/b"}));
    EXPECT_EQ(Listed(archives, "dir/", false), (std::vector<std::string>{"dir/a"}));
    dynamic_block_array<FileEntryInfo, 32> out(kMemTempAlloc);
    EXPECT_FALSE(archives.Enumerate("nothing", &out, true, nullptr, kEnumerateAll));
    FileSystemEntry dir = Entry("dir");
    EXPECT_TRUE(dir.IsDir());
    FileSystemEntry parent;
    EXPECT_TRUE(Entry("dir/a").Parent(&parent));
    ASSERT_TRUE(archives.UnmountArchive(reader.get()));
}

TEST_F(ArchiveFileSystemTest, AnArchiveMountedByPathServesItsFolderAndGivesLocalSpans)
{
    const std::vector<TestFile> files = {TextTestFile("level0", "first file"),
                                         TextTestFile("sharedassets0.assets", "second")};
    const std::string path = temp.Path("data.oxlen3d");
    WriteBinaryFile(path, MakeTestArchive(files, TestBlockKind::Raw, 64).Serialize());
    ASSERT_TRUE(archives.MountArchive(path.c_str(), nullptr));
    EXPECT_FALSE(archives.MountArchive(path.c_str(), nullptr));
    ASSERT_TRUE(GetFileSystem().MountHandler(&archives));

    const std::string second = temp.Path("sharedassets0.assets");
    EXPECT_EQ(ReadThrough(second), "second");
    core::string localPath;
    uint64_t offset = 0;
    uint64_t size = 0;
    ASSERT_TRUE(GetLocalFileSystemName(core::string_ref(second.c_str()), localPath, offset, size));
    EXPECT_EQ(std::string(localPath.c_str()), path);
    EXPECT_EQ(ReadRawFile(path).substr(size_t(offset), size_t(size)), "second");
    FileSystemEntry missing = Entry((temp.Path("missing")).c_str());
    EXPECT_FALSE(archives.ToLocal(missing, localPath, offset, size));

    LogCapture log;
    log.Expect(LogType_Error, "Unable to open archive file: " + temp.Path("absent.oxlen3d"));
    EXPECT_FALSE(archives.MountArchive(temp.Path("absent.oxlen3d").c_str(), nullptr));
}

TEST_F(ArchiveFileSystemTest, TheDataFolderIsServedFromItsArchiveBeforeItsLooseFiles)
{
    const std::string data = temp.Path("Data");
    ASSERT_TRUE(FileSystemEntry(data.c_str()).CreateAsDir());
    WriteRawFile(data + "/loose.txt", "loose");
    WriteRawFile(data + "/shadowed.txt", "loose copy");
    const std::string archivePath = data + "/data.oxlen3d";
    WriteBinaryFile(archivePath,
                    MakeTestArchive({TextTestFile("shadowed.txt", "from the archive"), TextTestFile("level0", "scene")},
                                    TestBlockKind::Lz4Chunks, 64)
                        .Serialize());
    EXPECT_FALSE(GetFileSystem().MountDataFolderFileSystem(core::string_ref(data.c_str()),
                                                           core::string_ref((data + "/absent.oxlen3d").c_str())));
    {
        LogCapture log;
        ASSERT_TRUE(GetFileSystem().MountDataFolderFileSystem(core::string_ref(data.c_str()),
                                                              core::string_ref(archivePath.c_str())));
        EXPECT_EQ(log.Texts(LogType_Debug), std::vector<std::string>{"Loading player data from " + archivePath + "\n"});
    }
    EXPECT_EQ(ReadThrough(data + "/shadowed.txt"), "from the archive");
    EXPECT_EQ(ReadThrough(data + "/level0"), "scene");
    EXPECT_EQ(ReadThrough(data + "/loose.txt"), "loose");
    EXPECT_TRUE(FileSystemEntry((data + "/level0").c_str()).Exists());

    const std::string broken = temp.Path("broken.oxlen3d");
    WriteRawFile(broken, "OxlenFS");
    LogCapture log;
    log.Expect(LogType_Error, "Unable to read header from archive file: " + broken);
    EXPECT_FALSE(
        GetFileSystem().MountDataFolderFileSystem(core::string_ref(data.c_str()), core::string_ref(broken.c_str())));
    EXPECT_EQ(log.Texts(LogType_Debug),
              (std::vector<std::string>{"Loading player data from " + broken + "\n",
                                        "Failed to install Player data archive: " + broken + "!\n"}));
}

TEST_F(ArchiveFileSystemTest, ADataArchiveThatShadowsItsOwnFileCannotReadItself)
{
    const std::string data = temp.Path("Data");
    ASSERT_TRUE(FileSystemEntry(data.c_str()).CreateAsDir());
    const std::string archivePath = data + "/data.oxlen3d";
    WriteBinaryFile(archivePath, MakeTestArchive({TextTestFile("data.oxlen3d", "a node named like its archive"),
                                                  TextTestFile("level0", "scene")},
                                                 TestBlockKind::Lz4Chunks, 64)
                                     .Serialize());
    LogCapture log;
    ASSERT_TRUE(GetFileSystem().MountDataFolderFileSystem(core::string_ref(data.c_str()),
                                                          core::string_ref(archivePath.c_str())));
    // Reopened through the data folder, the archive's file is its own node: its reads fail instead
    // of reading through themselves without end.
    log.Expect(LogType_Error, "Archive file was modified while it was opened, and can no longer be accessed: ");
    FileAccessor file;
    ASSERT_TRUE(file.Open((data + "/level0").c_str(), kReadPermission, kNormalBehavior));
    char read[5] = {};
    uint64_t actual = 0;
    EXPECT_FALSE(file.Read(5, read, &actual, kFileReadNoFlags));
    EXPECT_EQ(actual, 0u);
}

} // namespace
