#pragma once
// Shared by the tests of the file layers: a fresh folder under the system's temporary directory,
// removed with everything in it when the test ends, a fixture that runs the virtual file system for
// a suite, and plain helpers that set up and inspect files without going through the engine.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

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
