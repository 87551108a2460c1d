// The script component's serialized form read and written through its own transfer: the
// behaviour's fields, the script reference and the name, then the sample script's fields and its
// references block.
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ManagedFieldsTestSupport.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"

namespace
{
struct SpinnerTilt
{
    int32_t x, y;
};

// Maps one instance id to another and counts the visits.
class SpinnerScriptRemapper : public GenerateIDFunctor
{
public:
    SpinnerScriptRemapper(int32_t from, int32_t to) : m_From(from), m_To(to) {}
    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags) override
    {
        visited += oldInstanceID == m_From;
        return oldInstanceID == m_From ? m_To : oldInstanceID;
    }
    int visited = 0;

private:
    int32_t m_From;
    int32_t m_To;
};

class DuviZaderadirTransferTest : public ManagedFieldsTest
{
protected:
    void SetUp() override
    {
        ManagedFieldsTest::SetUp();
        script = Make<MonoScript>();
        script->Initialize("Spinner", "Sample", "ScriptTests.dll");
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        target = Make<GameObject>();
        spinner = Make<DuviZaderadir>();
    }

    // The engine part: no game object, enabled, the script, the name.
    FieldBytes EngineBytes(int32_t scriptID) const
    {
        FieldBytes bytes;
        bytes.Reference(0).Byte(1).Reference(scriptID).String("");
        return bytes;
    }
    // The sample's fields with both references naming one record, then the version-2 block.
    Bytes SpinnerStream() const
    {
        FieldBytes bytes = EngineBytes(script->GetInstanceID());
        bytes.Int32(3).String("hello").Float(1.5f);
        bytes.Int32(3).Int32(10).Int32(20).Int32(30);
        bytes.Int32(2).Int32(5).Reference(target->GetInstanceID());
        bytes.Int64(77).Int64(77);
        bytes.Int32(2).Int32(1).Record(77, "Step", "Sample").Int32(9);
        return bytes.Get();
    }

    MonoScript* script = nullptr;
    GameObject* target = nullptr;
    DuviZaderadir* spinner = nullptr;
};

TEST_F(DuviZaderadirTransferTest, EngineFieldsThenScriptThenTheInstancesFields)
{
    const Bytes bytes = SpinnerStream();
    const ReadResult result = ReadObject(*spinner, bytes);
    EXPECT_FALSE(result.outOfBounds);
    EXPECT_EQ(result.end, bytes.size());
    EXPECT_TRUE(spinner->GetEnabled());
    EXPECT_EQ(spinner->GetScript(), script->GetInstanceID());
    ScriptingObjectPtr instance = spinner->GetManagedInstance();
    ASSERT_TRUE(instance);
    EXPECT_EQ(ClassName(instance), "Spinner");
    EXPECT_EQ(Field<int32_t>(instance, "count"), 3);
    EXPECT_EQ(Text(Reference(instance, "label")), "hello");
    EXPECT_EQ(Field<float>(instance, "speed"), 1.5f);
    ScriptingObjectPtr steps = Reference(instance, "steps");
    ASSERT_EQ(ListCount(steps), 3);
    const int32_t* stepValues = Elements<int32_t>(ScriptingObjectPtr(ManagedListLayoutOf(steps).items));
    EXPECT_EQ(std::vector<int32_t>(stepValues, stepValues + 3), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(Field<SpinnerTilt>(instance, "tilt").x, 2);
    EXPECT_EQ(Field<SpinnerTilt>(instance, "tilt").y, 5);
    EXPECT_EQ(Reference(instance, "target"), Scripting::ScriptingWrapperFor(target));
    ScriptingObjectPtr first = Reference(instance, "first");
    EXPECT_EQ(ClassName(first), "Step");
    EXPECT_EQ(Field<int32_t>(first, "value"), 9);
    EXPECT_EQ(Reference(instance, "second"), first);
}

TEST_F(DuviZaderadirTransferTest, WithoutScript_OnlyTheEngineFieldsAreRead)
{
    const Bytes bytes = EngineBytes(0).Int32(3).Get();
    const ReadResult result = ReadObject(*spinner, bytes);
    EXPECT_FALSE(result.outOfBounds);
    EXPECT_EQ(result.end, bytes.size() - 4);
    EXPECT_EQ(spinner->GetScript(), 0);
    EXPECT_FALSE(spinner->GetManagedInstance());
}

TEST_F(DuviZaderadirTransferTest, ACutStream_EndsOutOfBoundsWithoutCrashing)
{
    Bytes bytes = SpinnerStream();
    for (size_t cut : {size_t(6), size_t(30), bytes.size() - 4})
    {
        SCOPED_TRACE(cut);
        DuviZaderadir* fresh = Make<DuviZaderadir>();
        EXPECT_TRUE(ReadObject(*fresh, Bytes(bytes.begin(), bytes.begin() + cut)).outOfBounds);
    }
}

TEST_F(DuviZaderadirTransferTest, WritingGivesTheEngineFieldsInReadingOrderThenTheInstancesDefaults)
{
    spinner->SetScript(script, ScriptingObjectPtr());
    spinner->SetName("Named");
    FieldBytes expected;
    expected.Reference(0).Byte(1).Reference(script->GetInstanceID()).String("Named");
    expected.Int32(0).String("").Float(0).Int32(0).Int32(0).Int32(0).Reference(0).Int64(-2).Int64(-2);
    expected.Int32(2).Int32(1).Int64(-2).String("").String("").String("");
    EXPECT_EQ(WriteObject(*spinner), expected.Get());
}
TEST_F(DuviZaderadirTransferTest, RemappingAssignsTheMappedScriptOnlyWhenIdsAreWrittenBack)
{
    MonoScript* other = Make<MonoScript>();
    other->Initialize("Spinner", "Sample", "ScriptTests.dll");
    other->AwakeFromLoad(kDefaultAwakeFromLoad);
    spinner->SetScript(script, ScriptingObjectPtr());
    for (const bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack);
        SpinnerScriptRemapper remapper(script->GetInstanceID(), other->GetInstanceID());
        RemapPPtrTransfer transfer(kNoTransferInstructionFlags, writeBack);
        transfer.SetGenerateIDFunctor(&remapper);
        spinner->VirtualRedirectTransfer(transfer);
        EXPECT_EQ(remapper.visited, 1);
        EXPECT_EQ(spinner->GetScript(), (writeBack ? other : script)->GetInstanceID());
    }
}
} // namespace
