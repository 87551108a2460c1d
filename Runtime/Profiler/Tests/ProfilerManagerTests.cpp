#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Profiler/BuiltinMarkers.h"
#include "Runtime/Profiler/Tests/ProfilerTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using profiling::Category;
using profiling::Marker;
using profiling::ProfilerManager;

TEST(ProfilerManagerLifetime, InitializeTwiceKeepsTheFirstRegistry)
{
    ProfilerManager::Initialize();
    ProfilerManager* first = profiling::GetProfilerManagerPtr();
    ProfilerManager::Initialize();
    EXPECT_EQ(profiling::GetProfilerManagerPtr(), first);
    ProfilerManager::Shutdown();
    EXPECT_EQ(profiling::GetProfilerManagerPtr(), nullptr);
    ProfilerManager::Shutdown();
}

TEST_F(ProfilerTest, BuiltinCategoriesAreRegisteredByIdAndName)
{
    EXPECT_STREQ(manager->GetCategory(0)->name, "Render");
    EXPECT_STREQ(manager->GetCategory(36)->name, "Debug");
    EXPECT_EQ(manager->GetCategory(37), nullptr);
    EXPECT_EQ(manager->GetCategory(0xFFFF), nullptr);
    EXPECT_EQ(manager->GetCategory("Memory"), manager->GetCategory(23));
    EXPECT_EQ(manager->GetCategory("memory"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(manager->GetCategory(core::string_ref("Memory Extra", 6)), manager->GetCategory(23));

    dynamic_array<Category*> all;
    manager->GetAllCategories(all);
    ASSERT_EQ(all.size(), 37u);
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i]->id, i);
}

TEST_F(ProfilerTest, CreatedCategoriesTakeTheNextIdsAndCopyTheirNames)
{
    char name[] = "Test.Category";
    Category* first = manager->GetOrCreateCategory(name, 5, 0);
    name[0] = 'X';
    Category* second = manager->GetOrCreateCategory("Test.Other", 6, 0);
    EXPECT_EQ(first->id, 37);
    EXPECT_EQ(second->id, 38);
    EXPECT_STREQ(first->name, "Test.Category");
    EXPECT_EQ(first->GetColor(), 5);
    EXPECT_EQ(first->flags.load() & Category::kBuiltin, 0);
    EXPECT_EQ(manager->GetCategory(37), first);
    EXPECT_EQ(manager->GetCategory("Test.Category"), first);
}

TEST_F(ProfilerTest, CreatingAnExistingCategoryReturnsItUnchanged)
{
    Category* first = manager->GetOrCreateCategory("Test.Category", 5, Category::kEnabled);
    EXPECT_EQ(manager->GetOrCreateCategory("Test.Category", 9, 0), first);
    EXPECT_EQ(first->GetColor(), 5);
    EXPECT_EQ(first->flags.load(), Category::kEnabled);
    EXPECT_EQ(manager->GetOrCreateCategory("Render", 9, 0), manager->GetCategory(0));
    EXPECT_EQ(manager->GetCategory(0)->GetColor(), 0);
}

TEST_F(ProfilerTest, NoCategoryIsCreatedOnceEveryIdIsTaken)
{
    // 0xFFFF stands for any category: the ids after the built-in ones run up to 0xFFFE.
    for (int id = profiling::kCategoriesCount; id < profiling::kProfilerCategoryAny; ++id)
    {
        const Category* category = manager->GetOrCreateCategory(("Test.Fill" + std::to_string(id)).c_str(), 1, 0);
        ASSERT_NE(category, nullptr);
        ASSERT_EQ(category->id, id);
    }
    LogCapture log;
    log.Expect(LogType_Error,
               "Profiler: the category 'Test.OneTooMany' was not created: all 65535 category ids are in use.");
    EXPECT_EQ(manager->GetOrCreateCategory("Test.OneTooMany", 1, 0), nullptr);
    EXPECT_EQ(manager->GetCategory("Test.OneTooMany"), nullptr);
    EXPECT_EQ(manager->GetOrCreateCategory("Test.Fill40", 2, 0)->id, 40) << "existing names are still found";
    dynamic_array<Category*> all;
    manager->GetAllCategories(all);
    EXPECT_EQ(all.size(), size_t(profiling::kProfilerCategoryAny));
}

TEST_F(ProfilerTest, DefiningAPlaceholderCategoryAdoptsTheRecord)
{
    // A tool asked for the name first.
    Category* placeholder = manager->GetOrCreateCategory("Test.Tool", 1, Category::kEnabled | Category::kPlaceholder);
    Category* defined = manager->GetOrCreateCategory("Test.Tool", 7, 0x10);
    EXPECT_EQ(defined, placeholder);
    EXPECT_EQ(defined->GetColor(), 7);
    EXPECT_EQ(defined->flags.load(), Category::kEnabled | 0x10);
    // Once adopted, it no longer changes.
    manager->GetOrCreateCategory("Test.Tool", 3, 0x20);
    EXPECT_EQ(defined->GetColor(), 7);
}

struct CategoryListener
{
    static void OnCategory(const Category* category, void* userData)
    {
        static_cast<CategoryListener*>(userData)->seen.push_back(category->name);
    }
    std::vector<std::string> seen;
};

TEST_F(ProfilerTest, NewCategoryListenerIsReplayedThenNotified)
{
    manager->GetOrCreateCategory("Test.Early", 1, 0);
    CategoryListener listener;
    manager->RegisterNewCategoryCallback(&CategoryListener::OnCategory, &listener);
    ASSERT_EQ(listener.seen.size(), 38u);
    EXPECT_EQ(listener.seen.front(), "Render");
    EXPECT_EQ(listener.seen.back(), "Test.Early");

    listener.seen.clear();
    manager->GetOrCreateCategory("Test.Late", 1, 0);
    manager->GetOrCreateCategory("Test.Late", 1, 0);
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"Test.Late"}));

    manager->UnregisterNewCategoryCallback(&CategoryListener::OnCategory, &listener);
    manager->GetOrCreateCategory("Test.AfterUnregister", 1, 0);
    EXPECT_EQ(listener.seen.size(), 1u);
}

TEST_F(ProfilerTest, CategoriesCreatedConcurrentlyGetOneRecordAndIdPerName)
{
    constexpr int kThreads = 4;
    constexpr int kNames = 50;
    std::vector<std::vector<Category*>> results(kThreads, std::vector<Category*>(kNames));
    RunWithDeadline(std::chrono::seconds(60),
                    [&]
                    {
                        std::vector<std::thread> threads;
                        for (int t = 0; t < kThreads; ++t)
                            threads.emplace_back(
                                [&, t]
                                {
                                    for (int i = 0; i < kNames; ++i)
                                    {
                                        const std::string name = "Test.Concurrent." + std::to_string(i);
                                        results[t][i] = manager->GetOrCreateCategory(name.c_str(), 1, 0);
                                    }
                                });
                        for (std::thread& thread : threads)
                            thread.join();
                    });
    std::set<uint16_t> ids;
    for (int i = 0; i < kNames; ++i)
    {
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(results[t][i], results[0][i]);
        ids.insert(results[0][i]->id);
        EXPECT_EQ(manager->GetCategory(results[0][i]->id), results[0][i]);
    }
    EXPECT_EQ(ids.size(), size_t(kNames));
    EXPECT_EQ(*ids.begin(), 37);
    EXPECT_EQ(*ids.rbegin(), 37 + kNames - 1);
}

TEST_F(ProfilerTest, DynamicMarkerIsCreatedOncePerNameAndCategory)
{
    char name[] = "Test.Dynamic";
    Marker* marker = manager->GetOrCreateMarker(16, name, 0);
    name[0] = 'X';
    EXPECT_STREQ(marker->name, "Test.Dynamic") << "the name is copied";
    EXPECT_NE(marker->id, Marker::kInvalidId);
    EXPECT_EQ(marker->categoryId, 16);
    EXPECT_EQ(manager->GetOrCreateMarker(16, "Test.Dynamic", 0), marker);
    EXPECT_EQ(manager->GetMarker(16, "Test.Dynamic"), marker);
    EXPECT_EQ(manager->GetMarker("Test.Dynamic"), marker);
    EXPECT_EQ(manager->GetMarker(profiling::kProfilerCategoryAny, "Test.Dynamic"), marker);
    EXPECT_EQ(manager->GetMarker(15, "Test.Dynamic"), nullptr);
}

TEST_F(ProfilerTest, SameNameInTwoCategoriesGivesTwoMarkers)
{
    Marker* inOther = manager->GetOrCreateMarker(16, "Test.Twice", 0);
    Marker* inLoading = manager->GetOrCreateMarker(15, "Test.Twice", 0);
    EXPECT_NE(inOther, inLoading);
    EXPECT_NE(inOther->id, inLoading->id);
    EXPECT_EQ(manager->GetMarker(15, "Test.Twice"), inLoading);
    EXPECT_EQ(manager->GetMarker("Test.Twice"), inOther) << "the first in registration order";
    EXPECT_EQ(manager->GetOrCreateMarker(15, "Test.Twice", 0), inLoading);
}

TEST_F(ProfilerTest, GetOrCreateMarkerFindsStaticMarkers)
{
    EXPECT_EQ(manager->GetOrCreateMarker(19, "Profiler.FlushCounters", 0), &profiling::g_FlushCountersMarker);
}

TEST_F(ProfilerTest, RedefiningAMarkerChangesOnlyItsGpuBit)
{
    Marker* marker = manager->GetOrCreateMarker(16, "Test.Gpu", Marker::kScript);
    EXPECT_EQ(manager->GetOrCreateMarker(16, "Test.Gpu", Marker::kSampleGpu | 0x40), marker);
    EXPECT_EQ(marker->flags.load(), Marker::kScript | Marker::kSampleGpu);
    manager->GetOrCreateMarker(16, "Test.Gpu", 0);
    EXPECT_EQ(marker->flags.load(), Marker::kScript);
}

TEST_F(ProfilerTest, ExternalMarkerWithATakenNameGetsTheExistingId)
{
    Marker* existing = manager->GetOrCreateMarker(16, "Test.External", 0);
    Marker external(Marker::kRecord, 16, "Test.External", 0, nullptr, nullptr);
    EXPECT_EQ(manager->RegisterExternalMarker(&external), existing);
    EXPECT_EQ(external.id, existing->id);

    dynamic_array<Marker*> markers;
    manager->GetMarkers(markers);
    EXPECT_EQ(std::count(markers.begin(), markers.end(), &external), 0);

    Marker fresh(Marker::kRecord, 16, "Test.ExternalFresh", 0, nullptr, nullptr);
    EXPECT_EQ(manager->RegisterExternalMarker(&fresh), &fresh);
    EXPECT_EQ(manager->GetMarker(16, "Test.ExternalFresh"), &fresh);
    EXPECT_EQ(fresh.id, existing->id + 1);
}

struct MarkerListener
{
    static void OnMarker(const Marker* marker, void* userData)
    {
        static_cast<MarkerListener*>(userData)->seen.push_back(marker);
    }
    std::vector<const Marker*> seen;
};

TEST_F(ProfilerTest, PrecreatedMarkerKeepsItsIdAndIsAnnouncedWhenDefined)
{
    MarkerListener listener;
    manager->RegisterNewMarkerCallback(&MarkerListener::OnMarker, &listener);
    listener.seen.clear();

    Marker* precreated = manager->GetOrCreateMarker(24, "Test.Precreated", Marker::kPrecreated);
    const uint32_t id = precreated->id;
    EXPECT_TRUE(listener.seen.empty()) << "precreation raises no notification";
    dynamic_array<Marker*> markers;
    manager->GetMarkers(markers);
    EXPECT_EQ(std::count(markers.begin(), markers.end(), precreated), 0);
    EXPECT_EQ(manager->GetOrCreateMarker(16, "Test.Precreated", Marker::kPrecreated), precreated);

    // Defined in another category: found by name, takes the requested category and flags.
    Marker* defined = manager->GetOrCreateMarker(16, "Test.Precreated", Marker::kScript);
    EXPECT_EQ(defined, precreated);
    EXPECT_EQ(defined->id, id);
    EXPECT_EQ(defined->flags.load(), Marker::kScript);
    EXPECT_EQ(defined->categoryId, 16);
    EXPECT_EQ(listener.seen, (std::vector<const Marker*>{defined}));
    manager->GetMarkers(markers);
    EXPECT_EQ(std::count(markers.begin(), markers.end(), defined), 1);
    EXPECT_EQ(manager->GetOrCreateMarker(16, "Test.Precreated", 0), defined);
    EXPECT_EQ(listener.seen.size(), 1u);
    manager->UnregisterNewMarkerCallback(&MarkerListener::OnMarker, &listener);
}

TEST_F(ProfilerTest, LateNewMarkerListenerIsReplayedThenNotifiedUntilUnregistered)
{
    Marker* precreated = manager->GetOrCreateMarker(24, "Test.ReplayPrecreated", Marker::kPrecreated);
    MarkerListener listener;
    manager->RegisterNewMarkerCallback(&MarkerListener::OnMarker, &listener);
    dynamic_array<Marker*> markers;
    manager->GetMarkers(markers);
    EXPECT_EQ(listener.seen.size(), markers.size() + 1) << "the replay includes precreated markers";
    EXPECT_EQ(listener.seen.back(), precreated);

    listener.seen.clear();
    Marker* created = manager->GetOrCreateMarker(16, "Test.Late", 0);
    manager->GetOrCreateMarker(16, "Test.Late", 0);
    Marker* counter = manager->GetOrCreateCounter(16, "Test.LateCounter", Marker::kCounter,
                                                  kOxlenProfilerMarkerDataTypeInt32, kOxlenProfilerMarkerDataUnitCount);
    EXPECT_EQ(listener.seen, (std::vector<const Marker*>{created, counter}));

    manager->UnregisterNewMarkerCallback(&MarkerListener::OnMarker, &listener);
    manager->GetOrCreateMarker(16, "Test.AfterUnregister", 0);
    manager->GetOrCreateCounter(16, "Test.AfterUnregisterCounter", Marker::kCounter, kOxlenProfilerMarkerDataTypeInt32,
                                kOxlenProfilerMarkerDataUnitCount);
    EXPECT_EQ(listener.seen.size(), 2u);
}

TEST_F(ProfilerTest, UnregisteringRemovesOnlyTheFirstEqualListener)
{
    MarkerListener first, second;
    manager->RegisterNewMarkerCallback(&MarkerListener::OnMarker, &first);
    manager->RegisterNewMarkerCallback(&MarkerListener::OnMarker, &second);
    manager->RegisterNewMarkerCallback(&MarkerListener::OnMarker, &first);
    manager->UnregisterNewMarkerCallback(&MarkerListener::OnMarker, &first);
    manager->UnregisterNewMarkerCallback(&MarkerListener::OnMarker, nullptr); // absent: ignored
    first.seen.clear();
    second.seen.clear();
    manager->GetOrCreateMarker(16, "Test.OnceEach", 0);
    EXPECT_EQ(first.seen.size(), 1u);
    EXPECT_EQ(second.seen.size(), 1u);
    manager->UnregisterNewMarkerCallback(&MarkerListener::OnMarker, &first);
    manager->UnregisterNewMarkerCallback(&MarkerListener::OnMarker, &second);
}

// A listener that creates a marker of its own while being told about one: the listener mutex
// is recursive and no registry lock is held during the call.
TEST_F(ProfilerTest, NewMarkerListenerMayCreateMarkers)
{
    struct Nested
    {
        static void OnMarker(const Marker* marker, void* userData)
        {
            if (std::string(marker->name) == "Test.Outer")
                static_cast<ProfilerManager*>(userData)->GetOrCreateMarker(16, "Test.Inner", 0);
        }
    };
    manager->RegisterNewMarkerCallback(&Nested::OnMarker, manager);
    RunWithDeadline(std::chrono::seconds(30), [&] { manager->GetOrCreateMarker(16, "Test.Outer", 0); });
    EXPECT_NE(manager->GetMarker(16, "Test.Inner"), nullptr);
    manager->UnregisterNewMarkerCallback(&Nested::OnMarker, manager);
}

TEST_F(ProfilerTest, MarkersCreatedConcurrentlyGetOneRecordPerName)
{
    constexpr int kThreads = 4;
    constexpr int kNames = 200;
    constexpr int kSteps[kThreads] = {1, 3, 7, 11}; // coprime to kNames: each a permutation
    std::vector<std::vector<Marker*>> results(kThreads, std::vector<Marker*>(kNames));
    const uint32_t firstId = manager->GetOrCreateMarker(16, "Test.Probe", 0)->id + 1;
    RunWithDeadline(std::chrono::seconds(60),
                    [&]
                    {
                        std::vector<std::thread> threads;
                        for (int t = 0; t < kThreads; ++t)
                            threads.emplace_back(
                                [&, t]
                                {
                                    for (int i = 0; i < kNames; ++i)
                                    {
                                        // Each thread walks the names in its own order.
                                        const int n = (i * kSteps[t]) % kNames;
                                        const std::string name = "Test.Concurrent." + std::to_string(n);
                                        results[t][n] = manager->GetOrCreateMarker(16, name.c_str(), 0);
                                    }
                                });
                        for (std::thread& thread : threads)
                            thread.join();
                    });
    std::set<uint32_t> ids;
    for (int n = 0; n < kNames; ++n)
    {
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(results[t][n], results[0][n]) << n;
        ids.insert(results[0][n]->id);
    }
    EXPECT_EQ(ids.size(), size_t(kNames));
    EXPECT_EQ(*ids.begin(), firstId);
    EXPECT_EQ(*ids.rbegin(), firstId + kNames - 1);
}

TEST_F(ProfilerTest, SettingMetadataBeyondTheListFillsTheGapWithEmptyDescriptions)
{
    Marker* marker = manager->GetOrCreateMarker(16, "Test.Metadata", 0);
    manager->SetMarkerMetadataParam(marker, 2, "Third", kOxlenProfilerMarkerDataTypeFloat,
                                    kOxlenProfilerMarkerDataUnitBytes);
    std::vector<std::string> names;
    std::vector<int> types;
    for (const Marker::MetadataDesc* desc = marker->metadata; desc != nullptr; desc = desc->next)
    {
        names.push_back(desc->name);
        types.push_back(desc->type * 10 + desc->unit);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"", "", "Third"}));
    EXPECT_EQ(types, (std::vector<int>{0, 0, 62}));

    // Setting an earlier position drops the descriptions after it.
    manager->SetMarkerMetadataParam(marker, 0, "First", kOxlenProfilerMarkerDataTypeInt32, 0);
    ASSERT_NE(marker->metadata, nullptr);
    EXPECT_STREQ(marker->metadata->name, "First");
    EXPECT_EQ(marker->metadata->next, nullptr);
}

TEST_F(ProfilerTest, SettingMetadataAnnouncesTheChangedMarker)
{
    Marker* marker = manager->GetOrCreateMarker(16, "Test.MetadataChanged", 0);
    MarkerListener listener;
    manager->RegisterNewMarkerCallback(&MarkerListener::OnMarker, &listener);
    listener.seen.clear();
    manager->SetMarkerMetadataParam(marker, 0, "Value", kOxlenProfilerMarkerDataTypeInt32, 0);
    EXPECT_EQ(listener.seen, (std::vector<const Marker*>{marker}));
    manager->UnregisterNewMarkerCallback(&MarkerListener::OnMarker, &listener);
}

TEST_F(ProfilerTest, MarkerCallbacksAreLinkedAtTheHeadAndUnlinkedAnywhere)
{
    Marker* marker = manager->GetOrCreateMarker(16, "Test.Callbacks", 0);
    std::vector<RecordingListener::Event> log;
    std::mutex mutex;
    RecordingListener a("a", log, mutex), b("b", log, mutex), c("c", log, mutex);
    manager->RegisterMarkerCallback(a.Node(), marker);
    manager->RegisterMarkerCallback(b.Node(), marker);
    manager->RegisterMarkerCallback(c.Node(), marker);
    EXPECT_EQ(marker->GetCallbackRelaxed(), c.Node());

    manager->UnregisterMarkerCallback(b.Node(), marker);
    EXPECT_EQ(c.Node()->next.load(), a.Node());
    manager->UnregisterMarkerCallback(b.Node(), marker); // absent: ignored
    manager->UnregisterMarkerCallback(c.Node(), marker);
    EXPECT_EQ(marker->GetCallbackRelaxed(), a.Node());
    manager->UnregisterMarkerCallback(a.Node(), marker);
    EXPECT_EQ(marker->GetCallbackRelaxed(), nullptr);
}
} // namespace
