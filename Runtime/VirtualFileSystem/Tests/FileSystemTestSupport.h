#pragma once
// Shared by the tests of the file layers: a fresh folder under the system's temporary directory,
// removed with everything in it when the test ends, a fixture that runs the virtual file system for
// a suite, plain helpers that set up and inspect files without going through the engine, whole-file
// reads and writes through an accessor, a table of seeks for single-file streams, the file counters
// with their profiler, and a handler that implements only what every handler must.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Profiler/Counter.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Utilities/FileCounters.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntryData.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

// A path that the engine's functions take as they are.
struct TestPath : std::string
{
    TestPath(std::string path) : std::string(std::move(path)) {}
    operator core::string_ref() const { return core::string_ref(data(), size()); }
};

class TemporaryDirectory
{
public:
    TemporaryDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "oxlen-files-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr)
            m_Path = buffer.data();
        EXPECT_FALSE(m_Path.empty()) << "mkdtemp failed for " << pattern;
    }
    ~TemporaryDirectory()
    {
        if (m_Path.empty())
            return;
        std::error_code error;
        // Leftover read-only folders would stop the removal.
        std::filesystem::permissions(m_Path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     error);
        std::filesystem::remove_all(m_Path, error);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    TestPath Path() const { return m_Path; }
    TestPath Path(const std::string& relative) const { return m_Path + "/" + relative; }

private:
    std::string m_Path;
};

inline void WriteRawFile(const std::string& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
}

inline std::string ReadRawFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// The whole file through an accessor; empty when it does not open for reading.
inline std::string ReadWholeFile(FileSystemEntry& entry)
{
    FileAccessor file;
    if (!file.Open(entry, kReadPermission, kNormalBehavior))
        return std::string();
    std::string content(size_t(file.Size()), '\0');
    uint64_t read = 0;
    EXPECT_TRUE(file.Read(content.size(), content.data(), &read, kFileReadNoFlags));
    content.resize(size_t(read));
    return content;
}

// Replaces the file's content through an accessor; false when any step fails.
inline bool WriteWholeFile(FileSystemEntry& entry, const std::string& content)
{
    FileAccessor file;
    uint64_t written = 0;
    return file.Open(entry, kWritePermission, kNormalBehavior) &&
           file.Write(content.size(), content.data(), &written) && written == content.size() && file.Close();
}

// One seek of a single-file stream from a known position: whether it is taken and where the file
// is afterwards.
struct SeekCase
{
    VFS::FileOffset offset;
    FileOrigin origin;
    bool taken;
    VFS::FileSize position;
};

// Each case on a fresh file from makeFile (an owning pointer), positioned at `start` first.
template <typename MakeFile>
void ExpectSeeks(const std::vector<SeekCase>& cases, VFS::FileSize start, MakeFile makeFile)
{
    for (const SeekCase& c : cases)
    {
        auto file = makeFile();
        ASSERT_TRUE(file->Seek(VFS::FileOffset(start), kBeginning));
        EXPECT_EQ(file->Seek(c.offset, c.origin), c.taken) << c.offset << " from " << c.origin;
        EXPECT_EQ(file->Position(), c.position) << c.offset << " from " << c.origin;
    }
}

inline bool RawExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found && !error;
}

// The virtual file system runs for the whole suite; each test gets its own temporary folder.
class FileSystemTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { FileSystem::Start(); }
    static void TearDownTestSuite() { FileSystem::Shutdown(); }

    TemporaryDirectory temp;
};

// The file counters live in the profiler: both run for the scope's lifetime, inside a running file
// system.
class FileCountersScope
{
public:
    FileCountersScope()
    {
        profiling::ProfilerManager::Initialize();
        FileSystem::InitializeCounters();
    }
    ~FileCountersScope()
    {
        FileCounters::Cleanup();
        profiling::ProfilerManager::Shutdown();
    }
    FileCountersScope(const FileCountersScope&) = delete;
    FileCountersScope& operator=(const FileCountersScope&) = delete;

    static uint64_t Value(uint16_t category, const char* name)
    {
        // A second request returns the record the counters created.
        return profiling::Counter::GetCounterValue(
            profiling::Counter::CreateCounterValue(category, name, 0x1000, 5, 3, sizeof(uint64_t), 0));
    }
};

// Claims the paths that begin with its prefix and implements only the operations every handler must,
// so that the rest answer as the interface's base does. It holds no files: queries answer `exists`,
// everything else fails. ToAbsolute tags the path with the handler's name, so that a test sees which
// handler converted it.
class PrefixHandler : public FileSystemHandler
{
public:
    PrefixHandler(const char* name, const char* prefix) : m_Name(name), m_Prefix(prefix) {}

    bool Open(FileEntryData&, FilePermission, FileAutoBehavior) override { return false; }
    bool Read(FileEntryData&, VFS::FileSize, uint64_t, void*, uint64_t* bytesRead, FileReadFlags) override
    {
        *bytesRead = 0;
        return false;
    }
    bool Read(FileEntryData&, uint64_t, void*, uint64_t* bytesRead, FileReadFlags) override
    {
        *bytesRead = 0;
        return false;
    }
    bool Write(FileEntryData&, VFS::FileSize, uint64_t, const void*, uint64_t* bytesWritten) override
    {
        *bytesWritten = 0;
        return false;
    }
    bool Write(FileEntryData&, uint64_t, const void*, uint64_t* bytesWritten) override
    {
        *bytesWritten = 0;
        return false;
    }
    bool Close(FileEntryData&) override { return true; }
    bool Seek(FileEntryData&, VFS::FileOffset, FileOrigin) override { return false; }
    VFS::FileSize Position(const FileEntryData&) override { return 0; }
    bool SetLength(FileEntryData&, VFS::FileSize) override { return false; }
    VFS::FileSize Size(const FileEntryData&) override { return 0; }

    bool CanHandle(core::string_ref path) const override { return path.starts_with(m_Prefix.c_str()); }
    core::string ToAbsolute(core::string_ref path) override
    {
        core::string tagged(m_Name.c_str(), kMemTempAlloc);
        tagged.append("|");
        tagged.append(path);
        return tagged;
    }
    bool IsAbsoluteFilePath(core::string_ref) override { return absolute; }
    void InitializeFileEntry(FileEntryData& entry) override
    {
        entry.m_handler = this;
        entry.m_ioHandler = this;
    }
    void DestroyFileEntry(FileEntryData&) override {}
    const char* Name() const override { return m_Name.c_str(); }
    bool IsDir(const FileEntryData&) override { return false; }
    bool IsFile(const FileEntryData&) override { return exists; }
    bool CreateAsDir(FileEntryData&) override { return false; }
    bool Delete(FileEntryData&, bool) override
    {
        ++deletes;
        return false;
    }
    bool Enumerate(const char*, dynamic_block_array<FileEntryInfo, 32>*, bool, void**, FileEnumerationFlag) override
    {
        return false;
    }
    bool Exists(const FileEntryData&) override { return exists; }

    bool absolute = false;
    bool exists = false;
    int deletes = 0;

private:
    std::string m_Name;
    std::string m_Prefix;
};
