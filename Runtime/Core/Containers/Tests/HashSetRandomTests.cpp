// Random interleaved insertions, lookups and erasures checked against std::unordered_map, with a
// good hash and with a poor one that piles keys into few probe paths.
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>

#include <gtest/gtest.h>

#include "Runtime/Core/Containers/HashMap.h"

namespace
{
// Seven distinct hashes only: long probe paths full of tombstones.
struct PoorHash
{
    uint32_t operator()(int key) const { return uint32_t(key % 7) * 0x10000u; }
};

template <typename Map>
class HashMapRandomTest : public testing::Test
{
protected:
    std::mt19937 m_Random{977u};

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_Random); }

    void ExpectSame(const Map& map, const std::unordered_map<int, int>& model)
    {
        ASSERT_EQ(map.size(), model.size());
        size_t visited = 0;
        for (const auto& element : map)
        {
            const auto expected = model.find(element.first);
            ASSERT_TRUE(expected != model.end()) << element.first;
            ASSERT_EQ(element.second, expected->second) << element.first;
            ++visited;
        }
        ASSERT_EQ(visited, model.size());
    }

    void Run(int keyRange, int steps)
    {
        Map map;
        std::unordered_map<int, int> model;
        for (int step = 0; step < steps; ++step)
        {
            const int key = Below(keyRange) - keyRange / 3; // negative keys too
            const int value = Below(1000000);
            switch (Below(10))
            {
                case 0:
                case 1:
                {
                    const bool inserted = map.insert(key, value).second;
                    ASSERT_EQ(inserted, model.emplace(key, value).second);
                    break;
                }
                case 2:
                {
                    const bool inserted = map.insert_or_assign(key, value).second;
                    ASSERT_EQ(inserted, model.count(key) == 0);
                    model[key] = value;
                    break;
                }
                case 3:
                    map[key] += value;
                    model[key] += value;
                    break;
                case 4:
                case 5:
                    ASSERT_EQ(map.erase(key), model.erase(key));
                    break;
                case 6:
                    ASSERT_EQ(map.erase(key, core::shrink_half_size_t()), model.erase(key));
                    break;
                case 7:
                {
                    const auto found = map.find(key);
                    ASSERT_EQ(found != map.end(), model.count(key) == 1);
                    if (found != map.end() && Below(4) == 0)
                    {
                        model.erase(key);
                        map.erase(found, core::shrink_aggressive_t());
                    }
                    break;
                }
                case 8:
                {
                    const auto found = map.find(key);
                    ASSERT_EQ(map.count(key), model.count(key));
                    if (found != map.end())
                    {
                        ASSERT_EQ(found->second, model[key]);
                    }
                    break;
                }
                default:
                    if (Below(200) == 0)
                        map.shrink_to_fit();
                    else if (Below(300) == 0)
                        map.reserve(size_t(Below(3 * keyRange)));
                    ASSERT_EQ(map.size(), model.size());
                    break;
            }
            if (step % 997 == 0)
                ExpectSame(map, model);
        }
        ExpectSame(map, model);

        // Copies and erasure by iterator over what is left.
        Map copy(map);
        ExpectSame(copy, model);
        EXPECT_TRUE(copy == map);
        for (auto it = copy.begin(); it != copy.end();)
        {
            if (it->first % 2 == 0)
            {
                model.erase(it->first);
                it = copy.erase(it);
            }
            else
                ++it;
        }
        ExpectSame(copy, model);
    }
};

typedef testing::Types<core::hash_map<int, int>, core::hash_map<int, int, PoorHash>> MapTypes;
TYPED_TEST_SUITE(HashMapRandomTest, MapTypes);

TYPED_TEST(HashMapRandomTest, MatchesStdUnorderedMap)
{
    // Odd key ranges and step counts, so that sizes cross the thresholds unevenly.
    this->Run(31, 4001);
    this->Run(997, 30001);
    this->Run(12289, 60001);
}

TEST(HashSetRandom, StringKeysMatchStdUnorderedMap)
{
    std::mt19937 random(20251u);
    core::hash_map<core::string, int> map;
    std::unordered_map<std::string, int> model;
    for (int step = 0; step < 20001; ++step)
    {
        // Short and long keys: embedded and heap strings.
        const int n = std::uniform_int_distribution<int>(0, 1500)(random);
        const std::string key =
            (n % 3 == 0 ? std::string("a rather long prefix that needs the heap/") : "k") + std::to_string(n);
        const core::string engineKey(key.data(), key.size());
        if (std::uniform_int_distribution<int>(0, 2)(random) == 0)
            ASSERT_EQ(map.erase(engineKey), model.erase(key));
        else
        {
            map[engineKey] += 1;
            model[key] += 1;
        }
    }
    ASSERT_EQ(map.size(), model.size());
    for (const auto& element : model)
    {
        const auto found = map.find(core::string(element.first.data(), element.first.size()));
        ASSERT_TRUE(found != map.end()) << element.first;
        EXPECT_EQ(found->second, element.second);
    }
}
} // namespace
