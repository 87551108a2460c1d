// Memory labels of the hash tables: the array's label and its counts, elements built under the
// table's label by every inserting and copying operation, and moves and swaps between labels.
#include <gtest/gtest.h>

#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/Tests/HashSetInspector.h"
#include "Runtime/Core/Function.h"
#include "Runtime/Core/Tests/LabelCounting.h"

namespace
{
const char kLongKey[] = "a key long enough to need a heap block of its own";
const char kLongValue[] = "a value long enough to need a heap block of its own";

typedef core::hash_map<core::string, core::string> StringMap;

core::string Long(const char* text, int i)
{
    return core::string(text) + char('a' + i % 26) + char('a' + i / 26);
}

class HashSetLabelTest : public LabelCountingTest
{
protected:
    static void ExpectElementsUnder(const StringMap& map, MemLabelIdentifier label)
    {
        for (const auto& element : map)
        {
            EXPECT_EQ(element.first.get_memory_label().identifier, label) << element.first.c_str();
            EXPECT_EQ(element.second.get_memory_label().identifier, label) << element.first.c_str();
        }
    }
};

TEST_F(HashSetLabelTest, TablesAllocateUnderHashMapAndGiveEverythingBack)
{
    ASSERT_EQ(Count(kMemHashMap), 0u);
    {
        core::hash_set<int> set;
        EXPECT_EQ(set.get_memory_label().identifier, kMemHashMapId);
        EXPECT_EQ(Count(kMemHashMap), 0u); // a never-filled table allocates nothing
        set.insert(1);
        EXPECT_EQ(Count(kMemHashMap), 1u);
        for (int i = 0; i < 5000; ++i)
            set.insert(i);
        EXPECT_EQ(Count(kMemHashMap), 1u); // every rebuild freed the array it replaced

        core::hash_map<int, int> map;
        map[3] = 4;
        EXPECT_EQ(Count(kMemHashMap), 2u);
        map.clear_dealloc();
        EXPECT_EQ(Count(kMemHashMap), 1u);
        core::hash_set<int> copy(set);
        EXPECT_EQ(Count(kMemHashMap), 2u);
    }
    EXPECT_EQ(Count(kMemHashMap), 0u);
}

TEST_F(HashSetLabelTest, GivenLabelServesTheArray)
{
    const size_t before = Count(kMemFile);
    core::hash_set<int> set(kMemFile);
    set.insert(1);
    EXPECT_EQ(Count(kMemFile), before + 1);
    EXPECT_EQ(Count(kMemHashMap), 0u);
    set.clear_dealloc();
    EXPECT_EQ(Count(kMemFile), before);
}

TEST_F(HashSetLabelTest, EveryInsertingOperationBuildsElementsUnderTheMapLabel)
{
    const struct
    {
        const char* name;
        void (*insert)(StringMap& map, const core::string& key, const core::string& value);
    } operations[] = {
        {"insert(pair)", [](StringMap& map, const core::string& key, const core::string& value)
         { map.insert(core::pair<const core::string, core::string>(key, value)); }},
        {"insert(key, value)",
         [](StringMap& map, const core::string& key, const core::string& value) { map.insert(key, value); }},
        {"insert_or_assign",
         [](StringMap& map, const core::string& key, const core::string& value) { map.insert_or_assign(key, value); }},
        {"operator[]", [](StringMap& map, const core::string& key, const core::string& value) { map[key] = value; }},
    };
    for (const auto& operation : operations)
    {
        SCOPED_TRACE(operation.name);
        StringMap map(kMemFile);
        for (int i = 0; i < 50; ++i) // crosses a rebuild: relocated elements keep their labels
            operation.insert(map, Long(kLongKey, i), Long(kLongValue, i));
        ASSERT_EQ(map.size(), 50u);
        ExpectElementsUnder(map, kMemFileId);
    }

    core::hash_set<core::string> set(kMemFile);
    set.insert(core::string(kLongKey));
    EXPECT_EQ(set.begin()->get_memory_label().identifier, kMemFileId);
}

TEST_F(HashSetLabelTest, CopiesBuildElementsUnderTheirOwnLabel)
{
    StringMap source(kMemFile);
    for (int i = 0; i < 20; ++i)
        source.insert(Long(kLongKey, i), Long(kLongValue, i));

    const StringMap copy(source);
    EXPECT_EQ(copy.get_memory_label().identifier, kMemFileId);
    ExpectElementsUnder(copy, kMemFileId);

    const StringMap labelledCopy(source, kMemManager);
    EXPECT_EQ(labelledCopy.get_memory_label().identifier, kMemManagerId);
    ExpectElementsUnder(labelledCopy, kMemManagerId);

    StringMap assigned(kMemManager);
    assigned = source;
    ExpectElementsUnder(assigned, kMemManagerId);
    EXPECT_TRUE(assigned == source);
}

TEST_F(HashSetLabelTest, MoveWithTheSameLabelNumberTakesTheArray)
{
    StringMap source(kMemFile);
    for (int i = 0; i < 20; ++i)
        source.insert(Long(kLongKey, i), Long(kLongValue, i));
    const void* element = &*source.find(Long(kLongKey, 7));
    const size_t fileCount = Count(kMemFile);

    StringMap moved(std::move(source));
    EXPECT_EQ(&*moved.find(Long(kLongKey, 7)), element);
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(source.bucket_count(), 0u);
    EXPECT_EQ(moved.get_memory_label().identifier, kMemFileId);

    StringMap assigned(kMemFile);
    assigned[core::string("x")] = "y";
    assigned = std::move(moved);
    EXPECT_EQ(&*assigned.find(Long(kLongKey, 7)), element);
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(Count(kMemFile), fileCount); // the replaced content was freed, nothing was copied
    EXPECT_EQ(assigned.size(), 20u);
}

TEST_F(HashSetLabelTest, MoveToAnotherLabelNumberCopiesAndEmptiesTheSource)
{
    StringMap source(kMemFile);
    for (int i = 0; i < 20; ++i)
        source.insert(Long(kLongKey, i), Long(kLongValue, i));
    const size_t fileCount = Count(kMemFile);

    StringMap target(kMemManager);
    target = std::move(source);
    EXPECT_EQ(target.size(), 20u);
    ExpectElementsUnder(target, kMemManagerId);
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(source.bucket_count(), 0u);
    EXPECT_EQ(Count(kMemFile), fileCount - 41); // the array and 40 strings
}

TEST_F(HashSetLabelTest, SwapExchangesArraysOnlyBetweenEqualLabelNumbers)
{
    core::hash_set<int> a(kMemFile);
    core::hash_set<int> b(kMemFile);
    for (int i = 0; i < 10; ++i)
        a.insert(i);
    b.insert(100);
    const void* arrayA = &*a.begin();
    swap(a, b);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(b.size(), 10u);
    EXPECT_EQ(&*b.begin(), arrayA);

    core::hash_set<int> c(kMemManager);
    c.insert(7);
    const size_t fileCount = Count(kMemFile);
    const size_t managerCount = Count(kMemManager);
    a.swap(c);
    EXPECT_EQ(a.count(7), 1u);
    EXPECT_EQ(c.count(100), 1u);
    EXPECT_EQ(a.get_memory_label().identifier, kMemFileId);
    EXPECT_EQ(c.get_memory_label().identifier, kMemManagerId);
    EXPECT_EQ(Count(kMemFile), fileCount);
    EXPECT_EQ(Count(kMemManager), managerCount);
}

TEST_F(HashSetLabelTest, FunctionValuesAreBuiltUnderTheMapLabel)
{
    core::hash_map<int, core::function<int()>> map(kMemFile);
    const size_t before = Count(kMemFile);
    map[1] = [] { return 4; };
    EXPECT_EQ(map[1](), 4);
    EXPECT_EQ(map[1].get_memory_label().identifier, kMemFileId);
    EXPECT_EQ(Count(kMemFile), before + 2); // the array and the callable
}
} // namespace
