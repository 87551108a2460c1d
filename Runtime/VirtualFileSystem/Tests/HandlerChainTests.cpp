// A chain of handlers: which member answers each operation.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Utilities/Hash128.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/HandlerChain.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

namespace
{
// A member that writes its name into a shared log whenever it is asked and gives the same answer to
// every question.
class RecordingMember : public PrefixHandler
{
public:
    RecordingMember(const char* name, std::vector<std::string>& log) : PrefixHandler(name, "chain:/"), m_Log(log) {}

    bool Open(FileEntryData& entry, FilePermission, FileAutoBehavior) override
    {
        // Like the local file system, a failed open leaves its own binding and per-open state.
        entry.m_handler = this;
        entry.m_ioHandler = this;
        entry.m_file = &m_OpenState;
        return Answer();
    }
    bool Close(FileEntryData& entry) override
    {
        m_Log.push_back(std::string(Name()) + " closed");
        entry.m_file = nullptr;
        return true;
    }
    bool Parent(const FileEntryData&, core::string&) override { return Answer(); }
    bool SetFlags(FileEntryData&, uint32_t, uint32_t) override { return Answer(); }
    bool CreateAsFile(FileEntryData&) override { return Answer(); }
    bool CreateAsDir(FileEntryData&) override { return Answer(); }
    bool Delete(FileEntryData&, bool) override { return Answer(); }
    bool Exists(const FileEntryData&) override { return Answer(); }
    bool Target(const FileEntryData&, FileSystemEntry&) override { return Answer(); }
    bool IsLocked(const FileEntryData&) override { return Answer(); }
    bool Lock(FileEntryData&, FileLockMode) override { return Answer(); }
    bool Copy(FileEntryData&, FileEntryData&) override { return Answer(); }
    bool AtomicMove(FileEntryData&, FileEntryData&) override { return Answer(); }
    bool HasFastHash(const FileEntryData&, Hash128&) override { return Answer(); }
    bool MakeLocal(FileEntryData&, bool) override { return Answer(); }
    bool ToLocal(const FileEntryData&, core::string&, VFS::FileSize&, VFS::FileSize&) override { return Answer(); }

    bool IsDir(const FileEntryData&) override { return true; }
    bool IsFile(const FileEntryData&) override { return true; }
    bool IsHidden(const FileEntryData&) override { return true; }
    bool IsSymLink(const FileEntryData&) override { return true; }
    DateTime LastModified(const FileEntryData&) override { return modified; }
    VFS::FileSize Size(const FileEntryData&) override { return size; }
    const char* Filename(const FileEntryData&) override { return filename; }
    OxlenGUID GetAssetGUID(const FileEntryData&) override { return guid; }
    core::string ToAbsolute(core::string_ref path) override
    {
        return keepsPaths ? core::string(path, kMemTempAlloc) : PrefixHandler::ToAbsolute(path);
    }
    bool Enumerate(const char*, dynamic_block_array<FileEntryInfo, 32>* out, bool, void**, FileEnumerationFlag) override
    {
        out->emplace_back();
        return answer;
    }

    bool answer = false;
    bool keepsPaths = false;
    VFS::FileSize size = 0;
    DateTime modified;
    const char* filename = nullptr;
    OxlenGUID guid;

private:
    bool Answer()
    {
        m_Log.push_back(Name());
        return answer;
    }

    std::vector<std::string>& m_Log;
    int m_OpenState = 0;
};

class HandlerChainTest : public FileSystemTest
{
protected:
    void SetUp() override { chain.First(&first).Then(&second); }

    std::vector<std::string> log;
    RecordingMember first{"first", log};
    RecordingMember second{"second", log};
    HandlerChain chain;
    FileSystemEntry entry{"chain:/file", chain};
    FileSystemEntry other{"chain:/other", chain};
};

TEST_F(HandlerChainTest, TheLastAddedMemberThatSucceedsEndsTheWalk)
{
    typedef std::function<bool(HandlerChain&, FileSystemEntry&, FileSystemEntry&)> Call;
    const struct
    {
        const char* operation;
        Call call;
    } operations[] = {
        {"Parent",
         [](auto& c, auto& e, auto&) {
             core::string parent(kMemTempAlloc);
             return c.Parent(e, parent);
         }},
        {"SetFlags", [](auto& c, auto& e, auto&) { return c.SetFlags(e, kAllFileFlags, 1); }},
        {"CreateAsFile", [](auto& c, auto& e, auto&) { return c.CreateAsFile(e); }},
        {"CreateAsDir", [](auto& c, auto& e, auto&) { return c.CreateAsDir(e); }},
        {"Delete", [](auto& c, auto& e, auto&) { return c.Delete(e, true); }},
        {"Exists", [](auto& c, auto& e, auto&) { return c.Exists(e); }},
        {"Target", [](auto& c, auto& e, auto& o) { return c.Target(e, o); }},
        {"IsLocked", [](auto& c, auto& e, auto&) { return c.IsLocked(e); }},
        {"Lock", [](auto& c, auto& e, auto&) { return c.Lock(e, kExclusive); }},
        {"Copy", [](auto& c, auto& e, auto& o) { return c.Copy(e, o); }},
        {"AtomicMove", [](auto& c, auto& e, auto& o) { return c.AtomicMove(e, o); }},
        {"HasFastHash",
         [](auto& c, auto& e, auto&) {
             Hash128 hash;
             return c.HasFastHash(e, hash);
         }},
        {"MakeLocal", [](auto& c, auto& e, auto&) { return c.MakeLocal(e, false); }},
        {"ToLocal",
         [](auto& c, auto& e, auto&) {
             core::string path(kMemTempAlloc);
             VFS::FileSize offset = 0, size = 0;
             return c.ToLocal(e, path, offset, size);
         }},
    };
    typedef std::vector<std::string> Log;
    const struct
    {
        bool firstAnswer, secondAnswer, result;
        Log asked;
    } walks[] = {
        {true, true, true, Log{"second"}},
        {true, false, true, Log{"second", "first"}},
        {false, false, false, Log{"second", "first"}},
    };
    for (const auto& operation : operations)
    {
        for (const auto& walk : walks)
        {
            first.answer = walk.firstAnswer;
            second.answer = walk.secondAnswer;
            log.clear();
            EXPECT_EQ(operation.call(chain, entry, other), walk.result) << operation.operation;
            EXPECT_EQ(log, walk.asked) << operation.operation;
        }
    }
}

TEST_F(HandlerChainTest, TheMemberThatOpensTheFileOwnsTheEntryAndFailedMembersAreCleanedUp)
{
    first.answer = true;
    ASSERT_TRUE(chain.Open(entry, kReadPermission, kNormalBehavior));
    EXPECT_EQ(log, (std::vector<std::string>{"second", "second closed", "first"}));
    EXPECT_EQ(entry.m_handler, &first);
    EXPECT_EQ(entry.m_ioHandler, &first);
    EXPECT_NE(entry.m_file, nullptr);

    first.answer = false;
    FileSystemEntry missing("chain:/missing", chain);
    EXPECT_FALSE(chain.Open(missing, kReadPermission, kNormalBehavior));
    EXPECT_EQ(missing.m_handler, &chain);
    EXPECT_EQ(missing.m_file, nullptr);
}

TEST_F(HandlerChainTest, QueriesAreAnsweredByTheMemberInWhichThePathExists)
{
    first.size = 11;
    first.modified = DateTime(2001, 2, 3, 4, 5, 6, 0);
    second.size = 22;
    second.modified = DateTime(2002, 2, 3, 4, 5, 6, 0);
    const struct
    {
        bool firstExists, secondExists;
        bool kinds;
        VFS::FileSize size;
        DateTime modified;
    } cases[] = {
        {true, false, true, 11, first.modified},
        {true, true, true, 22, second.modified},
        {false, false, false, 0, DateTime()},
    };
    for (const auto& c : cases)
    {
        first.answer = c.firstExists;
        second.answer = c.secondExists;
        EXPECT_EQ(chain.IsDir(entry), c.kinds) << c.size;
        EXPECT_EQ(chain.IsFile(entry), c.kinds) << c.size;
        EXPECT_EQ(chain.IsHidden(entry), c.kinds) << c.size;
        EXPECT_EQ(chain.IsSymLink(entry), c.kinds) << c.size;
        EXPECT_EQ(chain.Size(entry), c.size);
        EXPECT_EQ(chain.LastModified(entry), c.modified) << c.size;
    }
}

TEST_F(HandlerChainTest, NamesGUIDsAndAbsolutePathsComeFromTheFirstMemberWithAnAnswer)
{
    first.filename = "from-first";
    first.guid = OxlenGUID(1, 2, 3, 4);
    EXPECT_STREQ(chain.Filename(entry), "from-first");
    EXPECT_EQ(chain.GetAssetGUID(entry), OxlenGUID(1, 2, 3, 4));
    second.guid = OxlenGUID(5, 6, 7, 8);
    EXPECT_EQ(chain.GetAssetGUID(entry), OxlenGUID(5, 6, 7, 8));
    first.filename = nullptr;
    EXPECT_EQ(chain.Filename(entry), nullptr);

    EXPECT_EQ(std::string(chain.ToAbsolute("p").c_str()), "second|p");
    second.keepsPaths = true;
    EXPECT_EQ(std::string(chain.ToAbsolute("p").c_str()), "first|p");
    first.keepsPaths = true;
    EXPECT_EQ(std::string(chain.ToAbsolute("p").c_str()), "p");
}

TEST_F(HandlerChainTest, EveryMemberEnumeratesIntoTheSameList)
{
    dynamic_block_array<FileEntryInfo, 32> entries(kMemTempAlloc);
    void* cookie = nullptr;
    EXPECT_FALSE(chain.Enumerate("chain:/", &entries, false, &cookie, kEnumerateAll));
    EXPECT_EQ(entries.size(), 2u);
    first.answer = true;
    EXPECT_TRUE(chain.Enumerate("chain:/", &entries, false, &cookie, kEnumerateAll));
    EXPECT_EQ(entries.size(), 4u);
}

TEST_F(HandlerChainTest, TheChainItselfHoldsNoOpenFiles)
{
    EXPECT_EQ(entry.m_handler, &chain);
    EXPECT_EQ(entry.m_ioHandler, &chain);
    EXPECT_STREQ(chain.Name(), "Chain");
    char buffer[4];
    uint64_t count = 9;
    EXPECT_FALSE(chain.Read(entry, 4, buffer, &count, kFileReadNoFlags));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(chain.Read(entry, 0, 4, buffer, &count, kFileReadNoFlags));
    EXPECT_FALSE(chain.Write(entry, 4, "abcd", &count));
    EXPECT_FALSE(chain.Write(entry, 0, 4, "abcd", &count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(chain.Seek(entry, 0, kBeginning));
    EXPECT_EQ(chain.Position(entry), 0u);
    EXPECT_FALSE(chain.SetLength(entry, 0));
    EXPECT_FALSE(chain.Touch(entry));
    EXPECT_TRUE(chain.Close(entry));
    EXPECT_TRUE(log.empty());
}

TEST_F(HandlerChainTest, ClaimsAndAbsoluteTestsAskEveryMemberAndMoveToTrashDeletes)
{
    EXPECT_TRUE(chain.CanHandle("chain:/x"));
    EXPECT_FALSE(chain.CanHandle("elsewhere:/x"));
    EXPECT_FALSE(chain.IsAbsoluteFilePath("p"));
    first.absolute = true;
    EXPECT_TRUE(chain.IsAbsoluteFilePath("p"));

    EXPECT_FALSE(chain.MoveToTrash(entry));
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));
}

TEST_F(HandlerChainTest, FirstStartsTheChainAgain)
{
    chain.First(&first);
    second.answer = true;
    EXPECT_FALSE(chain.Exists(entry));
    EXPECT_EQ(log, std::vector<std::string>{"first"});
}
} // namespace
