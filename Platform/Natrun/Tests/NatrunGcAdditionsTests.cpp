// The collector additions on the collector itself: this executable links the static collector
// directly (not the runtime) and reads its private state to check what the additions did.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Natrun/NatrunGcAdditions.h"

#if NATRUN_COLLECTOR_ADDITIONS

#include "private/gc_pmark.h"
#include "private/gc_priv.h"

namespace
{
// Elements of two words, the first a reference: what the test kind's procedure marks.
constexpr unsigned kPairWords = 2;
constexpr GC_word kPairDescriptor = (GC_word(1) << 61) | GC_DS_BITMAP;

struct ms_entry_view
{
    GC_word* start;
    GC_word descriptor;
};

int s_VectorIndex = -1;
unsigned s_VectorKindNumber = 0;

// Objects of the test kind: a descriptor word, the element count, then the elements. A
// continuation (environment 1) names the first element left to mark.
struct GC_ms_entry* MarkPairVector(GC_word* address, struct GC_ms_entry* top, struct GC_ms_entry* limit, GC_word env)
{
    GC_word* object = env != 0 ? static_cast<GC_word*>(GC_base(address)) : address;
    GC_word* elements = object + 2;
    GC_word* end = elements + object[1] * kPairWords;
    return GC_gcj_vector_mark_proc(top, limit, kPairDescriptor, env != 0 ? address : elements, end, kPairWords);
}

class NatrunGcAdditions : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (s_VectorIndex >= 0)
            return;
        GC_INIT();
        s_VectorIndex = static_cast<int>(GC_new_proc(MarkPairVector));
        GC_init_gcj_vector(s_VectorIndex, reinterpret_cast<void*>(MarkPairVector));
        s_VectorKindNumber = GC_n_kinds - 1;
    }
};

std::vector<ms_entry_view> Pushed(struct GC_ms_entry* base, struct GC_ms_entry* top)
{
    std::vector<ms_entry_view> entries;
    for (mse* entry = reinterpret_cast<mse*>(base) + 1; entry <= reinterpret_cast<mse*>(top); ++entry)
        entries.push_back({reinterpret_cast<GC_word*>(entry->mse_start), entry->mse_descr.w});
    return entries;
}

TEST_F(NatrunGcAdditions, TheVectorKindIsDefinedOnce)
{
    const unsigned kinds = GC_n_kinds;
    const int otherIndex = static_cast<int>(GC_new_proc(MarkPairVector));
    GC_mark_procs[otherIndex] = nullptr;
    GC_init_gcj_vector(otherIndex, reinterpret_cast<void*>(&GC_gcollect));
    EXPECT_EQ(GC_n_kinds, kinds);
    EXPECT_EQ(GC_mark_procs[otherIndex], nullptr);
    EXPECT_EQ(GC_mark_procs[s_VectorIndex], &MarkPairVector);
    EXPECT_EQ(GC_obj_kinds[s_VectorKindNumber].ok_descriptor, GC_MAKE_PROC(s_VectorIndex, 0));
    EXPECT_TRUE(GC_obj_kinds[s_VectorKindNumber].ok_init);
    EXPECT_FALSE(GC_obj_kinds[s_VectorKindNumber].ok_relocate_descr);
}

TEST_F(NatrunGcAdditions, AnObjectHoldsThePointerAndZeros)
{
    static int descriptorHolder;
    for (size_t bytes : {size_t(8), size_t(40), size_t(2000), size_t(3000), size_t(70000)})
    {
        SCOPED_TRACE(bytes);
        GC_word* object = static_cast<GC_word*>(GC_gcj_vector_malloc(bytes, &descriptorHolder));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(reinterpret_cast<void*>(object[0]), &descriptorHolder);
        for (size_t i = 1; i < bytes / sizeof(GC_word); ++i)
            ASSERT_EQ(object[i], 0u) << i;
        EXPECT_EQ(HDR(object)->hb_obj_kind, s_VectorKindNumber);
        // Reused memory comes back cleared too.
        for (size_t i = 1; i < bytes / sizeof(GC_word); ++i)
            object[i] = ~GC_word(0);
    }
}

// More elements than 256 groups of 31: the last ones are reached through a continuation.
constexpr size_t kVectorElements = 31 * 256 + 40;
GC_word* s_Vector;
GC_hidden_pointer s_WeakTargets[kVectorElements];
GC_hidden_pointer s_WeakUnmarked;

__attribute__((noinline)) void FillVectorOfPairs()
{
    static int descriptorHolder;
    s_Vector = static_cast<GC_word*>(
        GC_gcj_vector_malloc((2 + kVectorElements * kPairWords) * sizeof(GC_word), &descriptorHolder));
    s_Vector[1] = kVectorElements;
    for (size_t i = 0; i < kVectorElements; ++i)
    {
        // A link kept from an earlier fill whose target survived.
        GC_unregister_disappearing_link(reinterpret_cast<void**>(&s_WeakTargets[i]));
        void* target = GC_MALLOC_ATOMIC(24);
        s_Vector[2 + i * kPairWords] = reinterpret_cast<GC_word>(target);
        s_WeakTargets[i] = GC_HIDE_POINTER(target);
        GC_general_register_disappearing_link(reinterpret_cast<void**>(&s_WeakTargets[i]), target);
    }
    // The second word of an element is no reference.
    GC_unregister_disappearing_link(reinterpret_cast<void**>(&s_WeakUnmarked));
    void* unmarked = GC_MALLOC_ATOMIC(24);
    s_Vector[3] = reinterpret_cast<GC_word>(unmarked);
    s_WeakUnmarked = GC_HIDE_POINTER(unmarked);
    GC_general_register_disappearing_link(reinterpret_cast<void**>(&s_WeakUnmarked), unmarked);
}

size_t LiveVectorTargets()
{
    size_t alive = 0;
    for (GC_hidden_pointer target : s_WeakTargets)
        alive += target != 0;
    return alive;
}

// The kind's procedure keeps the objects its elements name alive, and nothing else does.
TEST_F(NatrunGcAdditions, ElementsKeepTheirTargetsAlive)
{
    // The collector scans stacks conservatively: a stale copy of the array's address can keep the
    // whole array alive for a round, so a few rounds are given for it to go.
    size_t liveAfterDrop = kVectorElements;
    for (int round = 0; round < 5 && liveAfterDrop >= kVectorElements / 10; ++round)
    {
        FillVectorOfPairs();
        GC_gcollect();
        GC_gcollect();
        EXPECT_EQ(LiveVectorTargets(), kVectorElements);
        EXPECT_EQ(s_WeakUnmarked, 0u);

        s_Vector = nullptr;
        GC_clear_stack(nullptr);
        for (int i = 0; i < 3; ++i)
            GC_gcollect();
        liveAfterDrop = LiveVectorTargets();
    }
    // A stale copy could keep the odd target; the array itself is gone.
    EXPECT_LT(liveAfterDrop, kVectorElements / 10);
}

TEST_F(NatrunGcAdditions, MarkProcPushesElementsGroupsAndContinuations)
{
    struct Case
    {
        size_t elements;
        unsigned words;
        size_t continuations;
        size_t groups;
        size_t singles;
    };
    const Case cases[] = {
        {0, 40, 0, 0, 0},   {1, 40, 0, 0, 1},  {256, 40, 0, 0, 256}, {1000, 40, 1, 0, 256},
        {10, 4, 0, 0, 10},  {40, 4, 0, 2, 10}, {15, 4, 0, 1, 0},     {15 * 300 + 7, 4, 1, 256, 0},
        {31, 31, 0, 15, 1}, {3, 32, 0, 0, 3},  {62, 1, 0, 1, 0},
    };
    std::vector<mse> stack(4096);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.elements << " x " << c.words);
        std::vector<GC_word> body(c.elements * c.words + 1);
        GC_word* start = body.data();
        GC_word* end = start + c.elements * c.words;
        struct GC_ms_entry* base = reinterpret_cast<struct GC_ms_entry*>(&stack[0]);
        struct GC_ms_entry* limit = reinterpret_cast<struct GC_ms_entry*>(&stack[stack.size() - 1]);
        const std::vector<ms_entry_view> entries =
            Pushed(base, GC_gcj_vector_mark_proc(base, limit, kPairDescriptor, start, end, c.words));
        ASSERT_EQ(entries.size(), c.continuations + c.groups + c.singles);
        const unsigned perGroup = 62 / c.words;
        size_t next = 0;
        if (c.continuations != 0)
        {
            const size_t skipped = (c.groups != 0 ? c.groups * perGroup : c.singles) * c.words;
            EXPECT_EQ(entries[0].start, start + skipped);
            EXPECT_EQ(entries[0].descriptor, GC_MAKE_PROC(s_VectorIndex, 1));
            next = 1;
        }
        for (size_t g = 0; g < c.groups; ++g, ++next)
            EXPECT_EQ(entries[next].start, start + g * perGroup * c.words);
        for (size_t s = 0; s < c.singles; ++s, ++next)
        {
            EXPECT_EQ(entries[next].start, start + (c.groups * perGroup + s) * c.words);
            EXPECT_EQ(entries[next].descriptor, (GC_word(1) << 63) | GC_DS_BITMAP);
        }
    }
}

// Worked out by hand: a 4-word element with references in words 0 and 2 (the boxed value's bits
// 61 and 59), fifteen elements to a group.
TEST_F(NatrunGcAdditions, GroupBitmapsRepeatTheElementBitmap)
{
    const GC_word boxed = (GC_word(1) << 61) | (GC_word(1) << 59) | GC_DS_BITMAP;
    std::vector<GC_word> body(4 * 16);
    std::vector<mse> stack(64);
    struct GC_ms_entry* base = reinterpret_cast<struct GC_ms_entry*>(&stack[0]);
    const std::vector<ms_entry_view> entries =
        Pushed(base, GC_gcj_vector_mark_proc(base, reinterpret_cast<struct GC_ms_entry*>(&stack[63]), boxed,
                                             body.data(), body.data() + body.size(), 4));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].descriptor, 0xAAAAAAAAAAAAAAA1u);
    EXPECT_EQ(entries[1].descriptor, 0xA000000000000001u);
    EXPECT_EQ(entries[1].start, body.data() + 60);
}

TEST_F(NatrunGcAdditions, AFullStackDropsEntriesAndInvalidatesTheMarkState)
{
    std::vector<mse> stack(1024);
    std::vector<GC_word> body(1000 * 40);
    const int savedState = GC_mark_state;
    const GC_bool savedTooSmall = GC_mark_stack_too_small;

    // Already at the limit: nothing is pushed, 512 entries are given up.
    struct GC_ms_entry* at = reinterpret_cast<struct GC_ms_entry*>(&stack[900]);
    EXPECT_EQ(GC_gcj_vector_mark_proc(at, at, kPairDescriptor, body.data(), body.data() + body.size(), 40),
              reinterpret_cast<struct GC_ms_entry*>(&stack[900 - 512]));
    EXPECT_EQ(GC_mark_state, MS_INVALID);
    EXPECT_EQ(GC_mark_stack_too_small, !GC_parallel);

    // Reaching the limit on the way: the pushes go on below the dropped entries.
    GC_mark_state = MS_NONE;
    struct GC_ms_entry* top = reinterpret_cast<struct GC_ms_entry*>(&stack[900]);
    struct GC_ms_entry* limit = reinterpret_cast<struct GC_ms_entry*>(&stack[1000]);
    mse* result = reinterpret_cast<mse*>(
        GC_gcj_vector_mark_proc(top, limit, kPairDescriptor, body.data(), body.data() + body.size(), 40));
    EXPECT_EQ(GC_mark_state, MS_INVALID);
    // 257 pushes from 900: 99 fit below 1000, the 100th lands at 1000 - 512, 157 more follow it.
    EXPECT_EQ(result, &stack[1000 - 512 + 157]);
    EXPECT_EQ(result->mse_start, reinterpret_cast<ptr_t>(body.data() + 255 * 40));

    // As many as the collector's own overflow handler drops.
    EXPECT_EQ(GC_signal_mark_stack_overflow(&stack[1000]), &stack[1000 - 512]);

    GC_mark_state = savedState;
    GC_mark_stack_too_small = savedTooSmall;
}

// Each death test runs in a fresh copy of this program, where the kind is not defined yet.
TEST(NatrunGcAdditionsDeathTest, ABadProcedureOrIndexAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(GC_init_gcj_vector(1, nullptr), "GC_init_gcj_vector: bad index");
    EXPECT_DEATH(GC_init_gcj_vector(GC_MAX_MARK_PROCS, reinterpret_cast<void*>(MarkPairVector)),
                 "GC_init_gcj_vector: bad index");
    EXPECT_DEATH(GC_init_gcj_vector(-1, reinterpret_cast<void*>(MarkPairVector)), "GC_init_gcj_vector: bad index");
}

TEST(NatrunGcAdditionsDeathTest, AllocatingBeforeTheKindIsDefinedFails)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            GC_INIT();
            std::exit(GC_gcj_vector_malloc(64, nullptr) == nullptr ? 0 : 1);
        },
        testing::ExitedWithCode(0), "GC_gcj_vector_malloc: the vector kind is not initialised");
}

struct RangeList
{
    std::vector<std::pair<char*, char*>> ranges;
    unsigned count = 0;
    unsigned counted = 0;
};

void CollectRange(void* user, GC_PTR start, GC_PTR end)
{
    static_cast<RangeList*>(user)->ranges.emplace_back(static_cast<char*>(start), static_cast<char*>(end));
}

void* ListRangesLocked(void* user)
{
    RangeList* list = static_cast<RangeList*>(user);
    GC_foreach_heap_section(list, CollectRange);
    GC_foreach_heap_section(&list->counted, HeapSectionCountIncrementer);
    GC_foreach_heap_section(list, nullptr);
    list->count = GC_get_heap_section_count();
    return nullptr;
}

TEST_F(NatrunGcAdditions, HeapRangesCoverTheLiveObjectsAndNoFreeBlock)
{
    constexpr size_t kObjects = 300;
    void** objects = static_cast<void**>(GC_MALLOC_UNCOLLECTABLE(kObjects * sizeof(void*)));
    for (size_t i = 0; i < kObjects; ++i)
        objects[i] = i % 3 == 0 ? GC_MALLOC(16 + i * 40) : GC_gcj_vector_malloc(32 + i * 100, objects);
    GC_gcollect();
    RangeList list;
    GC_call_with_alloc_lock(ListRangesLocked, &list);

    ASSERT_FALSE(list.ranges.empty());
    EXPECT_EQ(list.count, list.ranges.size());
    EXPECT_EQ(list.counted, list.ranges.size());
    for (size_t i = 1; i < list.ranges.size(); ++i)
        EXPECT_LT(list.ranges[i - 1].second, list.ranges[i].first) << "ranges in address order, apart";
    auto covered = [&](const void* pointer, size_t bytes)
    {
        const char* start = static_cast<const char*>(pointer);
        for (const auto& [low, high] : list.ranges)
        {
            if (start >= low && start + bytes <= high)
                return true;
        }
        return false;
    };
    for (size_t i = 0; i < kObjects; ++i)
        EXPECT_TRUE(covered(objects[i], GC_size(objects[i]))) << i;
    EXPECT_TRUE(covered(objects, kObjects * sizeof(void*)));
    for (int fl = 0; fl < 61; ++fl)
    {
        for (struct hblk* block = GC_hblkfreelist[fl]; block != nullptr; block = HDR(block)->hb_next)
            EXPECT_FALSE(covered(block, 1)) << "free block " << block;
    }
    GC_FREE(objects);
}

// The additions walk exactly 61 free block lists; the collector defines their count only inside
// its allocator, so the library's symbol tells it.
TEST(NatrunCollectorFacts, TheCollectorKeeps61BlockFreeLists)
{
    const char* buildFolder = std::getenv("OXLEN_BUILD_FOLDER");
    ASSERT_NE(buildFolder, nullptr);
    std::string archive;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(buildFolder))
    {
        if (entry.path().filename() == "libnatrun_collector.a")
            archive = entry.path().string();
    }
    ASSERT_FALSE(archive.empty());
    const std::string command = "nm -S --defined-only '" + archive + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512];
    unsigned long long size = 0;
    while (fgets(line, sizeof line, pipe) != nullptr)
    {
        unsigned long long address = 0;
        char type = 0;
        char name[256] = {};
        if (std::sscanf(line, "%llx %llx %c %255s", &address, &size, &type, name) == 4 &&
            std::string(name) == "GC_hblkfreelist")
            break;
        size = 0;
    }
    pclose(pipe);
    EXPECT_EQ(size, 61 * sizeof(struct hblk*));
}
} // namespace
#else
TEST(NatrunGcAdditions, SkippedWithTheSharedCollector)
{
    GTEST_SKIP() << "the runtime links the shared collector (OXLEN_NATRUN_SHARED_COLLECTOR): no additions to test";
}
#endif
