// An IFile behind an entry: opened only when the file is open, and on close freed only when the
// adapter owns it.
#include <gtest/gtest.h>

#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MultiBlocksMemoryFileData.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/Tests/MemoryFileSystemTestSupport.h"

namespace
{
class IFileAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        uint64_t written = 0;
        MemoryFile writer(kMemFile, store, kWritePermission);
        writer.Write(10, "xxxxxbytes", written);
    }
    void TearDown() override { store->Release(); }

    MemoryFileData* store = OXLEN_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile);
};

TEST_F(IFileAdapterTest, AFileThatIsNotOpenDoesNotOpen)
{
    MemoryFile file(kMemFile, store, kReadPermission);
    file.Close();
    FileSystemEntry entry = IFileAdapter::CreateFileSystemEntry(kMemFile, &file, false);
    FileAccessor accessor;
    EXPECT_FALSE(accessor.Open(entry, kReadPermission, kNormalBehavior));
    EXPECT_EQ(accessor.Size(), 0u);
    // The close still frees the adapter.
    accessor.Close();
}

TEST_F(IFileAdapterTest, ClosingFreesAnOwnedFileAndLeavesABorrowedOneToItsOwner)
{
    MemoryFile* owned = OXLEN_NEW(MemoryFile, kMemFile)(kMemFile, store, kReadPermission);
    MemoryFile borrowed(kMemFile, store, kReadPermission);
    EXPECT_EQ(store->GetRefCount(), 3);
    for (MemoryFile* file : {owned, &borrowed})
    {
        FileSystemEntry entry = IFileAdapter::CreateFileSystemEntry(kMemFile, file, file == owned);
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(entry, kReadPermission, kNormalBehavior));
        char read[5] = {};
        uint64_t actual = 0;
        EXPECT_TRUE(accessor.Read(5, 5, read, &actual, kFileReadNoFlags));
        EXPECT_EQ(std::string(read, 5), "bytes");
        EXPECT_TRUE(accessor.Close());
    }
    EXPECT_EQ(store->GetRefCount(), 2);
    EXPECT_TRUE(borrowed.IsOpen());
    EXPECT_EQ(borrowed.Size(), 10u);
}
} // namespace
