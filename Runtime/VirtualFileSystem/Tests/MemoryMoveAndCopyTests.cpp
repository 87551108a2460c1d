// Copying and moving between the local file system and the memory files under "mem:/", and within
// the memory files: the streamed paths, the backup of a replaced destination and its rollback.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
enum class Side
{
    Local,
    Memory,
};

struct Crossing
{
    Side from;
    Side to;
};

// Both ways between the local file system and the memory files.
const Crossing kBetweenLocalAndMemory[] = {{Side::Local, Side::Memory}, {Side::Memory, Side::Local}};

std::string CrossingName(const Crossing& crossing)
{
    const auto name = [](Side side) { return side == Side::Local ? "local" : "memory"; };
    return std::string(name(crossing.from)) + " to " + name(crossing.to);
}

// A socket file: listed like a file, but it cannot be opened for reading.
class SocketFile
{
public:
    explicit SocketFile(const std::string& path) : m_Socket(socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        EXPECT_LT(path.size(), sizeof(address.sun_path)) << path;
        strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        EXPECT_EQ(bind(m_Socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << path;
    }
    ~SocketFile() { close(m_Socket); }
    SocketFile(const SocketFile&) = delete;
    SocketFile& operator=(const SocketFile&) = delete;

private:
    int m_Socket;
};

class MemoryMoveAndCopyTest : public FileSystemTest
{
protected:
    // Memory nodes need no parents, but only a folder node takes everything below it along when
    // it is deleted.
    void SetUp() override
    {
        GetFileSystem().MountMemoryFileSystem();
        MakeFolder("mem:/moves");
    }
    void TearDown() override
    {
        FileSystemEntry("mem:/moves").Delete(true);
        GetFileSystem().UnmountMemoryFileSystem();
    }

    std::string Root(Side side, const std::string& name)
    {
        return side == Side::Local ? std::string(temp.Path(name)) : "mem:/moves/" + name;
    }

    static FileSystemEntry At(const std::string& path) { return FileSystemEntry(path.c_str()); }
    static void Write(const std::string& path, const std::string& content)
    {
        FileSystemEntry entry = At(path);
        EXPECT_TRUE(WriteWholeFile(entry, content)) << path;
    }
    static std::string Read(const std::string& path)
    {
        FileSystemEntry entry = At(path);
        return ReadWholeFile(entry);
    }
    static void MakeFolder(const std::string& path) { EXPECT_TRUE(At(path).CreateAsDir()) << path; }

    // A tree with a file larger than one copy chunk, an empty file and an empty folder, made and
    // checked through the engine so that it can live on either side.
    static void MakeTree(const std::string& root)
    {
        for (const char* folder : {"", "/sub", "/hollow"})
            MakeFolder(root + folder);
        Write(root + "/a.txt", "a");
        Write(root + "/sub/b.bin", std::string(70000, 'B'));
        Write(root + "/sub/empty.txt", "");
    }
    static void ExpectTree(const std::string& root)
    {
        EXPECT_EQ(Read(root + "/a.txt"), "a");
        EXPECT_EQ(Read(root + "/sub/b.bin"), std::string(70000, 'B'));
        EXPECT_TRUE(At(root + "/sub/empty.txt").IsFile());
        EXPECT_EQ(At(root + "/sub/empty.txt").Size(), 0u);
        EXPECT_TRUE(At(root + "/hollow").FolderExists());
    }
};

TEST_F(MemoryMoveAndCopyTest, CopiesAndMovesTreesAndFilesBetweenLocalAndMemoryFiles)
{
    const Crossing crossings[] = {
        {Side::Local, Side::Memory}, {Side::Memory, Side::Local}, {Side::Memory, Side::Memory}};
    int index = 0;
    for (const Crossing& c : crossings)
    {
        SCOPED_TRACE(CrossingName(c));
        const std::string n = std::to_string(index++);
        const std::string tree = Root(c.from, "tree" + n);
        MakeTree(tree);
        FileSystemEntry source = At(tree);
        FileSystemEntry copy = At(Root(c.to, "copy" + n));
        ASSERT_TRUE(source.CopyTo(copy, kFileSystemCopyMoveNone));
        ExpectTree(copy.Path());
        ExpectTree(tree);

        FileSystemEntry moved = At(Root(c.to, "moved" + n));
        ASSERT_TRUE(source.Move(moved, kFileSystemCopyMoveNone));
        EXPECT_FALSE(source.Exists());
        EXPECT_FALSE(At(tree + ".tmp").Exists());
        ExpectTree(moved.Path());

        Write(Root(c.from, "file" + n), "content");
        FileSystemEntry file = At(Root(c.from, "file" + n));
        FileSystemEntry fileMoved = At(Root(c.to, "file-moved" + n));
        ASSERT_TRUE(file.Move(fileMoved, kFileSystemCopyMoveNone));
        EXPECT_FALSE(file.Exists());
        EXPECT_EQ(Read(fileMoved.Path()), "content");
    }
}

TEST_F(MemoryMoveAndCopyTest, AReplacingMoveIntoMemoryFilesLeavesNoBackupBehind)
{
    WriteRawFile(temp.Path("new"), "new");
    Write("mem:/moves/old", "old");
    FileSystemEntry source(temp.Path("new"));
    FileSystemEntry destination("mem:/moves/old");
    ASSERT_TRUE(source.Move(destination, kFileSystemCopyMoveBackupDestination));
    EXPECT_EQ(Read("mem:/moves/old"), "new");
    EXPECT_FALSE(At("mem:/moves/old.bak").Exists());
    EXPECT_FALSE(RawExists(temp.Path("new")));
}

TEST_F(MemoryMoveAndCopyTest, MovingAFolderLeavesWhatItsTemporaryNameAlreadyHolds)
{
    for (const Crossing& c : kBetweenLocalAndMemory)
    {
        SCOPED_TRACE(CrossingName(c));
        const std::string tree = Root(c.from, "tree");
        MakeFolder(tree);
        Write(tree + "/a.txt", "a");
        Write(tree + ".tmp", "precious");
        FileSystemEntry source = At(tree);
        FileSystemEntry destination = At(Root(c.to, "moved"));
        ASSERT_TRUE(source.Move(destination, kFileSystemCopyMoveNone));
        EXPECT_FALSE(source.Exists());
        EXPECT_EQ(Read(Root(c.to, "moved") + "/a.txt"), "a");
        EXPECT_EQ(Read(tree + ".tmp"), "precious");
    }
}

TEST_F(MemoryMoveAndCopyTest, AReplacingMoveRefusesToOverwriteAnExistingBackup)
{
    for (const Crossing& c : kBetweenLocalAndMemory)
    {
        SCOPED_TRACE(CrossingName(c));
        const std::string from = Root(c.from, "new");
        const std::string to = Root(c.to, "old");
        Write(from, "new");
        Write(to, "old");
        Write(to + ".bak", "precious");
        FileSystemEntry source = At(from);
        FileSystemEntry destination = At(to);
        LogCapture log;
        log.Expect(LogType_Error, "Unable to keep a backup");
        EXPECT_FALSE(source.Move(destination, kFileSystemCopyMoveBackupDestination));
        EXPECT_EQ(log.Texts(LogType_Error),
                  std::vector<std::string>{"Unable to keep a backup for file move operation from '" + from + "' to '" +
                                           to + "': '" + to + ".bak' already exists.\n"});
        EXPECT_EQ(destination.m_lastError, kFileSystemErrorAlreadyExists);
        EXPECT_EQ(Read(from), "new");
        EXPECT_EQ(Read(to), "old");
        EXPECT_EQ(Read(to + ".bak"), "precious");
    }
}

TEST_F(MemoryMoveAndCopyTest, AFailedReplacingMoveBetweenLocalAndMemoryFilesRestoresTheDestination)
{
    {
        SCOPED_TRACE("local to memory");
        MakeFolder(temp.Path("tree"));
        WriteRawFile(temp.Path("tree/good"), "good");
        SocketFile unreadable(temp.Path("tree/socket"));
        MakeFolder("mem:/moves/old");
        Write("mem:/moves/old/keep", "keep");
        FileSystemEntry source(temp.Path("tree"));
        FileSystemEntry destination("mem:/moves/old");
        EXPECT_FALSE(source.Move(destination, kFileSystemCopyMoveBackupDestination));
        EXPECT_EQ(Read("mem:/moves/old/keep"), "keep");
        EXPECT_FALSE(At("mem:/moves/old/good").Exists());
        EXPECT_FALSE(At("mem:/moves/old.bak").Exists());
        EXPECT_EQ(ReadRawFile(temp.Path("tree/good")), "good");
    }
    {
        SCOPED_TRACE("memory to local");
        MakeFolder("mem:/moves/tree");
        Write("mem:/moves/tree/good", "good");
        // A memory file open for writing cannot be opened for reading.
        FileAccessor writer;
        ASSERT_TRUE(writer.Open("mem:/moves/tree/busy", kWritePermission, kNormalBehavior));
        MakeFolder(temp.Path("old"));
        WriteRawFile(temp.Path("old/keep"), "keep");
        FileSystemEntry source("mem:/moves/tree");
        FileSystemEntry destination(temp.Path("old"));
        EXPECT_FALSE(source.Move(destination, kFileSystemCopyMoveBackupDestination));
        EXPECT_EQ(ReadRawFile(temp.Path("old/keep")), "keep");
        EXPECT_FALSE(RawExists(temp.Path("old/good")));
        EXPECT_FALSE(RawExists(temp.Path("old.bak")));
        EXPECT_EQ(Read("mem:/moves/tree/good"), "good");
        EXPECT_TRUE(writer.Close());
    }
}
} // namespace
