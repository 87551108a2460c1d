// What a handler answers for the operations it does not implement.
#include <functional>

#include <gtest/gtest.h>

#include "Runtime/Utilities/Hash128.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
class FileSystemHandlerTest : public FileSystemTest
{
protected:
    PrefixHandler handler{"Base", "base:/"};
    FileSystemEntry entry{"base:/file", handler};
    FileSystemEntry other{"base:/other", handler};
};

TEST_F(FileSystemHandlerTest, OperationsAHandlerLeavesOutFailOrGiveNeutralAnswers)
{
    // Unsupported operations record kFileSystemErrorNotSupported; the others fail or answer nothing
    // without an error.
    const struct
    {
        const char* operation;
        std::function<bool(FileSystemHandler&, FileSystemEntry&, FileSystemEntry&)> call;
        FileSystemError error;
    } cases[] = {
        {"IsHidden", [](auto& h, auto& e, auto&) { return h.IsHidden(e); }, kFileSystemErrorNotSupported},
        {"IsSymLink", [](auto& h, auto& e, auto&) { return h.IsSymLink(e); }, kFileSystemErrorNotSupported},
        {"IsReadOnly", [](auto& h, auto& e, auto&) { return h.IsReadOnly(e); }, kFileSystemErrorNotSupported},
        {"IsLocked", [](auto& h, auto& e, auto&) { return h.IsLocked(e); }, kFileSystemErrorNotSupported},
        {"Target", [](auto& h, auto& e, auto& o) { return h.Target(e, o); }, kFileSystemErrorNotSupported},
        {"Lock", [](auto& h, auto& e, auto&) { return h.Lock(e, kExclusive); }, kFileSystemErrorNotSupported},
        {"SetReadOnly", [](auto& h, auto& e, auto&) { return h.SetReadOnly(e, true); }, kFileSystemErrorNotSupported},
        {"Copy", [](auto& h, auto& e, auto& o) { return h.Copy(e, o); }, kFileSystemErrorNotSupported},
        {"AtomicMove", [](auto& h, auto& e, auto& o) { return h.AtomicMove(e, o); }, kFileSystemErrorNotSupported},
        {"MakeLocal", [](auto& h, auto& e, auto&) { return h.MakeLocal(e, false); }, kFileSystemErrorNotSupported},
        {"ToLocal",
         [](auto& h, auto& e, auto&) {
             core::string path(kMemTempAlloc);
             VFS::FileSize offset = 7, size = 7;
             return h.ToLocal(e, path, offset, size) || offset != 7 || size != 7;
         },
         kFileSystemErrorNotSupported},
        {"Touch", [](auto& h, auto& e, auto&) { return h.Touch(e); }, kFileSystemErrorNotSupported},
        {"SetFileTimeStamp", [](auto& h, auto& e, auto&) { return h.SetFileTimeStamp(e, DateTime(2020, 1, 2, 3, 4, 5, 0)); },
         kFileSystemErrorNotSupported},
        {"CreateFileWithContentAtomically",
         [](auto& h, auto& e, auto&) { return h.CreateFileWithContentAtomically(e, "abc", 3); },
         kFileSystemErrorNotSupported},
        {"LastModified", [](auto& h, auto& e, auto&) { return h.LastModified(e) != DateTime(); },
         kFileSystemErrorNotSupported},
        {"Parent",
         [](auto& h, auto& e, auto&) {
             core::string parent(kMemTempAlloc);
             return h.Parent(e, parent) || !parent.empty();
         },
         kFileSystemErrorNone},
        {"Filename", [](auto& h, auto& e, auto&) { return h.Filename(e) != nullptr; }, kFileSystemErrorNone},
        {"HasFastHash",
         [](auto& h, auto& e, auto&) {
             Hash128 hash;
             return h.HasFastHash(e, hash);
         },
         kFileSystemErrorNone},
        {"SetFlags", [](auto& h, auto& e, auto&) { return h.SetFlags(e, kAllFileFlags, 1); }, kFileSystemErrorNone},
        {"CreateAsFile", [](auto& h, auto& e, auto&) { return h.CreateAsFile(e); }, kFileSystemErrorNone},
        {"GetAssetGUID", [](auto& h, auto& e, auto&) { return h.GetAssetGUID(e).IsValid(); }, kFileSystemErrorNone},
        {"CanConvertToAbsolutePath", [](auto& h, auto& e, auto&) { return h.CanConvertToAbsolutePath(e.Path()); },
         kFileSystemErrorNone},
        {"ToPhysicalPath", [](auto& h, auto& e, auto&) { return !h.ToPhysicalPath(e.Path()).empty(); },
         kFileSystemErrorNone},
        {"ToLogicalPath", [](auto& h, auto& e, auto&) { return !h.ToLogicalPath(e.Path()).empty(); },
         kFileSystemErrorNone},
    };
    for (const auto& c : cases)
    {
        entry.m_lastError = kFileSystemErrorNone;
        EXPECT_FALSE(c.call(handler, entry, other)) << c.operation;
        EXPECT_EQ(entry.m_lastError, c.error) << c.operation;
    }
}

TEST_F(FileSystemHandlerTest, MoveToTrashDeletesTheEntryAndSucceedsWhateverTheDeletionGave)
{
    EXPECT_TRUE(handler.MoveToTrash(entry));
    EXPECT_EQ(handler.deletes, 1);
}

TEST_F(FileSystemHandlerTest, EntryQueriesOfAHandlerWithoutThemAnswerNothing)
{
    handler.exists = true;
    core::string localPath(kMemTempAlloc);
    VFS::FileSize offset = 0;
    VFS::FileSize size = 0;
    EXPECT_FALSE(entry.ToLocal(localPath, offset, size));
    EXPECT_FALSE(entry.IsReadOnly());
    EXPECT_FALSE(entry.SetReadOnly(true));
    EXPECT_EQ(entry.LastModified(), DateTime());
    FileSystemEntry parent;
    EXPECT_FALSE(entry.Parent(&parent));
    EXPECT_EQ(parent.m_handler, nullptr);
}
} // namespace
