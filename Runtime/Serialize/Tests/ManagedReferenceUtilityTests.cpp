#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/Tests/ScriptHostsTestSupport.h"
#include "Runtime/Scripting/ManagedReference/ManagedReferencesRegistry.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Serialize/ManagedReferenceUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
constexpr const char* kNotAHostError =
    "The object does not support [SerializeReference]. Check that it derives from a supported type, for example "
    "DuviZaderadir or ScriptableObject.";
constexpr const char* kReservedIdError =
    "Negative managed reference IDs are reserved and cannot be set using SetManagedReferenceIdForObject.";
constexpr const char* kNotSerializableError = "The provided object cannot be assigned a managed reference ID because "
                                              "it cannot be serialized on a [SerializeReference] field.";

// The source files of the records logged while a test runs.
std::vector<std::string> g_RefUtilityLogFiles;

void RecordRefUtilityLogFile(const DebugStringToFileData& data, LogType, bool)
{
    g_RefUtilityLogFiles.push_back(data.file);
}

class ManagedReferenceUtilityTest : public ScriptHostsTest
{
protected:
    void SetUp() override
    {
        ScriptHostsTest::SetUp();
        g_RefUtilityLogFiles.clear();
        GlobalCallbacks::Get().logCallback.Register(RecordRefUtilityLogFile);
        host = MakeBehaviour(nullptr);
    }
    void TearDown() override
    {
        GlobalCallbacks::Get().logCallback.Unregister(RecordRefUtilityLogFile);
        ScriptHostsTest::TearDown();
    }

    static ScriptingObjectPtr NewInstance() { return scripting_object_new(CorlibClass("System", "Object")); }
    // An object of a concrete serializable class of the script assemblies.
    static ScriptingObjectPtr NewSerializable()
    {
        return scripting_object_new(scripting_class_from_fullname("ScriptTests.dll", "FieldTests", "RefBase"));
    }
    static std::vector<int64_t> IdsOf(PPtr<Object> of)
    {
        const dynamic_array<int64_t> ids = ManagedReferenceUtility::GetManagedReferenceIds(of);
        return std::vector<int64_t>(ids.begin(), ids.end());
    }

    DuviZaderadir* host = nullptr;
};

TEST_F(ManagedReferenceUtilityTest, AHostWithoutRegistryAnswersWithoutMakingOne)
{
    using namespace ManagedReferenceUtility;
    LogCapture log;
    EXPECT_EQ(GetManagedReferenceIdForObject(host, ScriptingObjectPtr()), ManagedReferencesRegistry::kNullRefId);
    EXPECT_EQ(GetManagedReferenceIdForObject(host, NewInstance()), ManagedReferencesRegistry::kNoRefId);
    EXPECT_EQ(GetManagedReference(host, 1000), nullptr);
    EXPECT_TRUE(IdsOf(host).empty());
    EXPECT_EQ(GetRegistry(host, false), nullptr);
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(ManagedReferenceUtilityTest, QueriesReadTheHostsRegistry)
{
    using namespace ManagedReferenceUtility;
    ManagedReferencesRegistry* registry = GetRegistry(host, true);
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(GetRegistry(host, false), registry);
    ScriptingObjectPtr first = NewInstance(), second = NewInstance();
    ASSERT_TRUE(registry->TrackInstance(1000, first, kTrackKeepAndLogOnConflict));
    ASSERT_TRUE(registry->TrackInstance(7, second, kTrackKeepAndLogOnConflict));
    EXPECT_EQ(GetManagedReferenceIdForObject(host, first), 1000);
    EXPECT_EQ(GetManagedReferenceIdForObject(host, second), 7);
    EXPECT_EQ(GetManagedReferenceIdForObject(host, NewInstance()), ManagedReferencesRegistry::kNoRefId);
    EXPECT_EQ(GetManagedReferenceIdForObject(host, ScriptingObjectPtr()), ManagedReferencesRegistry::kNullRefId);
    EXPECT_EQ(GetManagedReference(host, 7), second);
    EXPECT_EQ(GetManagedReference(host, 1000), first);
    EXPECT_EQ(GetManagedReference(host, 8), nullptr);
    EXPECT_EQ(GetManagedReference(host, ManagedReferencesRegistry::kNullRefId), nullptr);
    EXPECT_EQ(IdsOf(host), (std::vector<int64_t>{7, 1000}));
}

TEST_F(ManagedReferenceUtilityTest, SettingAnIdRegistersTheObjectOnce)
{
    using namespace ManagedReferenceUtility;
    ScriptingObjectPtr object = NewSerializable(), other = NewSerializable();
    {
        LogCapture log;
        ASSERT_TRUE(SetManagedReferenceIdForObject(host, object, 5));
        // Set makes the registry the queries read.
        EXPECT_NE(GetRegistry(host, false), nullptr);
        EXPECT_EQ(GetManagedReferenceIdForObject(host, object), 5);
        EXPECT_EQ(GetManagedReference(host, 5), object);
        EXPECT_TRUE(SetManagedReferenceIdForObject(host, object, 5));
        EXPECT_TRUE(SetManagedReferenceIdForObject(host, other, 0));
        EXPECT_EQ(log.Entries().size(), 0u);
    }
    {
        LogCapture log;
        log.Expect(
            LogType_Error,
            "The provided object cannot be assigned managed reference ID 6 because it is already assigned ID 5.");
        log.Expect(LogType_Error, "RefId 5 is already assigned to a different object");
        EXPECT_FALSE(SetManagedReferenceIdForObject(host, object, 6));
        EXPECT_FALSE(SetManagedReferenceIdForObject(host, NewSerializable(), 5));
        EXPECT_EQ(log.Texts(LogType_Error).size(), 2u);
    }
    EXPECT_EQ(GetManagedReference(host, 5), object);
    EXPECT_EQ(IdsOf(host), (std::vector<int64_t>{0, 5}));
}

TEST_F(ManagedReferenceUtilityTest, SettingAnIdRefusesReservedIdsAndObjectsThatCannotBeSerialized)
{
    using namespace ManagedReferenceUtility;
    struct Case
    {
        const char* name;
        ScriptingObjectPtr object;
        int64_t id;
        const char* error;
    };
    const Case cases[] = {
        {"null object", ScriptingObjectPtr(), 5, nullptr},
        {"reserved id", NewSerializable(), -5, kReservedIdError},
        {"no id", NewSerializable(), ManagedReferencesRegistry::kNoRefId, kReservedIdError},
        {"null id", NewSerializable(), ManagedReferencesRegistry::kNullRefId, kReservedIdError},
        // The id is checked before the class.
        {"reserved id of a core object", NewInstance(), -5, kReservedIdError},
        {"core library class", NewInstance(), 5, kNotSerializableError},
        {"class without the serializable flag", scripting_object_new(TestClass("Unrelated")), 5, kNotSerializableError},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_RefUtilityLogFiles.clear();
        LogCapture log;
        if (c.error != nullptr)
            log.Expect(LogType_Error, c.error);
        EXPECT_FALSE(SetManagedReferenceIdForObject(host, c.object, c.id));
        EXPECT_EQ(log.Texts(LogType_Error).size(), c.error != nullptr ? 1u : 0u);
        EXPECT_EQ(g_RefUtilityLogFiles.size(), c.error != nullptr ? 1u : 0u);
        for (const std::string& file : g_RefUtilityLogFiles)
            EXPECT_EQ(file, "./Runtime/Serialize/ManagedReferenceUtility.cpp");
    }
    EXPECT_TRUE(IdsOf(host).empty());
}

TEST_F(ManagedReferenceUtilityTest, APlainEngineObjectIsRefusedWithAnErrorByEveryCall)
{
    using namespace ManagedReferenceUtility;
    Object* plain = MakeScript("Plain");
    {
        LogCapture log;
        log.Expect(LogType_Error, kNotAHostError);
        EXPECT_EQ(GetRegistry(plain, true), nullptr);
        EXPECT_FALSE(SetManagedReferenceIdForObject(plain, NewSerializable(), 5));
        EXPECT_EQ(GetManagedReferenceIdForObject(plain, NewInstance()), ManagedReferencesRegistry::kNoRefId);
        EXPECT_EQ(GetManagedReference(plain, 1000), nullptr);
        EXPECT_TRUE(IdsOf(plain).empty());
        EXPECT_EQ(log.Texts(LogType_Error).size(), 5u);
    }
    EXPECT_EQ(g_RefUtilityLogFiles, std::vector<std::string>(5, "./Runtime/Serialize/ManagedReferenceUtility.cpp"));
}

// The null object and the null id are answered before the host is looked at.
TEST_F(ManagedReferenceUtilityTest, TheNullReferenceIsAnsweredWithoutTouchingTheHost)
{
    using namespace ManagedReferenceUtility;
    Object* plain = MakeScript("Plain");
    LogCapture log;
    EXPECT_EQ(GetManagedReference(plain, ManagedReferencesRegistry::kNullRefId), nullptr);
    EXPECT_EQ(GetManagedReferenceIdForObject(plain, ScriptingObjectPtr()), ManagedReferencesRegistry::kNullRefId);
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST_F(ManagedReferenceUtilityTest, NoHostAndAnUnknownHostGiveNothingWithoutAMessage)
{
    using namespace ManagedReferenceUtility;
    LogCapture log;
    for (const PPtr<Object> missing : {PPtr<Object>(0), PPtr<Object>(987654)})
    {
        SCOPED_TRACE(missing.GetInstanceID());
        EXPECT_EQ(GetRegistry(missing, true), nullptr);
        EXPECT_FALSE(SetManagedReferenceIdForObject(missing, NewSerializable(), 5));
        EXPECT_EQ(GetManagedReferenceIdForObject(missing, NewInstance()), ManagedReferencesRegistry::kNoRefId);
        EXPECT_EQ(GetManagedReference(missing, 1000), nullptr);
        EXPECT_TRUE(IdsOf(missing).empty());
    }
    EXPECT_EQ(log.Entries().size(), 0u);
}
} // namespace
