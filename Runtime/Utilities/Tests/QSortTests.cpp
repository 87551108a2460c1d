#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "Runtime/Utilities/QSort.h"

namespace
{
// A key with the position it started at, so that lost or duplicated elements show.
struct Record
{
    int key;
    int origin;
};

struct KeyLess
{
    size_t* comparisons;
    bool operator()(const Record& a, const Record& b) const
    {
        ++*comparisons;
        return a.key < b.key;
    }
};

struct KeyEquals
{
    bool operator()(const Record& a, const Record& b) const { return a.key == b.key; }
};

enum class Pattern
{
    Random,
    FewKeys,
    Ascending,
    Descending,
    AllEqual,
    OrganPipe,
};

std::vector<Record> Make(Pattern pattern, size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<Record> records(count);
    for (size_t i = 0; i < count; ++i)
    {
        const int index = static_cast<int>(i);
        int key = 0;
        switch (pattern)
        {
            case Pattern::Random:
                key = static_cast<int>(random());
                break;
            case Pattern::FewKeys:
                key = static_cast<int>(random() % 5);
                break;
            case Pattern::Ascending:
                key = index;
                break;
            case Pattern::Descending:
                key = -index;
                break;
            case Pattern::AllEqual:
                key = 7;
                break;
            case Pattern::OrganPipe:
                key = std::min(index, static_cast<int>(count) - index);
                break;
        }
        records[i] = Record{key, index};
    }
    return records;
}

// Sorted by key, and the same records as the input.
void ExpectSortedPermutation(const std::vector<Record>& input, const std::vector<Record>& output)
{
    ASSERT_EQ(input.size(), output.size());
    for (size_t i = 1; i < output.size(); ++i)
        ASSERT_LE(output[i - 1].key, output[i].key) << "at " << i;
    std::vector<int> origins;
    for (const Record& record : output)
        origins.push_back(record.origin);
    std::sort(origins.begin(), origins.end());
    for (size_t i = 0; i < origins.size(); ++i)
        ASSERT_EQ(origins[i], static_cast<int>(i)) << "an element was lost or duplicated";
}

// McIlroy's adversary: keys are fixed only when the sort compares them, always so that the pivot
// candidate turns out as bad as possible. Sorting once with it yields an input that defeats this
// sort's pivot choice.
std::vector<int> MakeAdversarialKeys(size_t count)
{
    const int gas = static_cast<int>(count);
    std::vector<int> value(count, gas);
    std::vector<int> items(count);
    for (size_t i = 0; i < count; ++i)
        items[i] = static_cast<int>(i);
    int solid = 0;
    int candidate = 0;
    auto less = [&](int x, int y)
    {
        if (value[x] == gas && value[y] == gas)
            value[x == candidate ? x : y] = solid++;
        if (value[x] == gas)
            candidate = x;
        else if (value[y] == gas)
            candidate = y;
        return value[x] < value[y];
    };
    QSortSingleThreaded(items.begin(), items.end(), less);
    for (int& key : value)
    {
        if (key == gas)
            key = solid++;
    }
    return value;
}

const Pattern kPatterns[] = {Pattern::Random,     Pattern::FewKeys,  Pattern::Ascending,
                             Pattern::Descending, Pattern::AllEqual, Pattern::OrganPipe};
const size_t kSizes[] = {0, 1, 2, 3, 31, 32, 33, 63, 64, 65, 66, 127, 1001, 100000};
} // namespace

TEST(QSort, BothFlavoursSortEveryPatternAndSize)
{
    for (Pattern pattern : kPatterns)
    {
        for (size_t count : kSizes)
        {
            SCOPED_TRACE(testing::Message() << "pattern " << static_cast<int>(pattern) << ", " << count << " elements");
            const std::vector<Record> input = Make(pattern, count, 1234);
            size_t comparisons = 0;

            std::vector<Record> twoWay = input;
            QSortSingleThreaded(twoWay.begin(), twoWay.end(), KeyLess{&comparisons});
            ExpectSortedPermutation(input, twoWay);

            std::vector<Record> threeWay = input;
            QSortFastSingleThreaded(threeWay.begin(), threeWay.end(), KeyLess{&comparisons}, KeyEquals());
            ExpectSortedPermutation(input, threeWay);
        }
    }
}

TEST(QSort, RangesBelowThirtyTwoAreOnlyInsertionSorted)
{
    // Insertion sort of a descending run compares each element with every predecessor: 31 elements
    // cost 465 comparisons. A partitioning step would compare the pivot candidates first.
    std::vector<Record> records = Make(Pattern::Descending, 31, 0);
    size_t comparisons = 0;
    QSortSingleThreaded(records.begin(), records.end(), KeyLess{&comparisons});
    EXPECT_EQ(comparisons, 31u * 30u / 2u);

    // 32 elements partition once: a median of three moves the middle key to the last slot first.
    records = Make(Pattern::Descending, 32, 0);
    comparisons = 0;
    QSortSingleThreaded(records.begin(), records.end(), KeyLess{&comparisons});
    EXPECT_LT(comparisons, 32u * 31u / 2u);
    ExpectSortedPermutation(Make(Pattern::Descending, 32, 0), records);
}

TEST(QSort, EmptyAndSingleRangesAreNotTouched)
{
    size_t comparisons = 0;
    std::vector<Record> one = {{5, 0}};
    QSortSingleThreaded(one.begin(), one.begin(), KeyLess{&comparisons});
    QSortSingleThreaded(one.begin(), one.end(), KeyLess{&comparisons});
    QSortFastSingleThreaded(one.begin(), one.end(), KeyLess{&comparisons}, KeyEquals());
    EXPECT_EQ(comparisons, 0u);
    EXPECT_EQ(one[0].key, 5);
}

TEST(QSort, ThreeWayFlavourFinishesAllEqualInputInOnePartition)
{
    const size_t count = 100000;
    std::vector<Record> records = Make(Pattern::AllEqual, count, 0);
    size_t comparisons = 0;
    QSortFastSingleThreaded(records.begin(), records.end(), KeyLess{&comparisons}, KeyEquals());
    // One scan over the range, plus the pivot's candidates and the two one-element sides.
    EXPECT_LT(comparisons, count + 64);
    ExpectSortedPermutation(Make(Pattern::AllEqual, count, 0), records);
}

TEST(QSort, InputThatDefeatsThePivotChoiceFallsBackToHeapSort)
{
    const size_t count = 50000;
    const std::vector<int> keys = MakeAdversarialKeys(count);
    std::vector<Record> input(count);
    for (size_t i = 0; i < count; ++i)
        input[i] = Record{keys[i], static_cast<int>(i)};

    // The input really defeats the pivot choice: it costs far more than random keys.
    std::vector<Record> random = Make(Pattern::Random, count, 77);
    size_t randomComparisons = 0;
    QSortSingleThreaded(random.begin(), random.end(), KeyLess{&randomComparisons});

    for (int flavour = 0; flavour < 2; ++flavour)
    {
        std::vector<Record> records = input;
        size_t comparisons = 0;
        if (flavour == 0)
            QSortSingleThreaded(records.begin(), records.end(), KeyLess{&comparisons});
        else
            QSortFastSingleThreaded(records.begin(), records.end(), KeyLess{&comparisons}, KeyEquals());
        ExpectSortedPermutation(input, records);
        // Quadratic partitioning would take about count * count / 2 = 1.25e9 comparisons.
        EXPECT_LT(comparisons, static_cast<size_t>(8 * count * std::log2(count))) << "flavour " << flavour;
        if (flavour == 0)
        {
            EXPECT_GT(comparisons, 2 * randomComparisons);
        }
    }
}

TEST(QSort, SortsWithADescendingOrder)
{
    std::vector<int> values(1001);
    std::mt19937 random(99);
    for (int& value : values)
        value = static_cast<int>(random() % 100);
    std::vector<int> expected = values;
    std::sort(expected.begin(), expected.end(), std::greater<int>());
    QSortSingleThreaded(values.begin(), values.end(), std::greater<int>());
    EXPECT_EQ(values, expected);
}
