#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/Remapper.h"

namespace
{
typedef SerializedObjectIdentifier ID;

// Both directions of an id agree: the id's identifier maps back to the id.
void ExpectMappedBothWays(const Remapper& remapper, int32_t instanceID, const ID& identifier)
{
    ID found;
    EXPECT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(instanceID, found)) << instanceID;
    EXPECT_EQ(found, identifier) << instanceID;
    EXPECT_TRUE(remapper.IsInstanceIDMappedToAnything(instanceID)) << instanceID;
    EXPECT_TRUE(remapper.IsSerializedObjectIdentifierMappedToAnything(identifier)) << instanceID;
}

void ExpectUnmapped(const Remapper& remapper, int32_t instanceID)
{
    ID found(7, 7);
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(instanceID, found)) << instanceID;
    EXPECT_EQ(found, ID()) << instanceID;
    EXPECT_FALSE(remapper.IsInstanceIDMappedToAnything(instanceID)) << instanceID;
}

std::vector<int32_t> ToVector(const dynamic_array<int32_t>& ids)
{
    return std::vector<int32_t>(ids.begin(), ids.end());
}

TEST(SerializedObjectIdentifier, OrdersByFileThenBySignedLocalIdentifier)
{
    const ID ordered[] = {{-1, 0}, {0, std::numeric_limits<int64_t>::min()}, {0, -5}, {0, 0}, {0, 7}, {1, -9}, {2, 0}};
    for (size_t i = 0; i < std::size(ordered); ++i)
    {
        for (size_t j = 0; j < std::size(ordered); ++j)
        {
            EXPECT_EQ(ordered[i] < ordered[j], i < j) << i << " " << j;
            EXPECT_EQ(ordered[i] == ordered[j], i == j) << i << " " << j;
        }
    }
    EXPECT_EQ(ID(), ID(-1, 0));
}

TEST(Remapper, FileObjectsGetPositiveEvenIdsInAscendingOrder)
{
    Remapper remapper(kMemSerialization);
    ExpectUnmapped(remapper, 2);
    EXPECT_FALSE(remapper.IsSerializedObjectIdentifierMappedToAnything(ID(1, 0)));

    EXPECT_EQ(remapper.GetOrGenerateInstanceID(ID(1, 0)), 2);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(ID(1, 1)), 4);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(ID(1, 2)), 6);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(ID(1, 1)), 4);
    // No file: nothing is made.
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(ID(-1, 3)), 0);
    EXPECT_FALSE(remapper.IsSerializedObjectIdentifierMappedToAnything(ID(-1, 3)));
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(ID(0, -3)), 8);

    ExpectMappedBothWays(remapper, 2, ID(1, 0));
    ExpectMappedBothWays(remapper, 4, ID(1, 1));
    ExpectMappedBothWays(remapper, 8, ID(0, -3));
    for (int32_t unknown : {0, 3, 10, -2})
        ExpectUnmapped(remapper, unknown);
}

TEST(Remapper, InstanceIDsToSerializedFileIndicesNamesOnlyTheFilesOfKnownIds)
{
    Remapper remapper(kMemSerialization);
    const int32_t a = remapper.GetOrGenerateInstanceID(ID(1, 5));
    const int32_t b = remapper.GetOrGenerateInstanceID(ID(3, 5));
    (void)remapper.GetOrGenerateInstanceID(ID(4, 5));
    int32_t first = 0;
    int32_t last = 0;
    ASSERT_TRUE(remapper.PreallocateIDs(4, 9, first, last));

    const dynamic_array<int32_t> ids = {a, b, a, 999, -2, first, last};
    core::hash_set<int> files(kMemTempAlloc);
    files.insert(42);
    remapper.InstanceIDsToSerializedFileIndices(ids, files);
    std::vector<int> sorted(files.begin(), files.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{1, 3, 42}));
}

TEST(Remapper, PreallocatedRangeMapsLocalIdentifiersWithoutTableEntries)
{
    Remapper remapper(kMemSerialization);
    const int32_t before = remapper.GetOrGenerateInstanceID(ID(2, 0));
    int32_t first = 0;
    int32_t last = 0;
    ASSERT_TRUE(remapper.PreallocateIDs(10, 1, first, last));
    EXPECT_EQ(first, before + 2);
    EXPECT_EQ(last - first, 20);

    ID identifier;
    EXPECT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(first, identifier));
    EXPECT_EQ(identifier, ID(1, 0));
    EXPECT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(last, identifier));
    EXPECT_EQ(identifier, ID(1, 10));
    EXPECT_TRUE(remapper.IsPreallocatedID(first));
    EXPECT_TRUE(remapper.IsPreallocatedID(last));
    EXPECT_FALSE(remapper.IsPreallocatedID(first - 1));
    EXPECT_FALSE(remapper.IsPreallocatedID(last + 1));

    EXPECT_EQ(remapper.GetOrGenerateInstanceID(ID(1, 1)), first + 2);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(ID(1, 10)), last);
    // The range has no table entries, and the other file's ids come after it.
    EXPECT_FALSE(remapper.IsInstanceIDMappedToAnything(first + 2));
    EXPECT_FALSE(remapper.IsSerializedObjectIdentifierMappedToAnything(ID(1, 1)));
    const int32_t other = remapper.GetOrGenerateInstanceID(ID(2, 1));
    EXPECT_GT(other, last);

    remapper.ClearPreallocateIDs();
    EXPECT_FALSE(remapper.IsPreallocatedID(first));
    ExpectUnmapped(remapper, first);
    EXPECT_GT(remapper.GetOrGenerateInstanceID(ID(1, 1)), other);
}

// A local identifier outside the range (a reference to an object the load does not list) used to be
// computed into the range's arithmetic: past the end it took ids handed out later, and a negative
// or huge one wrapped onto older ids. It now gets an ordinary mapping.
TEST(Remapper, LocalIdentifiersOutsideThePreallocatedRangeGetIdsOfTheirOwn)
{
    Remapper remapper(kMemSerialization);
    const int32_t older = remapper.GetOrGenerateInstanceID(ID(2, 0));
    int32_t first = 0;
    int32_t last = 0;
    ASSERT_TRUE(remapper.PreallocateIDs(10, 1, first, last));

    std::vector<int32_t> ids = {older};
    for (int64_t local : {int64_t(11), int64_t(-1), int64_t(1) << 32, std::numeric_limits<int64_t>::max()})
    {
        const int32_t id = remapper.GetOrGenerateInstanceID(ID(1, local));
        EXPECT_GT(id, last) << local;
        EXPECT_EQ(id % 2, 0) << local;
        ExpectMappedBothWays(remapper, id, ID(1, local));
        EXPECT_EQ(remapper.GetOrGenerateInstanceID(ID(1, local)), id) << local;
        ids.push_back(id);
    }
    ids.push_back(remapper.GetOrGenerateInstanceID(ID(2, 1)));
    std::vector<int32_t> unique = ids;
    std::sort(unique.begin(), unique.end());
    EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());
}

TEST(Remapper, TheLargestRangeLeavesRoomForOneMoreId)
{
    Remapper remapper(kMemSerialization);
    int32_t first = 0;
    int32_t last = 0;
    ASSERT_TRUE(remapper.PreallocateIDs(0x3FFFFFFD, 1, first, last));
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(ID(1, 0)), 2);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(ID(2, 0)), 2147483646);
}

// A count whose range does not fit in the positive ids used to end the process through the overflow
// (or, when 2 x count wrapped in 32 bits, to hand out a short range that later ids overlapped). The
// count is now refused and nothing is reserved, so that the loader can fail the load instead.
TEST(Remapper, PreallocatingMoreIdsThanAreLeftIsRefused)
{
    struct Case
    {
        int generatedBefore;
        int64_t count;
        bool fits;
    };
    const Case cases[] = {
        {0, 0, true},
        {0, 0x3FFFFFFE, true}, // the last id is 2147483646
        {0, 0x3FFFFFFF, false},
        {0, 0x40000000, false},
        {0, 0x80000001, false}, // 2 x count is 2 in 32 bits
        {0, std::numeric_limits<int64_t>::max(), false},
        {0, -1, false},
        {1, 0x3FFFFFFD, true},
        {1, 0x3FFFFFFE, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.generatedBefore << " ids before, count " << c.count);
        Remapper remapper(kMemSerialization);
        for (int i = 0; i < c.generatedBefore; ++i)
            (void)remapper.GetOrGenerateInstanceID(ID(3, i));
        EXPECT_EQ(remapper.CanPreallocateIDs(c.count), c.fits);
        int32_t first = -1;
        int32_t last = -1;
        EXPECT_EQ(remapper.PreallocateIDs(c.count, 1, first, last), c.fits);
        if (c.fits)
        {
            EXPECT_EQ(int64_t(last) - first, 2 * c.count);
            EXPECT_GT(first, 0);
            continue;
        }
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 0);
        // Nothing was reserved: the next id follows the ones before.
        EXPECT_EQ(remapper.GetOrGenerateInstanceID(ID(1, 0)), 2 * c.generatedBefore + 2);
        EXPECT_FALSE(remapper.IsPreallocatedID(2 * c.generatedBefore + 4));
    }
}

// Prints each log record's source file before its message, so that the dying process shows both.
void PrintSourceAndMessage(const DebugStringToFileData& data, LogType, bool)
{
    fprintf(stderr, "%s: %s\n", data.file, data.message);
}

TEST(RemapperDeathTest, RunningPastTheLargestIdEndsTheProcess)
{
    Remapper remapper(kMemSerialization);
    int32_t first = 0;
    int32_t last = 0;
    ASSERT_TRUE(remapper.PreallocateIDs(0x3FFFFFFD, 1, first, last));
    ASSERT_EQ(remapper.GetOrGenerateInstanceID(ID(2, 0)), 2147483646);
    EXPECT_DEATH(
        {
            GlobalCallbacks::Get().logCallback.Register(PrintSourceAndMessage);
            (void)remapper.GetOrGenerateInstanceID(ID(2, 1));
        },
        "\\./Runtime/Serialize/Remapper\\.cpp: The highest instance ID in the Remapper has overflown\\. The "
        "application will now exit\\.");
    // An identifier that is mapped already needs no new id.
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(ID(2, 0)), 2147483646);
}

TEST(Remapper, SetupRemappingLeavesExactlyOneMappingOnEitherSide)
{
    Remapper remapper(kMemSerialization);
    const int32_t a = remapper.GetOrGenerateInstanceID(ID(1, 1));
    remapper.SetupRemapping(a, ID(1, 2));
    ExpectMappedBothWays(remapper, a, ID(1, 2));
    EXPECT_FALSE(remapper.IsSerializedObjectIdentifierMappedToAnything(ID(1, 1)));

    remapper.SetupRemapping(a + 10, ID(1, 2));
    ExpectUnmapped(remapper, a);
    ExpectMappedBothWays(remapper, a + 10, ID(1, 2));
    dynamic_array<int32_t> removed(kMemTempAlloc);
    remapper.RemoveCompleteSerializedFileIndex(1, removed);
    EXPECT_EQ(ToVector(removed), std::vector<int32_t>{a + 10});
}

// SetupRemapping may map an id above the highest one handed out. Generation used to hand that id out
// again, to a second identifier, which left the two tables disagreeing; it now steps over it.
TEST(Remapper, GeneratedIdsStepOverIdsMappedBySetupRemapping)
{
    Remapper remapper(kMemSerialization);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(ID(1, 0)), 2);
    remapper.SetupRemapping(4, ID(5, 0));
    remapper.SetupRemapping(6, ID(5, 1));
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(ID(1, 1)), 8);
    ExpectMappedBothWays(remapper, 4, ID(5, 0));
    ExpectMappedBothWays(remapper, 6, ID(5, 1));
    ExpectMappedBothWays(remapper, 8, ID(1, 1));
}

// The ids of a file's whole object list at once are those one request per identifier gives, in the
// same order: identifiers mapped before keep their ids, new ones get fresh ids in list order (also
// for a list that is out of order or names an identifier twice), ids set up by SetupRemapping are
// stepped over, and the next single request continues after them.
TEST(Remapper, ABatchOfLocalIdentifiersGetsTheIdsOfOneRequestEach)
{
    const std::vector<std::vector<long long>> lists = {
        {1, 2, 3, 5, 8, 13, 21}, {-7, 0, 4, 4, 9}, {30, 10, 20, 10, 40}, {}, {2, 3, 6, 7, 100}};
    for (size_t l = 0; l < lists.size(); ++l)
    {
        const std::vector<long long>& locals = lists[l];
        Remapper batch(kMemSerialization);
        Remapper single(kMemSerialization);
        for (Remapper* remapper : {&batch, &single})
        {
            (void)remapper->GetOrGenerateInstanceID(ID(3, 3));
            (void)remapper->GetOrGenerateInstanceID(ID(3, 9));
            (void)remapper->GetOrGenerateInstanceID(ID(4, 2));
            remapper->SetupRemapping(12, ID(5, 0));
            remapper->SetupRemapping(16, ID(5, 1));
        }
        std::vector<int32_t> batchIDs(locals.size(), -1);
        batch.GetOrGenerateInstanceIDs(3, locals.data(), batchIDs.data(), locals.size());
        std::vector<int32_t> singleIDs;
        for (const long long local : locals)
            singleIDs.push_back(single.GetOrGenerateInstanceID(ID(3, local)));
        EXPECT_EQ(batchIDs, singleIDs) << l;
        for (size_t i = 0; i < locals.size(); ++i)
        {
            ExpectMappedBothWays(batch, batchIDs[i], ID(3, locals[i]));
            EXPECT_NE(batchIDs[i], 12) << l;
            EXPECT_NE(batchIDs[i], 16) << l;
        }
        ExpectMappedBothWays(batch, 12, ID(5, 0));
        ExpectMappedBothWays(batch, 16, ID(5, 1));
        EXPECT_EQ(batch.GetOrGenerateInstanceID(ID(6, 0)), single.GetOrGenerateInstanceID(ID(6, 0))) << l;
    }
}

// A batch for no file makes nothing, like a single request; with a preallocated range the batch
// gives the range's ids and ordinary ones outside it, as single requests do.
TEST(Remapper, ABatchForNoFileOrWithAPreallocatedRangeMatchesSingleRequests)
{
    const long long locals[] = {0, 1, 5, 9, 12};
    int32_t ids[std::size(locals)];
    Remapper remapper(kMemSerialization);
    remapper.GetOrGenerateInstanceIDs(-1, locals, ids, std::size(locals));
    for (const int32_t id : ids)
        EXPECT_EQ(id, 0);
    EXPECT_FALSE(remapper.IsSerializedObjectIdentifierMappedToAnything(ID(-1, 1)));

    Remapper single(kMemSerialization);
    int32_t first = 0;
    int32_t last = 0;
    int32_t singleFirst = 0;
    int32_t singleLast = 0;
    ASSERT_TRUE(remapper.PreallocateIDs(10, 2, first, last));
    ASSERT_TRUE(single.PreallocateIDs(10, 2, singleFirst, singleLast));
    remapper.GetOrGenerateInstanceIDs(2, locals, ids, std::size(locals));
    for (size_t i = 0; i < std::size(locals); ++i)
        EXPECT_EQ(ids[i], single.GetOrGenerateInstanceID(ID(2, locals[i]))) << i;
    EXPECT_EQ(ids[3], first + 18);
    EXPECT_GT(ids[4], last);
}

TEST(Remapper, RemoveForgetsBothDirectionsAndIgnoresUnknownIds)
{
    Remapper remapper(kMemSerialization);
    const int32_t a = remapper.GetOrGenerateInstanceID(ID(1, 1));
    const int32_t b = remapper.GetOrGenerateInstanceID(ID(1, 2));
    remapper.Remove(12345);
    remapper.Remove(0);
    ExpectMappedBothWays(remapper, a, ID(1, 1));
    ExpectMappedBothWays(remapper, b, ID(1, 2));

    remapper.Remove(a);
    ExpectUnmapped(remapper, a);
    EXPECT_FALSE(remapper.IsSerializedObjectIdentifierMappedToAnything(ID(1, 1)));
    ExpectMappedBothWays(remapper, b, ID(1, 2));
    // Mapped again, it gets a new id.
    EXPECT_GT(remapper.GetOrGenerateInstanceID(ID(1, 1)), b);
}

TEST(Remapper, RemoveCompleteSerializedFileIndexDropsOneFileInLocalOrder)
{
    Remapper remapper(kMemSerialization);
    const int32_t a30 = remapper.GetOrGenerateInstanceID(ID(2, 30));
    const int32_t other1 = remapper.GetOrGenerateInstanceID(ID(1, 30));
    const int32_t aMinus = remapper.GetOrGenerateInstanceID(ID(2, -4));
    const int32_t other3 = remapper.GetOrGenerateInstanceID(ID(3, -100));
    const int32_t a7 = remapper.GetOrGenerateInstanceID(ID(2, 7));

    dynamic_array<int32_t> removed(kMemTempAlloc);
    removed.push_back(-1);
    remapper.RemoveCompleteSerializedFileIndex(2, removed);
    EXPECT_EQ(ToVector(removed), (std::vector<int32_t>{-1, aMinus, a7, a30}));
    for (int32_t id : {a30, aMinus, a7})
        ExpectUnmapped(remapper, id);
    ExpectMappedBothWays(remapper, other1, ID(1, 30));
    ExpectMappedBothWays(remapper, other3, ID(3, -100));

    removed.clear();
    remapper.RemoveCompleteSerializedFileIndex(2, removed);
    remapper.RemoveCompleteSerializedFileIndex(std::numeric_limits<int32_t>::max(), removed);
    EXPECT_TRUE(removed.empty());
}

class RemapperLiveObjectsTest : public BaseClassesTest
{
};

TEST_F(RemapperLiveObjectsTest, LoadedObjectsOfAFileAreTheLiveOnesMappedToIt)
{
    Remapper remapper(kMemSerialization);
    const int32_t live = remapper.GetOrGenerateInstanceID(ID(1, 2));
    const int32_t notLoaded = remapper.GetOrGenerateInstanceID(ID(1, 1));
    const int32_t otherFile = remapper.GetOrGenerateInstanceID(ID(2, 1));
    const int32_t liveToo = remapper.GetOrGenerateInstanceID(ID(1, 3));
    std::vector<Object*> objects;
    for (int32_t id : {live, otherFile, liveToo})
        objects.push_back(
            Object::Produce(TypeOf<Object>(), TypeOf<TestStandalone>(), id, kMemBaseObject, kCreateRegistered));
    for (Object* object : objects)
        ASSERT_NE(object, nullptr);
    EXPECT_TRUE(remapper.IsInstanceIDMappedToAnything(notLoaded));

    core::flat_set<int32_t> loaded(kMemTempAlloc);
    loaded.insert(liveToo);
    loaded.insert(1000);
    remapper.GetAllLoadedObjectsForSerializedFileIndex(1, &loaded);
    EXPECT_EQ(std::vector<int32_t>(loaded.begin(), loaded.end()), (std::vector<int32_t>{live, liveToo, 1000}));

    for (Object* object : objects)
        DestroySingleObject(object);
}
} // namespace
