#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/Profiler/ObjectMemoryProfiler/ObjectMemoryProfiler.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
struct Record
{
    int instanceId = 0;
    uint64_t size = 0;
    int referenceIndex = 0;
    int reason = 0;
    std::string name;
    std::string className;
};

struct Profile
{
    std::vector<int> references;
    int entryCount = 0;
    std::vector<Record> records;
    std::string error;
};

// Reads the words as a tool does; any inconsistency is reported in `error`.
class ProfileReader
{
public:
    explicit ProfileReader(const dynamic_array<int>& words) : m_Words(words.begin(), words.end()) {}

    Profile Read()
    {
        Profile profile;
        int count = 0;
        if (Next() != 1 || Next() != 2 || !NextInto(count) || count < 0)
            return Fail(profile, "bad opening words");
        for (int i = 0; i < count; ++i)
            profile.references.push_back(Next());
        if (!NextInto(profile.entryCount))
            return Fail(profile, "no entry count");
        for (int i = 0; i < profile.entryCount; ++i)
        {
            Record record;
            record.instanceId = Next();
            const uint32_t low = uint32_t(Next());
            const uint32_t high = uint32_t(Next());
            record.size = uint64_t(high) << 32 | low;
            record.referenceIndex = Next();
            record.reason = Next();
            if (!Text(record.name) || !Text(record.className))
                return Fail(profile, "truncated record " + std::to_string(i));
            profile.records.push_back(record);
        }
        if (uint32_t(Next()) != ObjectMemoryProfiler::kEndMarker || m_Position != m_Words.size())
            return Fail(profile, "no end marker right after the records");
        return profile;
    }

private:
    int Next() { return m_Position < m_Words.size() ? m_Words[m_Position++] : (m_Overrun = true, 0); }
    bool NextInto(int& value)
    {
        value = Next();
        return !m_Overrun;
    }
    // Bytes up to the zero byte; the text ends with the word that holds it.
    bool Text(std::string& out)
    {
        for (;;)
        {
            const int word = Next();
            if (m_Overrun)
                return false;
            char bytes[4];
            memcpy(bytes, &word, 4);
            for (char byte : bytes)
            {
                if (byte == '\0')
                    return true;
                out.push_back(byte);
            }
        }
    }
    Profile& Fail(Profile& profile, const std::string& what)
    {
        profile.error = what;
        return profile;
    }

    std::vector<int> m_Words;
    size_t m_Position = 0;
    bool m_Overrun = false;
};

TEST(ObjectMemoryProfiler, ListsTheAllocationRootsAndTheExecutable)
{
    // The real allocators, with the memory profiler that keeps the roots.
    MemoryManager::StaticInitialize();
    ASSERT_NE(MemoryProfiler::s_MemoryProfiler, nullptr);
    void* owner = OXLEN_MALLOC(kMemDefault, 96);
    const AllocationRootWithSalt root = assign_allocation_root(owner, 96, kMemDefault, "Tests", "ProfiledOwner");
    ASSERT_FALSE(root.IsEmpty());

    dynamic_array<int> words(kMemTempAlloc);
    ObjectMemoryProfiler::TakeMemorySnapshot(words, true);
    OXLEN_FREE(kMemDefault, owner);

    const Profile profile = ProfileReader(words).Read();
    ASSERT_TRUE(profile.error.empty()) << profile.error;
    EXPECT_TRUE(profile.references.empty()) << "no objects, so nothing references anything";
    ASSERT_EQ(profile.records.size(), size_t(profile.entryCount));
    ASSERT_GE(profile.records.size(), 2u) << "the root made here and the executable";

    bool found = false;
    for (size_t i = 0; i + 1 < profile.records.size(); ++i)
    {
        const Record& record = profile.records[i];
        EXPECT_EQ(record.instanceId, 0);
        EXPECT_EQ(record.referenceIndex, 0);
        EXPECT_EQ(record.reason, ObjectMemoryProfiler::kReasonOther);
        EXPECT_GT(record.size, 0u) << "only roots that hold memory are listed";
        if (record.name == "ProfiledOwner")
        {
            found = true;
            EXPECT_EQ(record.className, "Tests");
            EXPECT_EQ(record.size, 96u);
        }
    }
    EXPECT_TRUE(found);
    const Record& executable = profile.records.back();
    EXPECT_EQ(executable.name, "");
    EXPECT_EQ(executable.className, "System.ExecutableAndDlls");
    EXPECT_EQ(executable.reason, ObjectMemoryProfiler::kReasonOther);
    EXPECT_EQ(executable.size, uint64_t(systeminfo::GetExecutableSizeMB()) << 20);
}

TEST(ObjectMemoryProfiler, RecordsSplitSizesAndPadTexts)
{
    dynamic_array<int> words(kMemTempAlloc);
    ObjectMemoryProfiler::WriteRecord(words, 7, 0x300000004ull, 2, 5, "abcd", "xyz");
    const std::vector<int> expected = {
        7, 4, 3, 2, 5, 'a' | 'b' << 8 | 'c' << 16 | 'd' << 24, 0, 'x' | 'y' << 8 | 'z' << 16};
    EXPECT_EQ(std::vector<int>(words.begin(), words.end()), expected);
}

TEST(SystemInfo, TheExecutableHasCode)
{
    EXPECT_GT(systeminfo::GetExecutableSizeMB(), 0) << "the test program and the engine library are mapped";
}
} // namespace
