#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Scripting/ManagedReference/ManagedReferencesRegistry.h"
#include "Runtime/Serialize/ManagedReferenceUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using Opaque = ScriptingBackendNativeObjectPtrOpaque;
using SetRefIdCall = unsigned char(Opaque*, Opaque*, int64_t);
using RefIdForObjectCall = int64_t(Opaque*, Opaque*);
using ReferenceCall = Opaque*(Opaque*, int64_t);
using RefIdsCall = ScriptingBackendNativeArrayPtrOpaque*(Opaque*);

constexpr const char* kSetRefId =
    "OxlenEngine.Serialization.ManagedReferenceUtility::SetManagedReferenceIdForObjectInternal";
constexpr const char* kRefIdForObject =
    "OxlenEngine.Serialization.ManagedReferenceUtility::GetManagedReferenceIdForObjectInternal";
constexpr const char* kReference = "OxlenEngine.Serialization.ManagedReferenceUtility::GetManagedReferenceInternal";
constexpr const char* kRefIds =
    "OxlenEngine.Serialization.ManagedReferenceUtility::GetManagedReferenceIdsForObjectInternal";

class ManagedReferenceUtilityBindingsTest : public ExportBindingsTest
{
protected:
    void SetUp() override
    {
        ExportBindingsTest::SetUp();
        host = Make<DuviZaderadir>();
        host->SetClass(GameClass("Player"), ScriptingObjectPtr());
        registry = ManagedReferenceUtility::GetRegistry(host, true);
        ASSERT_NE(registry, nullptr);
    }

    static NatrunObject* NewManagedObject()
    {
        return scripting_object_new(CorlibClass("System", "Object")).GetBackendPointer();
    }
    static std::vector<int64_t> LongsOf(ScriptingBackendNativeArrayPtrOpaque* array)
    {
        ScriptingArrayPtr longs(array);
        const size_t count = scripting_array_length_safe(longs);
        const int64_t* first =
            count != 0 ? static_cast<const int64_t*>(scripting_array_element_ptr(longs, 0, sizeof(int64_t))) : nullptr;
        return std::vector<int64_t>(first, first + count);
    }

    DuviZaderadir* host = nullptr;
    ManagedReferencesRegistry* registry = nullptr;
};

TEST_F(ManagedReferenceUtilityBindingsTest, ScriptsReadTheIdsAndObjectsOfAHost)
{
    NatrunObject* first = NewManagedObject();
    NatrunObject* second = NewManagedObject();
    ASSERT_TRUE(registry->TrackInstance(1000, ScriptingObjectPtr(first), kTrackKeepAndLogOnConflict));
    ASSERT_TRUE(registry->TrackInstance(7, ScriptingObjectPtr(second), kTrackKeepAndLogOnConflict));
    NatrunObject* self = WrapperOf(host);
    int64_t firstId = 0, nullId = 0, unknownId = 0, noHostId = 0;
    Opaque* found = nullptr;
    Opaque* nullFound = first;
    ScriptingBackendNativeArrayPtrOpaque* ids = nullptr;
    ScriptingBackendNativeArrayPtrOpaque* noHostIds = nullptr;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      firstId = InternalCall<RefIdForObjectCall>(kRefIdForObject)(self, first);
                      nullId = InternalCall<RefIdForObjectCall>(kRefIdForObject)(self, nullptr);
                      unknownId = InternalCall<RefIdForObjectCall>(kRefIdForObject)(self, NewManagedObject());
                      noHostId = InternalCall<RefIdForObjectCall>(kRefIdForObject)(nullptr, first);
                      found = InternalCall<ReferenceCall>(kReference)(self, 7);
                      nullFound = InternalCall<ReferenceCall>(kReference)(self, ManagedReferencesRegistry::kNullRefId);
                      ids = InternalCall<RefIdsCall>(kRefIds)(self);
                      noHostIds = InternalCall<RefIdsCall>(kRefIds)(nullptr);
                  }),
              "");
    EXPECT_EQ(firstId, 1000);
    EXPECT_EQ(nullId, ManagedReferencesRegistry::kNullRefId);
    EXPECT_EQ(unknownId, ManagedReferencesRegistry::kNoRefId);
    EXPECT_EQ(noHostId, ManagedReferencesRegistry::kNoRefId);
    EXPECT_EQ(found, second);
    EXPECT_EQ(nullFound, nullptr);
    EXPECT_EQ(LongsOf(ids), (std::vector<int64_t>{7, 1000}));
    // Without host: an empty array of longs, not null.
    ASSERT_NE(noHostIds, nullptr);
    EXPECT_TRUE(LongsOf(noHostIds).empty());
    for (ScriptingBackendNativeArrayPtrOpaque* array : {ids, noHostIds})
        EXPECT_EQ(scripting_object_get_class(ScriptingObjectPtr(reinterpret_cast<NatrunObject*>(array))),
                  scripting_array_class_get(CorlibClass("System", "Int64"), 1));
}

TEST_F(ManagedReferenceUtilityBindingsTest, ScriptsAssignIdsToObjectsThatCanBeSerialized)
{
    NatrunObject* self = WrapperOf(host);
    NatrunObject* saved = scripting_object_new(GameClass("Saved")).GetBackendPointer();
    unsigned char assigned = 0, again = 1, reserved = 1, unserializable = 1, noHost = 1;
    int64_t id = 0;
    LogCapture log;
    log.Expect(LogType_Error, "Negative managed reference IDs are reserved");
    log.Expect(LogType_Error, "because it cannot be serialized on a [SerializeReference] field.");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      assigned = InternalCall<SetRefIdCall>(kSetRefId)(self, saved, 5);
                      id = InternalCall<RefIdForObjectCall>(kRefIdForObject)(self, saved);
                      again = InternalCall<SetRefIdCall>(kSetRefId)(self, saved, 5);
                      reserved = InternalCall<SetRefIdCall>(kSetRefId)(self, saved, -5);
                      unserializable = InternalCall<SetRefIdCall>(kSetRefId)(self, NewManagedObject(), 6);
                      noHost = InternalCall<SetRefIdCall>(kSetRefId)(nullptr, saved, 7);
                  }),
              "");
    EXPECT_EQ(assigned, 1);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(again, 1);
    EXPECT_EQ(reserved, 0);
    EXPECT_EQ(unserializable, 0);
    EXPECT_EQ(noHost, 0);
    EXPECT_EQ(log.Texts(LogType_Error).size(), 2u);
    EXPECT_EQ(registry->GetAllInstanceIDs().size(), 1u);
}

TEST_F(ManagedReferenceUtilityBindingsTest, DuringSerializationEveryCallIsRefusedUnderItsMemberName)
{
    NatrunObject* self = WrapperOf(host);
    struct Case
    {
        const char* member;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"SetManagedReferenceIdForObjectInternal", [&] { InternalCall<SetRefIdCall>(kSetRefId)(self, nullptr, 1000); }},
        {"GetManagedReferenceIdForObjectInternal",
         [&] { InternalCall<RefIdForObjectCall>(kRefIdForObject)(self, nullptr); }},
        {"GetManagedReferenceInternal", [&] { InternalCall<ReferenceCall>(kReference)(self, 1000); }},
        {"GetManagedReferenceIdsForObjectInternal", [&] { InternalCall<RefIdsCall>(kRefIds)(self); }},
    };
    for (const Case& c : cases)
    {
        ThreadAndSerializationSafeCheck::SetSerializationInProgress(true);
        const std::string refusal = RunScript(c.call);
        ThreadAndSerializationSafeCheck::SetSerializationInProgress(false);
        const std::string expected = std::string("OxlenEngine.OxlenException: ") + c.member +
                                     " is not allowed to be called during serialization";
        EXPECT_EQ(refusal.rfind(expected, 0), 0u) << refusal;
    }
}
} // namespace
