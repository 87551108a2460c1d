// core::hash_map beside std::unordered_map and absl::flat_hash_map: insertion into a growing map,
// lookups that hit and that miss, and erasure, for integer and string keys from 1e3 to 1e6 keys.
// core::hash_map allocates through the engine's allocator set, the standard and absl maps from
// glibc malloc (the benchmark programs' operator new). One insertion or erasure pass at 1e6 keys
// outlasts the minimum time: those rows report the median of their repetitions.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <malloc.h>

#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include "Benchmarks/EngineBenchmarkMain.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/HashMap.h"

namespace
{
typedef core::hash_map<uint64_t, uint64_t> CoreIntMap;
typedef std::unordered_map<uint64_t, uint64_t> StdIntMap;
typedef absl::flat_hash_map<uint64_t, uint64_t> AbslIntMap;
typedef core::hash_map<core::string, uint64_t> CoreStringMap;
typedef std::unordered_map<std::string, uint64_t> StdStringMap;
typedef absl::flat_hash_map<std::string, uint64_t> AbslStringMap;

template <typename Map>
using KeyOf = typename Map::key_type;

// Keys present in the map, in a shuffled order for the lookups, and keys that are absent.
template <typename Key>
struct KeySet
{
    std::vector<Key> present;
    std::vector<Key> lookupOrder;
    std::vector<Key> absent;
};

template <typename Key>
Key MakeKey(std::mt19937_64& random)
{
    const uint64_t bits = random();
    if constexpr (std::is_integral_v<Key>)
    {
        return bits;
    }
    else
    {
        // 8 to 39 characters: short keys stay in place, longer ones need a heap block.
        std::string text = "key:" + std::to_string(bits);
        text.resize(8 + bits % 32, char('a' + bits % 26));
        return Key(text.data(), text.size());
    }
}

template <typename Key>
const KeySet<Key>& Keys(size_t count)
{
    static std::unordered_map<size_t, KeySet<Key>> cache;
    KeySet<Key>& keys = cache[count];
    if (!keys.present.empty())
        return keys;
    std::mt19937_64 random(count);
    std::vector<Key> all;
    while (all.size() < 2 * count)
    {
        for (size_t i = all.size(); i < 2 * count; ++i)
            all.push_back(MakeKey<Key>(random));
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
    }
    std::shuffle(all.begin(), all.end(), random);
    keys.present.assign(all.begin(), all.begin() + count);
    keys.absent.assign(all.begin() + count, all.begin() + 2 * count);
    keys.lookupOrder = keys.present;
    std::shuffle(keys.lookupOrder.begin(), keys.lookupOrder.end(), random);
    return keys;
}

template <typename Map>
void Insert(Map& map, const KeyOf<Map>& key, uint64_t value)
{
    if constexpr (requires { map.emplace(key, value); })
        map.emplace(key, value);
    else
        map.insert(key, value);
}

template <typename Map>
void Fill(Map& map, const std::vector<KeyOf<Map>>& keys)
{
    uint64_t value = 0;
    for (const KeyOf<Map>& key : keys)
        Insert(map, key, value++);
}

template <typename Map>
void BM_Insert(benchmark::State& state)
{
    const auto& keys = Keys<KeyOf<Map>>(size_t(state.range(0)));
    for (auto _ : state)
    {
        Map map;
        Fill(map, keys.present);
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

template <typename Map, bool Hit>
void BM_Lookup(benchmark::State& state)
{
    const auto& keys = Keys<KeyOf<Map>>(size_t(state.range(0)));
    Map map;
    Fill(map, keys.present);
    const auto& probes = Hit ? keys.lookupOrder : keys.absent;
    for (auto _ : state)
    {
        uint64_t found = 0;
        for (const KeyOf<Map>& key : probes)
            found += map.find(key) != map.end() ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

template <typename Map>
void BM_LookupHit(benchmark::State& state)
{
    BM_Lookup<Map, true>(state);
}

template <typename Map>
void BM_LookupMiss(benchmark::State& state)
{
    BM_Lookup<Map, false>(state);
}

template <typename Map>
void BM_Erase(benchmark::State& state)
{
    const auto& keys = Keys<KeyOf<Map>>(size_t(state.range(0)));
    for (auto _ : state)
    {
        state.PauseTiming();
        Map map;
        Fill(map, keys.present);
        state.ResumeTiming();
        for (const KeyOf<Map>& key : keys.lookupOrder)
            map.erase(key);
        benchmark::DoNotOptimize(map);
        state.PauseTiming();
        map = Map();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

#define OXLEN_MAP_BENCHMARKS(Map)                                                                                      \
    BENCHMARK_TEMPLATE(BM_Insert, Map)->RangeMultiplier(10)->Range(1000, 1000000)->Apply(MedianRow);                   \
    BENCHMARK_TEMPLATE(BM_LookupHit, Map)->RangeMultiplier(10)->Range(1000, 1000000);                                  \
    BENCHMARK_TEMPLATE(BM_LookupMiss, Map)->RangeMultiplier(10)->Range(1000, 1000000);                                 \
    BENCHMARK_TEMPLATE(BM_Erase, Map)->RangeMultiplier(10)->Range(1000, 1000000)->Apply(MedianRow)

OXLEN_MAP_BENCHMARKS(CoreIntMap);
OXLEN_MAP_BENCHMARKS(StdIntMap);
OXLEN_MAP_BENCHMARKS(AbslIntMap);
OXLEN_MAP_BENCHMARKS(CoreStringMap);
OXLEN_MAP_BENCHMARKS(StdStringMap);
OXLEN_MAP_BENCHMARKS(AbslStringMap);
} // namespace

int main(int argc, char** argv)
{
    // Freed memory stays in the process: otherwise the C heap hands large arrays back to the system and
    // the page faults of touching them again outweigh the work being measured.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return RunEngineBenchmarks(argc, argv);
}
