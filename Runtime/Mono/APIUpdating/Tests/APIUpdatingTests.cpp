// Stored type names resolved through former names and obsolete redirections (the classes of
// namespaces Moved, Moved.Old and Moved.New in "ScriptTests.dll").
#include "Platform/Natrun/NatrunBuilder.h"
#include "Runtime/Mono/APIUpdating/APIUpdating.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ManagedFieldsTestSupport.h"

namespace
{
class APIUpdatingTest : public ManagedFieldsTest
{
protected:
    void SetUp() override
    {
        ManagedFieldsTest::SetUp();
        APIUpdating::Caching::Reset();
    }
    static std::string FullName(ScriptingClassPtr klass)
    {
        if (klass == nullptr)
            return "null";
        return std::string(scripting_class_get_namespace(klass)) + "." + scripting_class_get_name(klass);
    }
    static std::string Resolved(const char* nameSpace, const char* name)
    {
        return FullName(APIUpdating::Queries::ResolveTypeFromName("ScriptTests", nameSpace, name));
    }
    static std::string Relocated(const char* name)
    {
        return FullName(APIUpdating::Queries::ResolvePotentialyRelocatedType(FieldClass(name, "Moved")));
    }
};
} // namespace

TEST_F(APIUpdatingTest, StoredNames_ResolveToTheClassesOfToday)
{
    struct Case
    {
        const char* nameSpace;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        // The former name wins over the class that bears it today.
        {"Moved.Old", "Mover", "Moved.New.Mover"},
        {"Moved.New", "Mover", "Moved.New.Mover"},
        {"Moved.New", "Original", "Moved.New.Renamed"},
        {"Moved", "First", "Moved.Third"},
        {"Moved", "Nowhere", "null"},
    };
    LogCapture log;
    for (const Case& c : cases)
        EXPECT_EQ(Resolved(c.nameSpace, c.name), c.expected) << c.nameSpace << "." << c.name;
}

TEST_F(APIUpdatingTest, ObsoleteRedirections_AreFollowed)
{
    LogCapture log;
    EXPECT_EQ(Relocated("First"), "Moved.Third");
    EXPECT_EQ(Relocated("Second"), "Moved.Third");
    EXPECT_EQ(Relocated("Third"), "Moved.Third");
    // No replacement named: the class itself; a replacement the engine did not load: null.
    EXPECT_EQ(Relocated("StillHere"), "Moved.StillHere");
    EXPECT_EQ(Relocated("Gone"), "null");
    EXPECT_EQ(Relocated("Gone"), "null");
    EXPECT_EQ(APIUpdating::Queries::ResolvePotentialyRelocatedType(nullptr), nullptr);
}

TEST_F(APIUpdatingTest, RedirectionLoop_IsReportedOnceAndEndsInThePair)
{
    LogCapture log;
    log.Expect(LogType_Error, "[Obsolete] attribute redirection chain contains a loop with already visited type: LoopB");
    const std::string a = Relocated("LoopA");
    const std::string b = Relocated("LoopB");
    EXPECT_TRUE(a == "Moved.LoopA" || a == "Moved.LoopB") << a;
    EXPECT_TRUE(b == "Moved.LoopA" || b == "Moved.LoopB") << b;
    Relocated("LoopA");
    EXPECT_EQ(log.Count(LogType_Error), 1u);
}

TEST_F(APIUpdatingTest, FormerNameGainedBeforeADomainReload_IsFoundAfterIt)
{
    LogCapture log;
    EXPECT_EQ(Resolved("Moved", "Fourth"), "null");
    ScriptingClassPtr movedFrom =
        scripting_class_from_fullname("OxlenEngine.dll", "OxlenEngine.Scripting.APIUpdating", "MovedFromAttribute");
    ASSERT_NE(movedFrom, nullptr);
    const NatrunAttributeText former[] = {{"sourceClassName", "Fourth"}};
    natrunbuild_class_add_attribute_with_texts(FieldClass("Third", "Moved"), movedFrom, 1, former);
    EXPECT_EQ(Resolved("Moved", "Fourth"), "null");
    APIUpdating::Caching::Reset();
    EXPECT_EQ(Resolved("Moved", "Fourth"), "Moved.Third");
}
