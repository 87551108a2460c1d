// Storage forms of the engine string: embedded, heap and external, and the capacity rules that
// move a string between them.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Containers/String.h"

namespace
{
const char kThirty[] = "abcdefghijklmnopqrstuvwxyz0123";

TEST(StringStorage, DefaultIsEmptyEmbeddedUnderStringLabel)
{
    core::string s;
    EXPECT_TRUE(s.empty());
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.get_data_representation(), core::kStringEmbedded);
    EXPECT_EQ(s.capacity(), 24u);
    EXPECT_EQ(s.get_memory_label().identifier, kMemStringId);
    EXPECT_EQ(int(kMemStringId), 73);
    EXPECT_EQ(s.max_size(), ~size_t(0));
    EXPECT_EQ(core::string::npos, ~size_t(0));
}

TEST(StringStorage, TwentyFourCharactersStayEmbeddedAndAreTerminated)
{
    const std::string text(24, 'x');
    core::string s(text.c_str());
    EXPECT_EQ(s.get_data_representation(), core::kStringEmbedded);
    EXPECT_EQ(s.size(), 24u);
    // The remaining-capacity byte is 0 and doubles as the terminator.
    EXPECT_EQ(s.c_str()[24], '\0');
    EXPECT_EQ(reinterpret_cast<const char*>(&s)[24], '\0');

    s.push_back('y');
    EXPECT_EQ(s.get_data_representation(), core::kStringHeap);
    EXPECT_EQ(std::string(s.c_str()), text + "y");
}

struct GrowthCase
{
    const char* name;
    std::function<void(core::string&)> addOne;
    size_t capacityAfter25;
};

TEST(StringStorage, OneCharacterAtATimeKeepsEmbeddedCapacityThenFollowsTheOperationsRule)
{
    const std::vector<GrowthCase> cases = {
        {"append", [](core::string& s) { s.append("q", 1); }, 48},
        {"push_back", [](core::string& s) { s.push_back('q'); }, 50},
        {"operator+= char", [](core::string& s) { s += 'q'; }, 50},
        {"append count", [](core::string& s) { s.append(1, 'q'); }, 48},
    };
    for (const GrowthCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        core::string s;
        for (int i = 0; i < 24; ++i)
        {
            c.addOne(s);
            EXPECT_EQ(s.capacity(), 24u);
            EXPECT_EQ(s.get_data_representation(), core::kStringEmbedded);
        }
        c.addOne(s);
        EXPECT_EQ(s.get_data_representation(), core::kStringHeap);
        EXPECT_EQ(s.capacity(), c.capacityAfter25);
        EXPECT_EQ(std::string(s.c_str()), std::string(25, 'q'));
    }
}

TEST(StringStorage, ConstructionCapacities)
{
    struct Case
    {
        const char* name;
        std::function<core::string()> make;
        size_t size;
        size_t capacity;
        core::StringRepresentation representation;
    };
    const std::string thirty = kThirty;
    const std::vector<Case> cases = {
        {"C string of 30", [] { return core::string(kThirty); }, 30, 30, core::kStringHeap},
        {"pointer and length 30", [] { return core::string(kThirty, 30); }, 30, 30, core::kStringHeap},
        {"view of 30", [] { return core::string(core::string_ref(kThirty)); }, 30, 30, core::kStringHeap},
        {"iterator range of 30", [&] { return core::string(thirty.begin(), thirty.end()); }, 30, 50, core::kStringHeap},
        {"count 24", [] { return core::string(24, 'c'); }, 24, 24, core::kStringEmbedded},
        {"count 30", [] { return core::string(30, 'c'); }, 30, 30, core::kStringHeap},
        {"std::string of 30", [&] { return core::string(thirty); }, 30, 30, core::kStringHeap},
        {"pointer and length 5", [] { return core::string(kThirty, 5); }, 5, 24, core::kStringEmbedded},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const core::string s = c.make();
        EXPECT_EQ(s.size(), c.size);
        EXPECT_EQ(s.capacity(), c.capacity);
        EXPECT_EQ(s.get_data_representation(), c.representation);
        EXPECT_EQ(s.c_str()[s.size()], '\0');
    }
}

TEST(StringStorage, HeapBlockNeverShrinks)
{
    core::string s(kThirty);
    s.reserve(100);
    EXPECT_EQ(s.capacity(), 100u);
    s.clear();
    EXPECT_EQ(s.capacity(), 100u);
    EXPECT_EQ(s.get_data_representation(), core::kStringHeap);
    EXPECT_STREQ(s.c_str(), "");

    s.assign(kThirty);
    s.resize(3);
    EXPECT_EQ(s.capacity(), 100u);
    EXPECT_STREQ(s.c_str(), "abc");
    s.erase(0, 3);
    EXPECT_EQ(s.capacity(), 100u);

    s.resize(150, 'z');
    EXPECT_EQ(s.capacity(), 150u);
    EXPECT_EQ(std::string(s.c_str()), std::string(150, 'z'));
}

TEST(StringStorage, ReserveAtOrBelowEmbeddedCapacityDoesNothing)
{
    core::string s("abc");
    s.reserve(24);
    EXPECT_EQ(s.get_data_representation(), core::kStringEmbedded);
    s.reserve(25);
    EXPECT_EQ(s.get_data_representation(), core::kStringHeap);
    EXPECT_EQ(s.capacity(), 25u);
    EXPECT_STREQ(s.c_str(), "abc");
}

TEST(StringStorage, AssignWithinCapacityKeepsTheBlock)
{
    core::string s(kThirty);
    const char* block = s.data();
    s.assign("short");
    EXPECT_EQ(s.data(), block);
    EXPECT_EQ(s.capacity(), 30u);
    s.assign(std::string(40, 'w').c_str());
    EXPECT_EQ(s.capacity(), 40u);
    EXPECT_EQ(std::string(s.c_str()), std::string(40, 'w'));
}

TEST(StringStorage, ClearOnEmbeddedOrExternalGivesEmptyEmbedded)
{
    core::string embedded("abc");
    embedded.clear();
    EXPECT_EQ(embedded.get_data_representation(), core::kStringEmbedded);
    EXPECT_TRUE(embedded.empty());

    core::string external = core::string::create_from_external(kThirty, 30);
    external.clear();
    EXPECT_EQ(external.get_data_representation(), core::kStringEmbedded);
    EXPECT_TRUE(external.empty());
    EXPECT_STREQ(kThirty, "abcdefghijklmnopqrstuvwxyz0123");
}

TEST(StringStorage, ExternalStringRefersWithoutOwning)
{
    const core::string s = core::string::create_from_external(kThirty, 10);
    EXPECT_FALSE(s.owns_data());
    EXPECT_EQ(s.get_data_representation(), core::kStringExternal);
    EXPECT_EQ(s.c_str(), kThirty);
    EXPECT_EQ(s.size(), 10u);
    EXPECT_EQ(s.capacity(), 10u);

    // Copying never copies characters: the copy refers to them too.
    const core::string copy(s);
    EXPECT_EQ(copy.get_data_representation(), core::kStringExternal);
    EXPECT_EQ(copy.data(), kThirty);
    core::string assigned("something else entirely, long");
    assigned = s;
    EXPECT_EQ(assigned.get_data_representation(), core::kStringExternal);
    EXPECT_EQ(assigned.c_str(), kThirty);
    const core::string labelled(s, kMemTempAlloc);
    EXPECT_EQ(labelled.c_str(), kThirty);
}

// Each modification copies the referenced characters first and never writes them.
TEST(StringStorage, ModifyingAnExternalStringTakesOwnership)
{
    struct Case
    {
        const char* name;
        std::function<void(core::string&)> modify;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"push_back", [](core::string& s) { s.push_back('!'); }, "abcdefghij!"},
        {"append", [](core::string& s) { s.append("!!"); }, "abcdefghij!!"},
        {"insert", [](core::string& s) { s.insert(0, "<"); }, "<abcdefghij"},
        {"erase", [](core::string& s) { s.erase(2, 3); }, "abfghij"},
        {"replace", [](core::string& s) { s.replace(1, 2, "XYZ"); }, "aXYZdefghij"},
        {"resize smaller", [](core::string& s) { s.resize(4); }, "abcd"},
        {"resize larger", [](core::string& s) { s.resize(12, '.'); }, "abcdefghij.."},
        {"index", [](core::string& s) { s[0] = 'A'; }, "Abcdefghij"},
        {"begin", [](core::string& s) { *s.begin() = 'B'; }, "Bbcdefghij"},
        {"end", [](core::string& s) { *(s.end() - 1) = 'E'; }, "abcdefghiE"},
        {"data", [](core::string& s) { s.data()[1] = 'D'; }, "aDcdefghij"},
        {"reserve", [](core::string& s) { s.reserve(1); }, "abcdefghij"},
        {"assign", [](core::string& s) { s.assign("new"); }, "new"},
        {"append self", [](core::string& s) { s.append(s.c_str() + 8, 2); }, "abcdefghijij"},
        {"long append", [](core::string& s) { s.append(kThirty); }, "abcdefghijabcdefghijklmnopqrstuvwxyz0123"},
    };
    char text[] = "abcdefghijklmnop";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        core::string s = core::string::create_from_external(text, 10);
        c.modify(s);
        EXPECT_TRUE(s.owns_data());
        EXPECT_NE(s.data(), text);
        EXPECT_EQ(std::string(s.c_str()), c.expected);
        EXPECT_STREQ(text, "abcdefghijklmnop");
    }
}

TEST(StringStorage, ExternalStringModifiedToEmptyBecomesEmbedded)
{
    const std::vector<std::function<void(core::string&)>> modifications = {
        [](core::string& s) { s.erase(0, 4); },
        [](core::string& s) { s.resize(0); },
        [](core::string& s) { s.replace(0, 4, "", 0); },
        [](core::string& s) { s.assign("", 0); },
    };
    for (const auto& modify : modifications)
    {
        core::string s = core::string::create_from_external(kThirty, 4);
        modify(s);
        EXPECT_EQ(s.get_data_representation(), core::kStringEmbedded);
        EXPECT_TRUE(s.empty());
        EXPECT_STREQ(s.c_str(), "");
    }
}

TEST(StringStorage, ExternalOwnershipCapacity)
{
    // Taking ownership copies into the embedded form up to 24 characters, else into an exact block.
    core::string shortText = core::string::create_from_external(kThirty, 20);
    shortText.resize(20);
    EXPECT_EQ(shortText.get_data_representation(), core::kStringEmbedded);

    core::string longText = core::string::create_from_external(kThirty, 30);
    longText.erase(29, 1);
    EXPECT_EQ(longText.get_data_representation(), core::kStringHeap);
    EXPECT_EQ(longText.capacity(), 30u);

    core::string appended = core::string::create_from_external(kThirty, 30);
    appended.append("x");
    EXPECT_EQ(appended.capacity(), 31u);
}

TEST(StringStorage, ConstAccessToExternalStringDoesNotCopy)
{
    const core::string s = core::string::create_from_external(kThirty, 5);
    EXPECT_EQ(s[1], 'b');
    EXPECT_EQ(s.front(), 'a');
    EXPECT_EQ(s.back(), 'e');
    EXPECT_EQ(s.begin().base(), kThirty);
    EXPECT_EQ(s.end().base(), kThirty + 5);
    EXPECT_EQ(s.find('c'), 2u);
    EXPECT_FALSE(s.owns_data());
}

TEST(StringStorage, SelfCopyAndSelfMoveKeepTheString)
{
    core::string heap(kThirty);
    const char* block = heap.data();
    core::string& alias = heap;
    heap = alias;
    EXPECT_EQ(heap.data(), block);
    heap = std::move(alias);
    EXPECT_EQ(heap.data(), block);
    EXPECT_STREQ(heap.c_str(), kThirty);
    heap.swap(alias);
    EXPECT_EQ(heap.data(), block);

    core::string embedded("short");
    core::string& embeddedAlias = embedded;
    embedded = embeddedAlias;
    embedded = std::move(embeddedAlias);
    EXPECT_STREQ(embedded.c_str(), "short");
}

TEST(StringStorage, WideStringEmbedsSevenCodeUnits)
{
    core::wstring s;
    EXPECT_EQ(s.capacity(), 7u);
    for (int i = 0; i < 7; ++i)
        s.append(L"w", 1);
    EXPECT_EQ(s.get_data_representation(), core::kStringEmbedded);
    EXPECT_EQ(s.c_str()[7], L'\0');
    s.append(L"w", 1);
    EXPECT_EQ(s.get_data_representation(), core::kStringHeap);
    EXPECT_EQ(s.capacity(), 14u);

    core::wstring pushed(7, L'p');
    pushed.push_back(L'p');
    EXPECT_EQ(pushed.capacity(), 16u);
    EXPECT_EQ(std::wstring(pushed.c_str()), std::wstring(8, L'p'));
}

TEST(StringStorage, ReplaceGrowthRule)
{
    struct Case
    {
        const char* name;
        size_t initialSize;
        size_t reserve;
        size_t insertCount;
        size_t expectedCapacity;
    };
    // Twice the new size while it is below 48 (embedded) or below twice the capacity (heap).
    const std::vector<Case> cases = {
        {"embedded, new size below 48", 20, 0, 10, 60},
        {"embedded, new size 48", 20, 0, 28, 48},
        {"heap, below twice the capacity", 30, 30, 10, 80},
        {"heap, at twice the capacity", 30, 30, 30, 60},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        core::string s(c.initialSize, 'a');
        s.reserve(c.reserve);
        const std::string insert(c.insertCount, 'b');
        s.insert(5, insert.c_str());
        EXPECT_EQ(s.capacity(), c.expectedCapacity);
        EXPECT_EQ(s.size(), c.initialSize + c.insertCount);
        EXPECT_EQ(s.c_str()[s.size()], '\0');
    }
}

TEST(StringStorage, AppendGrowthOnHeapDoublesTheCapacity)
{
    core::string s(kThirty);
    s.append("x");
    EXPECT_EQ(s.capacity(), 60u);
    s.append(std::string(100, 'y').c_str());
    EXPECT_EQ(s.capacity(), 131u);
}
} // namespace
