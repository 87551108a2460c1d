#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Platkit_FileIO.h"
#include "External/platkit/Tests/ErrorStateTestSupport.h"
#include "External/platkit/Tests/TemporaryDirectory.h"

using namespace OxlenClassic;

namespace
{
constexpr uint32_t kRead = Platkit_FileIO_OpenFlags_Read;
constexpr uint32_t kWrite = Platkit_FileIO_OpenFlags_Write;
constexpr uint32_t kReadWrite = kRead | kWrite;
constexpr uint32_t kCreateNew = Platkit_FileIO_OpenFlags_CreateNew;
constexpr uint32_t kCreateOrTruncate = Platkit_FileIO_OpenFlags_CreateOrTruncate;

class FileIO : public testing::Test
{
protected:
    // Writes `content` to a new file in the test directory and returns its path.
    std::string MakeFile(const char* name, const std::string& content)
    {
        const std::string path = m_Directory.File(name);
        Platkit_ErrorState errorState = {};
        const Platkit_FileIO_SyncFile file = Platkit_FileIO_SyncOpen(path.c_str(), kWrite | kCreateNew, &errorState);
        Platkit_FileIO_SyncWrite(file, 0, content.data(), content.size(), &errorState);
        Platkit_FileIO_SyncClose(file, &errorState);
        EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
        return path;
    }

    TemporaryDirectory m_Directory;
};

TEST_F(FileIO, WritesReadsAndResizesAtOffsets)
{
    const std::string path = m_Directory.File("data.bin");
    Platkit_ErrorState errorState = {};
    const Platkit_FileIO_SyncFile file = Platkit_FileIO_SyncOpen(path.c_str(), kReadWrite | kCreateNew, &errorState);
    ASSERT_EQ(errorState.code, Platkit_ErrorCode::Success);
    ASSERT_NE(file, Platkit_FileIO_SyncFile_Invalid);

    EXPECT_EQ(Platkit_FileIO_SyncWrite(file, 0, "hello world", 11, &errorState), 11u);
    EXPECT_EQ(Platkit_FileIO_SyncWrite(file, 6, "WORLD", 5, &errorState), 5u);
    Platkit_FileIO_SyncFlush(file, &errorState);
    EXPECT_EQ(Platkit_FileIO_SyncGetFileSize(file, &errorState), 11u);

    char buffer[32] = {};
    EXPECT_EQ(Platkit_FileIO_SyncRead(file, 0, buffer, 11, &errorState), 11u);
    EXPECT_STREQ(buffer, "hello WORLD");

    // Reading past the end gives what is there, without error.
    memset(buffer, 0, sizeof(buffer));
    EXPECT_EQ(Platkit_FileIO_SyncRead(file, 6, buffer, sizeof(buffer), &errorState), 5u);
    EXPECT_STREQ(buffer, "WORLD");
    EXPECT_EQ(Platkit_FileIO_SyncRead(file, 100, buffer, sizeof(buffer), &errorState), 0u);

    Platkit_FileIO_SyncSetFileSize(file, 5, &errorState);
    EXPECT_EQ(Platkit_FileIO_SyncGetFileSize(file, &errorState), 5u);
    Platkit_FileIO_SyncSetFileSize(file, 4096, &errorState);
    EXPECT_EQ(Platkit_FileIO_SyncGetFileSize(file, &errorState), 4096u);
    EXPECT_EQ(Platkit_FileIO_SyncRead(file, 4095, buffer, 1, &errorState), 1u);
    EXPECT_EQ(buffer[0], 0);

    Platkit_FileIO_SyncClose(file, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
}

TEST_F(FileIO, CreatedFilesAreNotExecutable)
{
    const std::string path = m_Directory.File("created");
    const mode_t previous = umask(0);
    Platkit_ErrorState errorState = {};
    const Platkit_FileIO_SyncFile file = Platkit_FileIO_SyncOpen(path.c_str(), kWrite | kCreateNew, &errorState);
    umask(previous);
    Platkit_FileIO_SyncClose(file, &errorState);
    ASSERT_EQ(errorState.code, Platkit_ErrorCode::Success);
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666u);
}

TEST_F(FileIO, CreationFlagsKeepOrTruncateContent)
{
    const std::string path = MakeFile("existing", "content");
    Platkit_ErrorState errorState = {};
    Platkit_FileIO_SyncFile file = Platkit_FileIO_SyncOpen(path.c_str(), kReadWrite | kCreateNew, &errorState);
    EXPECT_EQ(Platkit_FileIO_SyncGetFileSize(file, &errorState), 7u);
    Platkit_FileIO_SyncClose(file, &errorState);

    file = Platkit_FileIO_SyncOpen(path.c_str(), kWrite | kCreateOrTruncate, &errorState);
    EXPECT_EQ(Platkit_FileIO_SyncGetFileSize(file, &errorState), 0u);
    Platkit_FileIO_SyncClose(file, &errorState);

    file = Platkit_FileIO_SyncOpen(m_Directory.File("fresh").c_str(), kWrite | kCreateOrTruncate, &errorState);
    EXPECT_NE(file, Platkit_FileIO_SyncFile_Invalid);
    Platkit_FileIO_SyncClose(file, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
}

TEST_F(FileIO, OpenRefusesBadFlagsWithoutTouchingTheFileSystem)
{
    const std::string path = m_Directory.File("never");
    for (const uint32_t flags : {0u, kCreateNew, kWrite | kCreateNew | kCreateOrTruncate, 12u})
    {
        Platkit_ErrorState errorState = {};
        EXPECT_EQ(Platkit_FileIO_SyncOpen(path.c_str(), flags, &errorState), Platkit_FileIO_SyncFile_Invalid);
        EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
        EXPECT_EQ(Explain(errorState), "Invalid argument (0x01000003) <argument name stripped>");
        EXPECT_NE(access(path.c_str(), F_OK), 0);
    }
    Platkit_ErrorState errorState = {};
    EXPECT_EQ(Platkit_FileIO_SyncOpen(nullptr, kRead, &errorState), Platkit_FileIO_SyncFile_Invalid);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
}

TEST_F(FileIO, OpenReportsMissingFilesAndDirectories)
{
    Platkit_ErrorState errorState = {};
    EXPECT_EQ(Platkit_FileIO_SyncOpen(m_Directory.File("missing").c_str(), kRead, &errorState),
              Platkit_FileIO_SyncFile_Invalid);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidPathname);
    EXPECT_EQ(errorState.nativeErrorCode, ENOENT);

    const std::string directoryText = "Invalid pathname (0x05000000) The pathname points to a directory";
    errorState = {};
    EXPECT_EQ(Platkit_FileIO_SyncOpen(m_Directory.Path().c_str(), kRead, &errorState), Platkit_FileIO_SyncFile_Invalid);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidPathname);
    EXPECT_EQ(Explain(errorState), directoryText);

    // Writing a directory fails in the system already, with its own error number.
    errorState = {};
    EXPECT_EQ(Platkit_FileIO_SyncOpen(m_Directory.Path().c_str(), kWrite, &errorState),
              Platkit_FileIO_SyncFile_Invalid);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidPathname);
    EXPECT_EQ(errorState.nativeErrorCode, EISDIR);
    EXPECT_EQ(Explain(errorState), directoryText + " (errno:0x00000015)");
}

TEST_F(FileIO, OpenWithoutPermissionIsNotAllowed)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    const std::string path = MakeFile("locked", "x");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    Platkit_ErrorState errorState = {};
    EXPECT_EQ(Platkit_FileIO_SyncOpen(path.c_str(), kRead, &errorState), Platkit_FileIO_SyncFile_Invalid);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::RequestedAccessIsNotAllowed);
    EXPECT_EQ(errorState.nativeErrorCode, EACCES);
}

TEST_F(FileIO, FailedTransfersAreIOErrorsWithErrno)
{
    const std::string path = MakeFile("readonly", "abc");
    Platkit_ErrorState errorState = {};
    const Platkit_FileIO_SyncFile file = Platkit_FileIO_SyncOpen(path.c_str(), kRead, &errorState);
    EXPECT_EQ(Platkit_FileIO_SyncWrite(file, 0, "x", 1, &errorState), 0u);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::IOError);
    EXPECT_EQ(errorState.nativeErrorCode, EBADF);
    errorState = {};
    Platkit_FileIO_SyncSetFileSize(file, 0, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::IOError);
    errorState = {};
    Platkit_FileIO_SyncClose(file, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);

    // The handle is closed now.
    char byte;
    for (const Platkit_FileIO_SyncFile handle :
         {file, Platkit_FileIO_SyncFile_Invalid, Platkit_FileIO_SyncFile{1} << 40})
    {
        errorState = {};
        EXPECT_EQ(Platkit_FileIO_SyncRead(handle, 0, &byte, 1, &errorState), 0u);
        EXPECT_EQ(errorState.code, Platkit_ErrorCode::IOError);
        EXPECT_EQ(errorState.nativeErrorCode, EBADF);
        errorState = {};
        EXPECT_EQ(Platkit_FileIO_SyncGetFileSize(handle, &errorState), 0u);
        EXPECT_EQ(errorState.code, Platkit_ErrorCode::IOError);
        errorState = {};
        Platkit_FileIO_SyncClose(handle, &errorState);
        EXPECT_EQ(errorState.code, Platkit_ErrorCode::IOError);
    }
}

TEST_F(FileIO, TransfersRefuseMissingBuffersAndOffsetsBeyondTheSystem)
{
    const std::string path = MakeFile("buffers", "abc");
    Platkit_ErrorState errorState = {};
    const Platkit_FileIO_SyncFile file = Platkit_FileIO_SyncOpen(path.c_str(), kReadWrite, &errorState);
    EXPECT_EQ(Platkit_FileIO_SyncRead(file, 0, nullptr, 1, &errorState), 0u);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    errorState = {};
    EXPECT_EQ(Platkit_FileIO_SyncWrite(file, 0, nullptr, 1, &errorState), 0u);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    errorState = {};
    char byte = 0;
    EXPECT_EQ(Platkit_FileIO_SyncWrite(file, UINT64_MAX, &byte, 1, &errorState), 0u);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::InvalidArgument);
    errorState = {};
    EXPECT_EQ(Platkit_FileIO_SyncRead(file, 0, nullptr, 0, &errorState), 0u);
    Platkit_FileIO_SyncClose(file, &errorState);
    EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
}

TEST(FileIONativeHandle, AcceptsOnlyPosixDescriptors)
{
    EXPECT_EQ(Platkit_FileIO_SyncFileFromNativeHandle(5, static_cast<Platkit_FileIO_NativeHandleType>(2)), -1);
    EXPECT_EQ(Platkit_FileIO_SyncFileFromNativeHandle(5, Platkit_FileIO_NativeHandleType::Posix), 5);
    EXPECT_EQ(Platkit_FileIO_SyncFileFromNativeHandle(-1, Platkit_FileIO_NativeHandleType::Posix), -1);
}

TEST(FileIOErrorState, HeldErrorMakesFileCallsDoNothing)
{
    Platkit_ErrorState errorState = {};
    errorState.code = Platkit_ErrorCode::Timeout;
    const Platkit_ErrorState before = errorState;
    EXPECT_EQ(Platkit_FileIO_SyncOpen("/", kRead, &errorState), Platkit_FileIO_SyncFile_Invalid);
    char byte;
    EXPECT_EQ(Platkit_FileIO_SyncRead(-1, 0, &byte, 1, &errorState), 0u);
    Platkit_FileIO_SyncClose(-1, &errorState);
    EXPECT_EQ(memcmp(&errorState, &before, sizeof(errorState)), 0);
}
} // namespace
