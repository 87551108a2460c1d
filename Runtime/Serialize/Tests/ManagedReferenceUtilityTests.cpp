#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/Tests/ScriptHostsTestSupport.h"
#include "Runtime/Scripting/ManagedReference/ManagedReferencesRegistry.h"
#include "Runtime/Serialize/ManagedReferenceUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
constexpr const char* kNotAHostError =
    "The object does not support [SerializeReference]. Check that it derives from a supported type, for example "
    "DuviZaderadir or ScriptableObject.";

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

TEST_F(ManagedReferenceUtilityTest, APlainEngineObjectIsRefusedWithAnErrorByEveryCall)
{
    using namespace ManagedReferenceUtility;
    Object* plain = MakeScript("Plain");
    {
        LogCapture log;
        log.Expect(LogType_Error, kNotAHostError);
        EXPECT_EQ(GetRegistry(plain, true), nullptr);
        EXPECT_EQ(GetManagedReferenceIdForObject(plain, NewInstance()), ManagedReferencesRegistry::kNoRefId);
        EXPECT_EQ(GetManagedReference(plain, 1000), nullptr);
        EXPECT_TRUE(IdsOf(plain).empty());
        EXPECT_EQ(log.Texts(LogType_Error).size(), 4u);
    }
    EXPECT_EQ(g_RefUtilityLogFiles, std::vector<std::string>(4, "./Runtime/Serialize/ManagedReferenceUtility.cpp"));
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
        EXPECT_EQ(GetManagedReferenceIdForObject(missing, NewInstance()), ManagedReferencesRegistry::kNoRefId);
        EXPECT_EQ(GetManagedReference(missing, 1000), nullptr);
        EXPECT_TRUE(IdsOf(missing).empty());
    }
    EXPECT_EQ(log.Entries().size(), 0u);
}
} // namespace
