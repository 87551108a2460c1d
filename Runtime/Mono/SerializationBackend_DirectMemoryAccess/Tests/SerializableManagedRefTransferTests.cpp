// A script component read through its managed-object host transfer: the script reference, then
// the instance's fields and references block.
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializableManagedRefTransfer.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ManagedFieldsTestSupport.h"
#include "Runtime/Scripting/ManagedReference/ManagedReferencesRegistry.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"

namespace
{
class SerializableManagedRefTransferTest : public ManagedFieldsTest
{
protected:
    void SetUp() override
    {
        ManagedFieldsTest::SetUp();
        script = Make<MonoScript>();
        script->Initialize("Hosted", "FieldTests", "ScriptTests.dll");
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        host = Make<DuviZaderadir>();
        host->AwakeFromLoad(kDefaultAwakeFromLoad);
        TakeLog();
    }

    // The engine part naming the script, then the hosted fields with both references naming `id`
    // and a block holding a record of `recordClass` for it.
    Bytes HostStream(int64_t id, const char* recordClass, int32_t value) const
    {
        FieldBytes bytes;
        bytes.Reference(script->GetInstanceID()).Int32(value).String("hello").Int64(id).Int64(id);
        bytes.Int32(2).Int32(1).Record(id, recordClass).Int32(value * 10);
        return bytes.Get();
    }
    ReadResult ReadHost(const Bytes& bytes)
    {
        SerializableManagedRef& ref = *host->GetManagedReference();
        return ReadStream(bytes,
                          [&](StreamedBinaryRead& transfer)
                          {
                              SerializableManagedRefTransfer::Transfer(*host, ref, transfer, true);
                              SerializableManagedRefTransfer::Transfer(*host, ref, transfer, false);
                          });
    }
    ScriptingObjectPtr Instance() const { return host->GetManagedInstance(); }

    MonoScript* script = nullptr;
    DuviZaderadir* host = nullptr;
};
} // namespace

TEST_F(SerializableManagedRefTransferTest, ScriptReferenceThenFieldsThenReferences)
{
    const Bytes bytes = HostStream(1234, "RefBase", 5);
    const ReadResult result = ReadHost(bytes);
    EXPECT_FALSE(result.outOfBounds);
    EXPECT_EQ(result.end, bytes.size());
    EXPECT_EQ(host->GetScript(), script->GetInstanceID());
    ScriptingObjectPtr instance = Instance();
    ASSERT_TRUE(instance);
    EXPECT_EQ(ClassName(instance), "Hosted");
    EXPECT_EQ(Field<int32_t>(instance, "value"), 5);
    EXPECT_EQ(Text(Reference(instance, "label")), "hello");
    ScriptingObjectPtr first = Reference(instance, "first");
    EXPECT_EQ(Field<int32_t>(first, "value"), 50);
    EXPECT_EQ(Reference(instance, "second"), first);
    EXPECT_EQ(TakeLog(), "Hosted(5) ");
    // The host's registry keeps the id, so that a second read reuses the instance.
    ManagedReferencesRegistry* registry = host->GetManagedReference()->GetManagedReferencesRegistry(false);
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->LookupInstanceByIDForReuse(1234), first);
    EXPECT_FALSE(ReadHost(HostStream(1234, "RefBase", 6)).outOfBounds);
    EXPECT_EQ(Reference(Instance(), "first"), first);
    EXPECT_EQ(Field<int32_t>(first, "value"), 60);
}

TEST_F(SerializableManagedRefTransferTest, UnknownReferencedType_DropsTheHostsInstance)
{
    LogCapture log;
    log.Expect(LogType_Warning, "Unknown managed type referenced: ScriptTests FieldTests.Vanished");
    ReadHost(HostStream(7, "Vanished", 5));
    EXPECT_EQ(host->GetScript(), script->GetInstanceID());
    EXPECT_FALSE(Instance());
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(SerializableManagedRefTransferTest, HostWithoutInstance_ReadsItsScriptReferenceOnly)
{
    const Bytes bytes = FieldBytes().Reference(0).Int32(5).Get();
    const ReadResult result = ReadHost(bytes);
    EXPECT_FALSE(result.outOfBounds);
    EXPECT_EQ(result.end, 12u);
    EXPECT_EQ(host->GetScript(), 0);
    EXPECT_FALSE(Instance());
}
