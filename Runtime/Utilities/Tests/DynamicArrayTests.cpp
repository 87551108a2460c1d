#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <numeric>
#include <unistd.h>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Tests/ContainerTestSupport.h"

namespace
{
using IntArray = dynamic_array<int>;

// An array filled with 0, 1, ... count - 1 whose capacity is exactly `capacity`.
IntArray MakeFilled(size_t count, size_t capacity, const MemLabelId& label = kMemDynamicArray)
{
    IntArray array(label);
    array.reserve(capacity);
    for (size_t i = 0; i < count; ++i)
        array.push_back(static_cast<int>(i));
    return array;
}

std::vector<int> Contents(const IntArray& array)
{
    return std::vector<int>(array.begin(), array.end());
}

// Long enough to live in a heap block under the string's label.
const char* const kLongText = "a text much longer than the twenty-four characters kept in place";
} // namespace

class DynamicArray : public ContainerTest
{
};

TEST_F(DynamicArray, DefaultArrayOwnsNothingUntilFirstPush)
{
    IntArray array;
    EXPECT_EQ(array.capacity(), 0u);
    EXPECT_FALSE(array.owns_data());
    EXPECT_EQ(array.data(), nullptr);
    EXPECT_EQ(array.get_memory_label().identifier, kMemDynamicArrayId);

    array.push_back(7);
    EXPECT_EQ(array.capacity(), 1u);
    EXPECT_TRUE(array.owns_data());
    EXPECT_EQ(array[0], 7);
}

TEST_F(DynamicArray, AppendingDoublesTheCapacity)
{
    const size_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    struct Append
    {
        const char* name;
        std::function<void(IntArray&, int)> append;
    };
    const Append appends[] = {
        {"push_back", [](IntArray& a, int v) { a.push_back(v); }},
        {"emplace_back", [](IntArray& a, int v) { a.emplace_back(v); }},
        {"emplace_back_uninitialized", [](IntArray& a, int v) { *a.emplace_back_uninitialized() = v; }},
    };
    for (const Append& append : appends)
    {
        IntArray array;
        for (size_t i = 0; i < std::size(expected); ++i)
        {
            append.append(array, static_cast<int>(i));
            EXPECT_EQ(array.capacity(), expected[i]) << append.name << " after " << i + 1;
        }
        std::vector<int> wanted(std::size(expected));
        std::iota(wanted.begin(), wanted.end(), 0);
        EXPECT_EQ(Contents(array), wanted) << append.name;
    }
}

TEST_F(DynamicArray, InsertionGrowsToTheLargerOfNeedAndTwiceTheCapacity)
{
    struct Case
    {
        size_t size;
        size_t capacity;
        size_t position;
        size_t count;
        size_t expectedCapacity;
    };
    const Case cases[] = {
        {4, 4, 2, 1, 8},   // full: doubles
        {4, 4, 0, 10, 14}, // the request exceeds twice the capacity
        {0, 0, 0, 1, 1},   // empty
        {3, 4, 3, 1, 4},   // fits
        {4, 4, 4, 0, 4},   // nothing to insert
    };
    const int source[10] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
    for (const Case& c : cases)
    {
        for (int shape = 0; shape < 3; ++shape)
        {
            IntArray array = MakeFilled(c.size, c.capacity);
            int* gap;
            if (shape == 0)
                gap = array.insert(array.begin() + c.position, c.count, 100);
            else if (shape == 1)
                gap = array.insert_range(array.begin() + c.position, source, source + c.count);
            else
                gap = array.insert_uninitialized(array.begin() + c.position, c.count);
            EXPECT_EQ(array.capacity(), c.expectedCapacity) << "shape " << shape << " count " << c.count;
            ASSERT_EQ(array.size(), c.size + c.count);
            EXPECT_EQ(gap, array.begin() + c.position);
            for (size_t i = 0; i < array.size(); ++i)
            {
                if (i >= c.position && i < c.position + c.count)
                {
                    if (shape != 2)
                    {
                        EXPECT_EQ(array[i], shape == 0 ? 100 : source[i - c.position]);
                    }
                }
                else
                {
                    const size_t original = i < c.position ? i : i - c.count;
                    EXPECT_EQ(array[i], static_cast<int>(original)) << "shape " << shape << " index " << i;
                }
            }
        }
    }
}

TEST_F(DynamicArray, InsertUninitializedWritesOnlyTheElementsItMoves)
{
    for (size_t size : {0, 5})
    {
        // Capacity 16 with a known pattern beyond the size: nothing past the new end may change.
        IntArray array;
        array.resize_initialized(16);
        for (size_t i = 0; i < 16; ++i)
            array[i] = i < size ? static_cast<int>(i) : -1;
        array.resize_uninitialized(size);

        const size_t position = size / 2;
        int* gap = array.insert_uninitialized(array.begin() + position, 3);
        ASSERT_EQ(array.size(), size + 3);
        EXPECT_EQ(gap, array.data() + position);
        for (size_t i = 0; i < position; ++i)
            EXPECT_EQ(array[i], static_cast<int>(i));
        for (size_t i = position + 3; i < size + 3; ++i)
            EXPECT_EQ(array[i], static_cast<int>(i - 3));
        for (size_t i = size + 3; i < 16; ++i)
            EXPECT_EQ(array.data()[i], -1) << "size " << size << " index " << i;
    }
}

TEST_F(DynamicArray, ResizeGrowsByItsPolicy)
{
    struct Case
    {
        ResizePolicy policy;
        size_t newSize;
        size_t expectedCapacity;
    };
    const Case cases[] = {
        {kResizePolicyExact, 5, 5},
        {kResizePolicyDouble, 5, 8},
        {kResizePolicyDouble, 9, 9},
        {kResizePolicyExact, 2, 4}, // shrinking keeps the capacity
    };
    for (const Case& c : cases)
    {
        IntArray initialized = MakeFilled(4, 4);
        initialized.resize_initialized(c.newSize, c.policy);
        EXPECT_EQ(initialized.capacity(), c.expectedCapacity) << "initialized to " << c.newSize;
        EXPECT_EQ(initialized.size(), c.newSize);

        IntArray uninitialized = MakeFilled(4, 4);
        uninitialized.resize_uninitialized(c.newSize, c.policy);
        EXPECT_EQ(uninitialized.capacity(), c.expectedCapacity) << "uninitialized to " << c.newSize;
        EXPECT_EQ(uninitialized.size(), c.newSize);
    }
    IntArray byDefault = MakeFilled(4, 4);
    byDefault.resize_initialized(5);
    EXPECT_EQ(byDefault.capacity(), 5u);
}

TEST_F(DynamicArray, ResizeInitializedZeroesOrCopiesNewElements)
{
    IntArray array = MakeFilled(2, 2);
    array.resize_initialized(4);
    EXPECT_EQ(Contents(array), (std::vector<int>{0, 1, 0, 0}));
    array.resize_initialized(6, 9);
    EXPECT_EQ(Contents(array), (std::vector<int>{0, 1, 0, 0, 9, 9}));
    array.resize_initialized(1, 9);
    EXPECT_EQ(Contents(array), (std::vector<int>{0}));
}

TEST_F(DynamicArray, BulkOperationsGrowExactly)
{
    const int values[] = {1, 2, 3, 4, 5};
    const IntArray source = MakeFilled(3, 8);
    struct Case
    {
        const char* name;
        std::function<IntArray()> build;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"count constructor", [] { return IntArray(3, kMemDynamicArray); }, {}},
        {"value constructor", [] { return IntArray(3, 8); }, {8, 8, 8}},
        {"assign",
         []
         {
             IntArray a = MakeFilled(1, 1);
             a.assign(3, 6);
             return a;
         },
         {6, 6, 6}},
        {"assign_range",
         [&]
         {
             IntArray a = MakeFilled(1, 1);
             a.assign_range(values, values + 3);
             return a;
         },
         {1, 2, 3}},
        {"copy constructor", [&] { return IntArray(source); }, {0, 1, 2}},
        {"copy constructor with label", [&] { return IntArray(source, kMemUtility); }, {0, 1, 2}},
        {"reserve",
         []
         {
             IntArray a = MakeFilled(2, 2);
             a.reserve(3);
             a.reserve(1);
             return a;
         },
         {0, 1}},
    };
    for (const Case& c : cases)
    {
        IntArray array = c.build();
        EXPECT_EQ(array.capacity(), 3u) << c.name;
        if (!c.expected.empty())
        {
            EXPECT_EQ(Contents(array), c.expected) << c.name;
        }
    }
}

TEST_F(DynamicArray, CountConstructorWithZeroAllocatesNothing)
{
    IntArray array(size_t(0), customLabel);
    EXPECT_EQ(array.data(), nullptr);
    EXPECT_EQ(manager->GetAllocCount(customLabel), 0u);
    array.push_back(1);
    EXPECT_EQ(array.capacity(), 1u);
}

TEST_F(DynamicArray, InitializerListUsesTheDefaultLabel)
{
    IntArray array{3, 1, 2};
    EXPECT_EQ(Contents(array), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(array.capacity(), 3u);
    EXPECT_EQ(array.get_memory_label().identifier, kMemDynamicArrayId);
}

TEST_F(DynamicArray, CopyAssignmentNeverShrinks)
{
    const IntArray five = MakeFilled(5, 8);
    IntArray large = MakeFilled(2, 16);
    large = five;
    EXPECT_EQ(large.capacity(), 16u);
    EXPECT_EQ(Contents(large), (std::vector<int>{0, 1, 2, 3, 4}));

    IntArray small = MakeFilled(1, 2);
    small = five;
    EXPECT_EQ(small.capacity(), 5u);
    EXPECT_EQ(Contents(small), Contents(five));

    const IntArray& alias = small;
    small = alias;
    EXPECT_EQ(Contents(small), Contents(five));
}

TEST_F(DynamicArray, KeepsCapacityUntilShrinkToFit)
{
    IntArray array = MakeFilled(4, 4);
    array.pop_back();
    EXPECT_EQ(array.capacity(), 4u);
    array.erase(array.begin());
    EXPECT_EQ(array.capacity(), 4u);
    array.shrink_to_fit();
    EXPECT_EQ(array.capacity(), 2u);
    EXPECT_EQ(Contents(array), (std::vector<int>{1, 2}));
    array.clear();
    EXPECT_EQ(array.capacity(), 2u);
    EXPECT_TRUE(array.owns_data());
    array.shrink_to_fit();
    EXPECT_EQ(array.capacity(), 0u);
    EXPECT_EQ(array.data(), nullptr);
}

TEST_F(DynamicArray, ClearDeallocReturnsToTheDefaultState)
{
    IntArray array = MakeFilled(3, 3, customLabel);
    EXPECT_EQ(manager->GetAllocCount(customLabel), 1u);
    array.clear_dealloc();
    EXPECT_EQ(manager->GetAllocCount(customLabel), 0u);
    EXPECT_EQ(array.data(), nullptr);
    EXPECT_EQ(array.size(), 0u);
    EXPECT_EQ(array.capacity(), 0u);
    EXPECT_FALSE(array.owns_data());
}

TEST_F(DynamicArray, ExternalDataIsCopiedOnFirstGrowth)
{
    int external[3] = {4, 5, 6};
    IntArray array(customLabel);
    array.assign_external(external, external + 3);
    EXPECT_FALSE(array.owns_data());
    EXPECT_EQ(array.data(), external);
    EXPECT_EQ(array.capacity(), 3u);
    EXPECT_EQ(manager->GetAllocCount(customLabel), 0u);

    array.push_back(7);
    EXPECT_TRUE(array.owns_data());
    EXPECT_NE(array.data(), external);
    EXPECT_EQ(array.capacity(), 6u);
    EXPECT_EQ(Contents(array), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(manager->GetAllocCount(customLabel), 1u);
    EXPECT_EQ(external[0], 4);
    EXPECT_EQ(external[2], 6);
}

TEST_F(DynamicArray, ClearForgetsExternalDataWithoutTouchingIt)
{
    Tracked external[2] = {Tracked(1), Tracked(2)};
    dynamic_array<Tracked> array;
    array.assign_external(external, external + 2);
    array.clear();
    EXPECT_EQ(array.data(), nullptr);
    EXPECT_EQ(array.capacity(), 0u);
    EXPECT_FALSE(array.owns_data());
    EXPECT_EQ(Tracked::s_Live, 2);
    EXPECT_EQ(external[1].value, 2);

    array.assign_external(external, external + 2);
    array.clear_dealloc();
    EXPECT_EQ(Tracked::s_Live, 2) << "external elements must not be destroyed";
    array.assign_external(external, external + 2);
    array.pop_back();
    EXPECT_EQ(Tracked::s_Live, 2);
}

TEST_F(DynamicArray, GrowingFromExternalElementsCopiesThemProperly)
{
    // Elements that own memory are copied, not shared, so that the external owner and the array
    // can both destroy theirs.
    core::string external[2] = {core::string(kLongText), core::string("short")};
    dynamic_array<core::string> array(customLabel);
    array.assign_external(external, external + 2);
    array.push_back(core::string("third"));
    ASSERT_EQ(array.size(), 3u);
    EXPECT_NE(array[0].data(), external[0].data());
    EXPECT_EQ(array[0], kLongText);
    EXPECT_EQ(array[1], "short");
    EXPECT_EQ(array[0].get_memory_label().identifier, customLabel.identifier);
    EXPECT_EQ(external[0], kLongText);
}

TEST_F(DynamicArray, ElementsThatTakeALabelGetTheArrays)
{
    struct Case
    {
        const char* name;
        std::function<void(dynamic_array<TrackedWithLabel>&)> fill;
    };
    const TrackedWithLabel value(5, kMemDefault);
    const Case cases[] = {
        {"push_back", [&](auto& a) { a.push_back(value); }},
        {"emplace_back", [&](auto& a) { a.emplace_back(5); }},
        {"insert", [&](auto& a) { a.insert(a.begin(), 2, value); }},
        {"insert_range", [&](auto& a) { a.insert_range(a.begin(), &value, &value + 1); }},
        {"resize_initialized", [&](auto& a) { a.resize_initialized(3); }},
        {"resize_initialized with value", [&](auto& a) { a.resize_initialized(3, value); }},
        {"assign", [&](auto& a) { a.assign(2, value); }},
        {"copy constructor with label",
         [&](auto& a)
         {
             dynamic_array<TrackedWithLabel> other(kMemDefault);
             other.push_back(value);
             a = dynamic_array<TrackedWithLabel>(other, a.get_memory_label());
         }},
    };
    for (const Case& c : cases)
    {
        dynamic_array<TrackedWithLabel> array(kMemUtility);
        c.fill(array);
        ASSERT_FALSE(array.empty()) << c.name;
        for (const TrackedWithLabel& element : array)
            EXPECT_EQ(element.label.identifier, kMemUtilityId) << c.name;
    }
    EXPECT_EQ(Tracked::s_Live, 1);
}

TEST_F(DynamicArray, NestedContainersAllocateUnderTheOuterLabel)
{
    dynamic_array<dynamic_array<int>> outer(customLabel);
    outer.resize_initialized(2);
    outer[0].push_back(1);
    outer.emplace_back().push_back(2);
    EXPECT_EQ(outer[0].get_memory_label().identifier, customLabel.identifier);
    EXPECT_EQ(outer[2].get_memory_label().identifier, customLabel.identifier);
    EXPECT_EQ(manager->GetAllocCount(customLabel), 3u);

    dynamic_array<core::string> strings(customLabel);
    strings.push_back(core::string(kLongText));
    EXPECT_EQ(strings[0].get_memory_label().identifier, customLabel.identifier);
}

TEST_F(DynamicArray, LabelCountsGoUpAndBackToZero)
{
    {
        dynamic_array<core::string> strings(customLabel);
        for (int i = 0; i < 20; ++i)
            strings.emplace_back(kLongText);
        EXPECT_EQ(manager->GetAllocCount(customLabel), 21u); // the block and every string's block
        EXPECT_GE(manager->GetAllocatedMemory(customLabel), 32 * sizeof(core::string));
    }
    EXPECT_EQ(manager->GetAllocCount(customLabel), 0u);
    EXPECT_EQ(manager->GetAllocatedMemory(customLabel), 0u);

    const size_t before = manager->GetAllocCount(kMemDynamicArray);
    {
        IntArray array;
        array.push_back(1);
        EXPECT_EQ(manager->GetAllocCount(kMemDynamicArray), before + 1);
    }
    EXPECT_EQ(manager->GetAllocCount(kMemDynamicArray), before);
}

TEST_F(DynamicArray, MoveConstructionTakesTheBlock)
{
    IntArray source = MakeFilled(3, 4, customLabel);
    const int* block = source.data();
    IntArray moved(std::move(source));
    EXPECT_EQ(moved.data(), block);
    EXPECT_EQ(moved.capacity(), 4u);
    EXPECT_EQ(moved.get_memory_label().identifier, customLabel.identifier);
    EXPECT_EQ(source.data(), nullptr);
    EXPECT_EQ(source.size(), 0u);
    EXPECT_EQ(source.capacity(), 0u);
    EXPECT_EQ(manager->GetAllocCount(customLabel), 1u);
}

TEST_F(DynamicArray, MoveAssignmentKeepsTheBlockOnlyWhereTheAllocatorAllows)
{
    struct Case
    {
        const char* name;
        MemLabelId from;
        MemLabelId to;
        bool keepsBlock;
    };
    // DynamicArray and Utility share the default allocator; Texture and the custom label have their own.
    const Case cases[] = {
        {"same label", kMemDynamicArray, kMemDynamicArray, true},
        {"same allocator", kMemDynamicArray, kMemUtility, true},
        {"another allocator", kMemDynamicArray, kMemTexture, false},
        {"to a custom allocator", kMemDynamicArray, customLabel, false},
    };
    for (const Case& c : cases)
    {
        dynamic_array<core::string> source(c.from);
        source.emplace_back(kLongText);
        source.emplace_back("b");
        const core::string* block = source.data();
        const size_t toCount = manager->GetAllocCount(c.to);

        dynamic_array<core::string> target(c.to);
        target.emplace_back("old");
        target = std::move(source);

        EXPECT_EQ(target.data() == block, c.keepsBlock) << c.name;
        EXPECT_EQ(target.get_memory_label().identifier, c.to.identifier) << c.name;
        ASSERT_EQ(target.size(), 2u) << c.name;
        EXPECT_EQ(target[0], kLongText);
        EXPECT_EQ(target[1], "b");
        EXPECT_EQ(source.size(), 0u);
        EXPECT_EQ(source.data(), nullptr);
        // Kept elements keep their labels; re-created ones carry the new label.
        EXPECT_EQ(target[0].get_memory_label().identifier, c.keepsBlock ? c.from.identifier : c.to.identifier)
            << c.name;
        // With equal labels the source's allocations were counted already. Otherwise the target holds
        // the transferred block, or its own reused block plus the re-created long string.
        const size_t added = c.from.identifier == c.to.identifier ? 0 : c.keepsBlock ? 1 : 2;
        EXPECT_EQ(manager->GetAllocCount(c.to), toCount + added) << c.name;
    }
}

TEST_F(DynamicArray, MoveAssignmentOfExternalDataStaysExternal)
{
    int external[2] = {1, 2};
    IntArray source;
    source.assign_external(external, external + 2);
    IntArray target = MakeFilled(3, 3, customLabel);
    target = std::move(source);
    EXPECT_EQ(target.data(), external);
    EXPECT_FALSE(target.owns_data());
    EXPECT_EQ(source.data(), nullptr);
    EXPECT_EQ(manager->GetAllocCount(customLabel), 0u);

    IntArray& alias = target;
    target = std::move(alias);
    EXPECT_EQ(target.data(), external);
    EXPECT_EQ(target.size(), 2u);
}

TEST_F(DynamicArray, SwapExchangesOrMovesByAllocator)
{
    struct Case
    {
        MemLabelId first;
        MemLabelId second;
        bool exchangesBlocks;
    };
    const Case cases[] = {
        {kMemDynamicArray, kMemUtility, true},
        {kMemDynamicArray, kMemTexture, false},
    };
    for (const Case& c : cases)
    {
        IntArray a = MakeFilled(2, 2, c.first);
        IntArray b = MakeFilled(5, 5, c.second);
        const int* blockA = a.data();
        a.swap(b);
        EXPECT_EQ(Contents(a), (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(Contents(b), (std::vector<int>{0, 1}));
        EXPECT_EQ(a.get_memory_label().identifier, c.first.identifier);
        EXPECT_EQ(b.get_memory_label().identifier, c.second.identifier);
        EXPECT_EQ(b.data() == blockA, c.exchangesBlocks);
    }

    int external[1] = {9};
    IntArray owned = MakeFilled(2, 2);
    IntArray referring;
    referring.assign_external(external, external + 1);
    owned.swap(referring);
    EXPECT_EQ(owned.data(), external);
    EXPECT_FALSE(owned.owns_data());
    EXPECT_EQ(Contents(referring), (std::vector<int>{0, 1}));
}

TEST_F(DynamicArray, EraseSwapBackMovesTheLastElementIntoTheGap)
{
    struct Case
    {
        size_t position;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {0, {4, 1, 2, 3}},
        {2, {0, 1, 4, 3}},
        {4, {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<Tracked> array;
        for (int i = 0; i < 5; ++i)
            array.emplace_back(i);
        const Tracked* result = array.erase_swap_back(array.begin() + c.position);
        EXPECT_EQ(result, array.begin() + c.position);
        std::vector<int> values;
        for (const Tracked& element : array)
            values.push_back(element.value);
        EXPECT_EQ(values, c.expected) << "position " << c.position;
        EXPECT_EQ(Tracked::s_Live, 4);
    }
}

TEST_F(DynamicArray, EraseDestroysTheRangeAndMovesTheTailDown)
{
    dynamic_array<Tracked> array;
    for (int i = 0; i < 6; ++i)
        array.emplace_back(i);
    Tracked* next = array.erase(array.begin() + 1, array.begin() + 3);
    EXPECT_EQ(next, array.begin() + 1);
    EXPECT_EQ(Tracked::s_Live, 4);
    EXPECT_EQ(array[1].value, 3);
    EXPECT_EQ(array.back().value, 5);
    next = array.erase(array.end() - 1);
    EXPECT_EQ(next, array.end());
    EXPECT_EQ(array.size(), 3u);
    EXPECT_EQ(Tracked::s_Live, 3);
}

TEST_F(DynamicArray, OwnElementsAsArgumentsSurviveGrowth)
{
    struct Case
    {
        const char* name;
        std::function<void(dynamic_array<core::string>&)> operation;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {"push_back", [](auto& a) { a.push_back(a[0]); }, {kLongText, "b", kLongText}},
        {"emplace_back", [](auto& a) { a.emplace_back(a[1]); }, {kLongText, "b", "b"}},
        {"insert", [](auto& a) { a.insert(a.begin(), a[0]); }, {kLongText, kLongText, "b"}},
        {"insert count", [](auto& a) { a.insert(a.begin() + 1, 2, a[0]); }, {kLongText, kLongText, kLongText, "b"}},
        {"resize_initialized", [](auto& a) { a.resize_initialized(3, a[0]); }, {kLongText, "b", kLongText}},
        {"assign", [](auto& a) { a.assign(3, a[0]); }, {kLongText, kLongText, kLongText}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<core::string> array;
        array.reserve(2);
        array.emplace_back(kLongText);
        array.emplace_back("b");
        c.operation(array);
        ASSERT_EQ(array.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < array.size(); ++i)
            EXPECT_EQ(array[i], c.expected[i]) << c.name << " index " << i;
    }
}

TEST_F(DynamicArray, AccessorsAndComparison)
{
    IntArray array = MakeFilled(4, 4);
    EXPECT_EQ(array.front(), 0);
    EXPECT_EQ(array.back(), 3);
    EXPECT_EQ(array.at(2), 2);
    EXPECT_EQ(std::vector<int>(array.rbegin(), array.rend()), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_TRUE(array.equals(MakeFilled(4, 8)));
    EXPECT_FALSE(array.equals(MakeFilled(3, 3)));
    IntArray changed = array;
    changed[3] = 9;
    EXPECT_FALSE(array.equals(changed));
}

TEST_F(DynamicArray, AlignmentParameterAlignsTheBlock)
{
    dynamic_array<char, 64> array;
    array.push_back('x');
    EXPECT_EQ(reinterpret_cast<uintptr_t>(array.data()) % 64, 0u);
    array.resize_initialized(1000);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(array.data()) % 64, 0u);
}

TEST_F(DynamicArray, OutOfRangePositionsAssertAndChangeNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(IntArray&)> misuse;
        const char* message;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"erase past the end",
         [](IntArray& a) { (void)a.erase(a.begin() + 1, a.begin() + 3); },
         "dynamic_array::erase out of range",
         {0, 1}},
        {"erase reversed range",
         [](IntArray& a) { (void)a.erase(a.begin() + 1, a.begin()); },
         "dynamic_array::erase out of range",
         {0, 1}},
        {"erase_swap_back at the end",
         [](IntArray& a) { (void)a.erase_swap_back(a.end()); },
         "dynamic_array::erase_swap_back out of range",
         {0, 1}},
        {"pop_back of an empty array",
         [](IntArray& a) { a.clear(), a.pop_back(); },
         "dynamic_array::pop_back on an empty array",
         {}},
        {"insert past the end",
         [](IntArray& a) { (void)a.insert(a.begin() + 3, 7); },
         "dynamic_array insertion position out of range",
         {0, 1, 7}},
    };
    for (const Case& c : cases)
    {
        IntArray array = MakeFilled(2, 8);
        LogCapture log;
#if !defined(NDEBUG)
        log.Expect(LogType_Assert, c.message);
#endif
        c.misuse(array);
        EXPECT_EQ(Contents(array), c.expected) << c.name;
    }
}

#if !defined(NDEBUG)
TEST_F(DynamicArray, OutOfRangeAccessAssertsInCheckBuilds)
{
    struct Case
    {
        const char* name;
        std::function<void(IntArray&)> access;
    };
    // One element in a block of four: the accesses stay inside the block.
    const Case cases[] = {
        {"index", [](IntArray& a) { (void)&a[1]; }},
        {"at", [](IntArray& a) { (void)&a.at(3); }},
        {"front of an empty array", [](IntArray& a) { a.clear(), (void)&a.front(); }},
    };
    for (const Case& c : cases)
    {
        IntArray array = MakeFilled(1, 4);
        LogCapture log;
        log.Expect(LogType_Assert, "dynamic_array index out of range");
        c.access(array);
        EXPECT_EQ(log.Count(LogType_Assert), 1u) << c.name;
    }
}
#endif

TEST_F(DynamicArray, GrowthBeyondTheSizeTypeIsRefusedByTheAllocator)
{
    struct Case
    {
        const char* name;
        std::function<void()> growth;
    };
    const Case cases[] = {
        {"reserve", [] { dynamic_array<int>().reserve(SIZE_MAX / 2); }},
        {"resize", [] { dynamic_array<int>().resize_uninitialized(SIZE_MAX / 4 + 1); }},
        {"insert",
         []
         {
             dynamic_array<char> array;
             array.push_back('x');
             (void)array.insert_uninitialized(array.end(), SIZE_MAX);
         }},
    };
    for (const Case& c : cases)
    {
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO); // the fatal message goes to the console
                c.growth();
            },
            testing::KilledBySignal(SIGTRAP), "Overflow in memory allocator.")
            << c.name;
    }
}

TEST_F(DynamicArray, AllocationUnderAnUnknownLabelIsFatal)
{
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            dynamic_array<int> array(MemLabelId(static_cast<MemLabelIdentifier>(5000)));
            array.push_back(1);
        },
        testing::KilledBySignal(SIGTRAP), "dynamic_array: could not allocate 4 bytes under memory label 5000");
}
