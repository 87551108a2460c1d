// The local handler's queries and changes of single entries, its folders, the free disk space and
// the error codes it records.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/HostFolders.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
class LocalFileSystemOperationsTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        WriteRawFile(temp.Path("file"), "12345");
        WriteRawFile(temp.Path(".hidden"), "x");
        std::filesystem::create_directories(temp.Path("folder"));
        std::filesystem::create_symlink(temp.Path("file"), temp.Path("link"));
    }
    static FileSystemEntry Entry(const std::string& path) { return FileSystemEntry(path.c_str()); }

    LocalFileSystemPosix local;
};

TEST_F(LocalFileSystemOperationsTest, QueriesAndChangesAnswerForWhatIsOnDisk)
{
    typedef std::function<bool(LocalFileSystemPosix&, FileSystemEntry&)> Call;
    const struct
    {
        const char* operation;
        const char* path;
        Call call;
        bool result;
    } cases[] = {
        {"IsHidden", ".hidden", [](auto& l, auto& e) { return l.IsHidden(e); }, false},
        {"IsSymLink", "link", [](auto& l, auto& e) { return l.IsSymLink(e); }, true},
        {"IsSymLink", "file", [](auto& l, auto& e) { return l.IsSymLink(e); }, false},
        {"IsReadOnly", "file", [](auto& l, auto& e) { return l.IsReadOnly(e); }, false},
        {"IsReadOnly", "missing", [](auto& l, auto& e) { return l.IsReadOnly(e); }, false},
        {"SetReadOnly", "missing", [](auto& l, auto& e) { return l.SetReadOnly(e, true); }, false},
        {"Touch", "file", [](auto& l, auto& e) { return l.Touch(e); }, true},
        {"Touch", "missing", [](auto& l, auto& e) { return l.Touch(e); }, false},
        {"SetFileTimeStamp", "missing", [](auto& l, auto& e) { return l.SetFileTimeStamp(e, DateTime()); }, false},
        {"SetLength", "missing/file", [](auto& l, auto& e) { return l.SetLength(e, 1); }, false},
        {"MakeLocal", "file", [](auto& l, auto& e) { return l.MakeLocal(e, false); }, true},
        {"MakeLocal", "file", [](auto& l, auto& e) { return l.MakeLocal(e, true); }, false},
        {"MakeLocal", "missing", [](auto& l, auto& e) { return l.MakeLocal(e, false); }, false},
        {"Target", "missing", [](auto& l, auto& e) {
             FileSystemEntry target;
             return l.Target(e, target);
         }, false},
        {"CanHandle", "mem:/anything", [](auto& l, auto& e) { return l.CanHandle(e.Path()); }, true},
        {"CanConvertToAbsolutePath", "rel", [](auto& l, auto& e) { return l.CanConvertToAbsolutePath(e.Path()); },
         true},
    };
    for (const auto& c : cases)
    {
        FileSystemEntry entry = Entry(temp.Path(c.path));
        EXPECT_EQ(c.call(local, entry), c.result) << c.operation << " " << c.path;
    }
    EXPECT_STREQ(local.Name(), "Local");
}

TEST_F(LocalFileSystemOperationsTest, ReadOnlyTakesEveryWriteBitAndWritableGivesTheOwnerOneBack)
{
    for (const char* name : {"file", "folder"})
    {
        FileSystemEntry entry = Entry(temp.Path(name));
        chmod(entry.Path(), 0666);
        ASSERT_TRUE(entry.SetReadOnly(true)) << name;
        EXPECT_TRUE(entry.IsReadOnly()) << name;
        struct stat status;
        ASSERT_EQ(stat(entry.Path(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0444u) << name;
        ASSERT_TRUE(entry.SetReadOnly(false)) << name;
        EXPECT_FALSE(entry.IsReadOnly()) << name;
        ASSERT_EQ(stat(entry.Path(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0644u) << name;
    }
    // Through a link the file it points to changes, with the file's own bits.
    FileSystemEntry link = Entry(temp.Path("link"));
    chmod(temp.Path("file").c_str(), 0640);
    ASSERT_TRUE(link.SetReadOnly(true));
    struct stat status;
    ASSERT_EQ(stat(temp.Path("file").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0440u);

    // The owner's bits decide only for other users: the superuser may write anyway.
    if (geteuid() != 0)
    {
        FileAccessor writer;
        EXPECT_FALSE(writer.Open(temp.Path("file").c_str(), kWritePermission, kNormalBehavior));
    }
}

TEST_F(LocalFileSystemOperationsTest, TimeStampsAreSetReadAndMovedToNow)
{
    FileSystemEntry entry = Entry(temp.Path("file"));
    const DateTime stamp(2001, 2, 3, 4, 5, 6, 0);
    ASSERT_TRUE(local.SetFileTimeStamp(entry, stamp));
    EXPECT_EQ(entry.LastModified(), stamp);
    ASSERT_TRUE(local.Touch(entry));
    EXPECT_GT(entry.LastModified(), stamp);
    EXPECT_EQ(Entry(temp.Path("missing")).LastModified(), DateTime());
}

TEST_F(LocalFileSystemOperationsTest, ParentAndFilenameSplitTheLastComponentOff)
{
    const struct
    {
        const char* path;
        bool hasParent;
        const char* parent;
        const char* filename;
    } cases[] = {
        {"/one/two/three", true, "/one/two", "three"},
        {"/one/two/", true, "/one", ""},
        {"a\\b\\c", true, "a/b", "c"},
        {"/top", true, "", "top"},
        {"name", false, "", "name"},
    };
    for (const auto& c : cases)
    {
        FileSystemEntry entry(c.path);
        core::string parent(kMemTempAlloc);
        EXPECT_EQ(local.Parent(entry, parent), c.hasParent) << c.path;
        EXPECT_STREQ(parent.c_str(), c.parent) << c.path;
        EXPECT_STREQ(local.Filename(entry), c.filename) << c.path;
    }
    FileSystemEntry parent;
    ASSERT_TRUE(Entry(temp.Path("folder/inner")).Parent(&parent));
    EXPECT_EQ(std::string(parent.Path()), temp.Path("folder"));
    EXPECT_TRUE(parent.FolderExists());
}

TEST_F(LocalFileSystemOperationsTest, TargetResolvesLinksToTheFileTheyNameAndSetLengthResizesByPath)
{
    FileSystemEntry target;
    ASSERT_TRUE(local.Target(Entry(temp.Path("folder/../link")), target));
    EXPECT_EQ(std::string(target.Path()), std::filesystem::canonical(temp.Path("file")).string());
    EXPECT_EQ(target.m_handler, GetFileSystem().LocalFileSystem());

    FileSystemEntry file = Entry(temp.Path("file"));
    EXPECT_TRUE(local.SetLength(file, 2));
    EXPECT_EQ(ReadRawFile(temp.Path("file")), "12");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(file, kReadWritePermission, kNormalBehavior));
    EXPECT_TRUE(accessor.SetLength(4));
    EXPECT_EQ(accessor.Size(), 4u);
    EXPECT_EQ(ReadRawFile(temp.Path("file")), std::string("12\0\0", 4));
}

TEST_F(LocalFileSystemOperationsTest, ALocalFileIsItsOwnLocalForm)
{
    core::string path(kMemTempAlloc);
    VFS::FileSize offset = 9;
    VFS::FileSize size = 9;
    ASSERT_TRUE(Entry(temp.Path("file")).ToLocal(path, offset, size));
    EXPECT_EQ(std::string(path.c_str()), temp.Path("file"));
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(size, 5u);
    offset = 9;
    EXPECT_FALSE(Entry(temp.Path("missing")).ToLocal(path, offset, size));
    EXPECT_EQ(offset, 9u);
    EXPECT_EQ(std::string(path.c_str()), temp.Path("file"));
}

TEST_F(LocalFileSystemOperationsTest, AvailableDiskSpaceComesFromTheVolumeOrFailsWithTheSystemsError)
{
    uint64_t bytes = 0;
    ASSERT_TRUE(GetFileSystem().GetAvailableDiskSpace(temp.Path().c_str(), bytes));
    EXPECT_GT(bytes, 0u);

    bytes = 77;
    LogCapture log;
    EXPECT_FALSE(GetFileSystem().GetAvailableDiskSpace("", bytes));
    EXPECT_FALSE(local.GetAvailableDiskSpace(temp.Path("missing").c_str(), bytes));
    EXPECT_EQ(bytes, 77u);
    EXPECT_EQ(log.Texts(LogType_Debug),
              (std::vector<std::string>{"statvfs failed with errno=2; path was \n",
                                        "statvfs failed with errno=2; path was " + temp.Path("missing") + "\n"}));
}

TEST_F(LocalFileSystemOperationsTest, ApplicationFoldersFollowTheApplicationPath)
{
    char saved[sizeof(LocalFileSystemHandler::applicationPath)];
    memcpy(saved, LocalFileSystemHandler::applicationPath, sizeof(saved));
    strcpy(LocalFileSystemHandler::applicationPath, "/bundle/Player.app");
    EXPECT_STREQ(local.GetApplicationPath().c_str(), "/bundle/Player.app");
    EXPECT_STREQ(local.GetExecutablePath().c_str(), "/bundle/Player.app");
    EXPECT_STREQ(local.GetApplicationFolder().c_str(), "/bundle");
    EXPECT_STREQ(local.GetApplicationContentsPath().c_str(), "/bundle/Data");
    EXPECT_STREQ(local.GetApplicationManagedPath().c_str(), "/bundle/Data/Managed");
    EXPECT_STREQ(local.GetSharedApplicationDataFolder().c_str(), "");
    EXPECT_STREQ(local.LastErrorMessage().c_str(), "");
    EXPECT_EQ(local.LastError(), 0);
    memcpy(LocalFileSystemHandler::applicationPath, saved, sizeof(saved));
}

TEST_F(LocalFileSystemOperationsTest, TheCacheFolderIsCreatedInsideTheUserFolder)
{
    const char* home = getenv("HOME");
    const std::string savedHome = home != nullptr ? home : "";
    setenv("HOME", temp.Path().c_str(), 1);
    {
        LogCapture log;
        EXPECT_EQ(std::string(local.GetUserAppCacheFolder().c_str()), temp.Path(".config/oxlen3d/Caches"));
    }
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path(".config/oxlen3d/Caches")));
    unsetenv("HOME");
    EXPECT_EQ(std::string(local.GetUserAppCacheFolder().c_str()), "");
    if (home != nullptr)
        setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(LocalFileSystemOperationsTest, TheDevicesFoldersAreTheOnesTheHostReports)
{
    const std::string bundle = temp.Path("bundle");
    const std::string library = temp.Path("Library");
    const std::string caches = temp.Path("Library/Caches");
    const std::string documents = temp.Path("Documents");
    ASSERT_TRUE(SetHostFolders(bundle.c_str(), library.c_str(), caches.c_str(), documents.c_str()));
    FileSystem& fileSystem = GetFileSystem();
    EXPECT_EQ(std::string(fileSystem.GetApplicationPath().c_str()), bundle);
    EXPECT_EQ(std::string(fileSystem.GetApplicationFolder().c_str()), bundle);
    EXPECT_EQ(std::string(fileSystem.LocalFileSystem()->GetApplicationContentsPath().c_str()), bundle + "/Data");
    EXPECT_EQ(std::string(fileSystem.GetUserAppDataFolder().c_str()), library);
    EXPECT_EQ(std::string(fileSystem.LocalFileSystem()->GetUserAppCacheFolder().c_str()), caches);
    EXPECT_EQ(std::string(systeminfo::GetPersistentDataPath().c_str()), documents);
    EXPECT_EQ(std::string(systeminfo::GetTemporaryCachePath().c_str()), caches);

    // A folder too long for the file system's paths is refused and nothing changes.
    const std::string tooLong(kMaxHostFolderLength + 1, 'x');
    EXPECT_FALSE(SetHostFolders(bundle.c_str(), tooLong.c_str(), nullptr, nullptr));
    EXPECT_EQ(std::string(fileSystem.GetUserAppDataFolder().c_str()), library);
    ASSERT_TRUE(SetHostFolders(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(std::string(fileSystem.GetApplicationPath().c_str()), "");
}

TEST_F(LocalFileSystemOperationsTest, FailuresRecordTheFileSystemsErrorCodes)
{
    // The codes are fixed: scripts and tools read them as numbers.
    const struct
    {
        const char* failure;
        std::function<FileSystemError(const TemporaryDirectory&)> provoke;
        int code;
    } cases[] = {
        {"none",
         [](const auto& t) {
             FileSystemEntry entry(t.Path("new"));
             entry.CreateAsDir();
             return entry.m_lastError;
         },
         0},
        {"not found",
         [](const auto& t) {
             FileSystemEntry entry(t.Path("missing/child"));
             entry.CreateAsDir();
             return entry.m_lastError;
         },
         1},
        {"already exists",
         [](const auto& t) {
             FileSystemEntry entry(t.Path("folder"));
             entry.CreateAsDir();
             return entry.m_lastError;
         },
         7},
        // The kernel's own folders refuse new entries to everyone, the superuser too.
        {"access denied",
         [](const auto&) {
             FileSystemEntry entry("/sys/oxlen-file-system-test");
             entry.CreateAsDir();
             return entry.m_lastError;
         },
         9},
        {"cross device",
         [](const auto& t) {
             FileSystemEntry from(t.Path("file"));
             FileSystemEntry to("/dev/shm/oxlen-file-system-test");
             if (from.m_handler->AtomicMove(from, to))
                 unlink(to.Path());
             return from.m_lastError;
         },
         10},
        {"unknown",
         [](const auto& t) {
             // A folder cannot be opened for writing (EISDIR).
             FileSystemEntry entry(t.Path("folder"));
             entry.m_ioHandler->Open(entry, kWritePermission, kNormalBehavior);
             const FileSystemError error = entry.m_lastError;
             entry.m_ioHandler->Close(entry);
             return error;
         },
         14},
        {"not supported",
         [](const auto&) {
             PrefixHandler handler("Bare", "bare:/");
             FileSystemEntry entry("bare:/file", handler);
             handler.Touch(entry);
             return entry.m_lastError;
         },
         15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(c.provoke(temp)), c.code) << c.failure;
}
} // namespace
