// The asset-bundle namespace: which paths it claims, entries handed on to the archives of loaded
// bundles, the mount that follows the archives, and the process's instance.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Interfaces/IAssetBundle.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
class AssetBundleFileSystemTest : public FileSystemTest
{
protected:
    static FileSystemHandler* HandlerOf(const char* path) { return GetFileSystem().GetHandlerForPath(path); }
    static std::string ReadAt(const char* path)
    {
        FileSystemEntry entry(path);
        return ReadWholeFile(entry);
    }

    AssetBundleFileSystem redirect{kMemFile, "archive:/"};
};

TEST_F(AssetBundleFileSystemTest, ClaimsThePathsThatBeginWithItsRoot)
{
    const std::pair<const char*, bool> claims[] = {
        {"archive:/", true}, {"archive:/CAB-1/level0", true},  {"archive:", false},
        {"archive", false},  {"ARCHIVE:/CAB-1/level0", false}, {"/data/archive:/CAB-1/level0", false},
    };
    for (const auto& [path, claimed] : claims)
    {
        EXPECT_EQ(redirect.CanHandle(path), claimed) << path;
        EXPECT_EQ(redirect.IsAbsoluteFilePath(path), claimed) << path;
    }
    EXPECT_EQ(redirect.ToAbsolute("archive:/CAB-1/level0"), "archive:/CAB-1/level0");
    EXPECT_EQ(redirect.ToAbsolute("CAB-1/level0"), "archive:/CAB-1/level0");
    EXPECT_EQ(redirect.ToAbsolute("/CAB-1/level0"), "archive:/CAB-1/level0");
}

TEST_F(AssetBundleFileSystemTest, EntriesOfLoadedBundlesAreServedByTheirArchives)
{
    EXPECT_EQ(HandlerOf("archive:/CAB-1/level0"), GetFileSystem().LocalFileSystem());
    ArchiveReaderHandle bundle = OpenMountableArchive({TextTestFile("level0", "scene")}, "CAB-1/");
    ASSERT_TRUE(redirect.AddArchive(bundle.get()));

    EXPECT_EQ(HandlerOf("archive:/CAB-1/level0"), &redirect);
    FileSystemEntry entry("archive:/CAB-1/level0");
    ASSERT_NE(entry.m_handler, nullptr);
    EXPECT_STREQ(entry.m_handler->Name(), "Archive");
    EXPECT_EQ(entry.m_ioHandler, entry.m_handler);
    EXPECT_EQ(ReadWholeFile(entry), "scene");
    EXPECT_FALSE(FileSystemEntry("archive:/CAB-2/level0").Exists());
    redirect.RemoveArchive(bundle.get());
}

TEST_F(AssetBundleFileSystemTest, LocalSpansComeFromTheBundlesArchive)
{
    const std::string path = temp.Path("bundle");
    WriteBinaryFile(path, MakeTestArchive({TextTestFile("level0", "scene")}, TestBlockKind::Raw, 64).Serialize());
    ArchiveReaderHandle bundle(OXLEN_NEW(ArchiveStorageReader, kMemFile)(kMemFile));
    ASSERT_EQ(bundle->Initialize(core::string(path.c_str()), 0), 0);
    bundle->SetMountPrefix("CAB-1/");
    ASSERT_TRUE(redirect.AddArchive(bundle.get()));
    core::string localPath;
    VFS::FileSize offset = 0;
    VFS::FileSize size = 0;
    EXPECT_TRUE(redirect.ToLocal(FileSystemEntry("archive:/CAB-1/level0"), localPath, offset, size));
    EXPECT_EQ(localPath, path.c_str());
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(ReadRawFile(path).substr(size_t(offset), 5), "scene");
    redirect.RemoveArchive(bundle.get());
}

TEST_F(AssetBundleFileSystemTest, StaysMountedUntilItsLastArchiveIsRemoved)
{
    ArchiveReaderHandle first = OpenMountableArchive({TextTestFile("level0", "one")}, "CAB-1/");
    ArchiveReaderHandle second = OpenMountableArchive({TextTestFile("level0", "two")}, "CAB-2/");
    ASSERT_TRUE(redirect.AddArchive(first.get()));
    ASSERT_TRUE(redirect.AddArchive(second.get()));
    redirect.RemoveArchive(first.get());
    EXPECT_EQ(HandlerOf("archive:/CAB-1/level0"), &redirect);
    EXPECT_FALSE(FileSystemEntry("archive:/CAB-1/level0").Exists());
    EXPECT_EQ(ReadAt("archive:/CAB-2/level0"), "two");
    redirect.RemoveArchive(second.get());
    EXPECT_EQ(HandlerOf("archive:/CAB-2/level0"), GetFileSystem().LocalFileSystem());
}

TEST_F(AssetBundleFileSystemTest, ADestroyedHandlerIsNoLongerMounted)
{
    ArchiveReaderHandle bundle = OpenMountableArchive({TextTestFile("level0", "scene")}, "CAB-1/");
    {
        AssetBundleFileSystem scoped(kMemFile, "bundles:/");
        ASSERT_TRUE(scoped.AddArchive(bundle.get()));
        EXPECT_EQ(HandlerOf("bundles:/CAB-1/level0"), &scoped);
    }
    EXPECT_EQ(HandlerOf("bundles:/CAB-1/level0"), GetFileSystem().LocalFileSystem());
}

TEST_F(AssetBundleFileSystemTest, AnEntryStillBoundToTheHandlerItselfGetsNoAnswers)
{
    FileEntryData entry;
    entry.m_handler = &redirect;
    entry.m_ioHandler = &redirect;
    entry.m_lastError = kFileSystemErrorAccessDenied;
    uint64_t count = 1;
    char byte = 0;
    dynamic_block_array<FileEntryInfo, 32> listing(kMemTempAlloc);
    EXPECT_FALSE(redirect.Open(entry, kReadPermission, kNormalBehavior));
    EXPECT_FALSE(redirect.Read(entry, 0, 1, &byte, &count, kFileReadNoFlags));
    EXPECT_FALSE(redirect.Read(entry, 1, &byte, &count, kFileReadNoFlags));
    EXPECT_FALSE(redirect.Write(entry, 0, 1, &byte, &count));
    EXPECT_FALSE(redirect.Write(entry, 1, &byte, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(redirect.Close(entry));
    EXPECT_FALSE(redirect.Seek(entry, 0, kBeginning));
    EXPECT_FALSE(redirect.SetLength(entry, 0));
    EXPECT_EQ(redirect.Position(entry), 0u);
    EXPECT_EQ(redirect.Size(entry), 0u);
    EXPECT_FALSE(redirect.IsDir(entry));
    EXPECT_FALSE(redirect.IsFile(entry));
    EXPECT_FALSE(redirect.CreateAsDir(entry));
    EXPECT_FALSE(redirect.Delete(entry, true));
    EXPECT_FALSE(redirect.Exists(entry));
    EXPECT_FALSE(redirect.Enumerate("archive:/", &listing, true, nullptr, kEnumerateAll));
    EXPECT_EQ(entry.m_lastError, kFileSystemErrorAccessDenied);
    EXPECT_STREQ(redirect.Name(), "ArchiveRedirect");
}

class RootNamingAssetBundle : public IAssetBundle
{
public:
    const char* GetAssetBundleRootPath() const override { return "bundles:/"; }
};

// The only test that asks for the process's instance, which lives on once created.
TEST(AssetBundleFileSystemInstance, IsCreatedOnceUnderTheModulesRootAndOnlyWithTheModule)
{
    ASSERT_EQ(GetIAssetBundle(), nullptr);
    EXPECT_EQ(GetAssetBundleFileSystem(), nullptr);
    RootNamingAssetBundle module;
    SetIAssetBundle(&module);
    AssetBundleFileSystem* instance = GetAssetBundleFileSystem();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(GetAssetBundleFileSystem(), instance);
    EXPECT_TRUE(instance->CanHandle("bundles:/CAB-1/level0"));
    EXPECT_FALSE(instance->CanHandle("archive:/CAB-1/level0"));
    SetIAssetBundle(nullptr);
    EXPECT_EQ(GetAssetBundleFileSystem(), instance);
}
} // namespace
