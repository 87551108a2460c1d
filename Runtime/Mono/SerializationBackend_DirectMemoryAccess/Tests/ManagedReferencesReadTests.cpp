// [SerializeReference] fields read by id and fixed up from the references block that follows.
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ManagedFieldsTestSupport.h"

#include "Runtime/Scripting/GarbageCollector.h"
#include "Runtime/Scripting/ManagedReference/ManagedReferencesRegistry.h"
#include "Runtime/Scripting/NatrunBinding.h"

namespace
{
// The fields of FieldTests.Refs: value, first, second, many, chain.
FieldBytes RefsFields(int64_t first, int64_t second, std::vector<int64_t> many = {}, int64_t chain = -1)
{
    FieldBytes bytes;
    bytes.Int32(3).Int64(first).Int64(second).Int32(int32_t(many.size()));
    for (int64_t id : many)
        bytes.Int64(id);
    bytes.Int64(chain);
    return bytes;
}

class ManagedReferencesReadTest : public ManagedFieldsTest
{
protected:
    void SetUp() override
    {
        ManagedFieldsTest::SetUp();
        refs = New("Refs");
        TakeLog();
    }
    ScriptingObjectPtr Many(int index) const
    {
        return ScriptingObjectPtr(Elements<NatrunObject*>(Reference(refs, "many"))[index]);
    }

    ScriptingObjectPtr refs;
};
} // namespace

TEST_F(ManagedReferencesReadTest, TwoFieldsNamingOneId_HoldOneInstance)
{
    FieldBytes bytes = RefsFields(5, 5);
    bytes.Int32(2).Int32(1).Record(5, "RefBase").Int32(11);
    const ReadResult result = ReadFields(refs, bytes.Get());
    EXPECT_FALSE(result.outOfBounds);
    EXPECT_EQ(result.end, bytes.Get().size());
    ScriptingObjectPtr first = Reference(refs, "first");
    EXPECT_EQ(ClassName(first), "RefBase");
    EXPECT_EQ(Field<int32_t>(first, "value"), 11);
    EXPECT_EQ(Reference(refs, "second"), first);
    // Deferred until the fixups ran.
    EXPECT_EQ(TakeLog(), "Refs(3) ");
}

TEST_F(ManagedReferencesReadTest, NullRecord_SetsTheFieldsToNull)
{
    SetReference(refs, "first", New("RefBase"));
    FieldBytes bytes = RefsFields(-2, -2);
    bytes.Int32(2).Int32(1).Record(-2, "", "", "");
    LogCapture log;
    EXPECT_FALSE(ReadFields(refs, bytes.Get()).outOfBounds);
    EXPECT_FALSE(Reference(refs, "first"));
    EXPECT_FALSE(Reference(refs, "second"));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(ManagedReferencesReadTest, VersionOneBlock_NamesRecordsByTheirIndex)
{
    FieldBytes bytes = RefsFields(0, 2, {1, 0});
    bytes.Int32(1);
    bytes.String("RefBase").String("FieldTests").String("ScriptTests").Int32(1);
    bytes.String("").String("").String("");
    bytes.String("RefDerived").String("FieldTests").String("ScriptTests").Int32(3).Int32(4);
    bytes.String("Terminus").String("OxlenEngine.DMAT").String("FAKE_ASM");
    EXPECT_FALSE(ReadFields(refs, bytes.Get()).outOfBounds);
    ScriptingObjectPtr first = Reference(refs, "first");
    EXPECT_EQ(ClassName(first), "RefBase");
    EXPECT_EQ(ClassName(Reference(refs, "second")), "RefDerived");
    EXPECT_EQ(Field<int32_t>(Reference(refs, "second"), "extra"), 4);
    EXPECT_FALSE(Many(0));
    EXPECT_EQ(Many(1), first);
}

TEST_F(ManagedReferencesReadTest, BlockProblems_AreReportedAsTheirTablesSay)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        LogType type;
        const char* message;
        bool fieldKept;
    };
    FieldBytes newer = RefsFields(5, -1);
    newer.Int32(3).Int32(1).Record(5, "RefBase").Int32(1);
    FieldBytes unknown = RefsFields(1, 3);
    unknown.Int32(2).Int32(3).Record(1, "RefBase").Int32(1).Record(2, "Nope").Int32(0).Record(3, "RefBase").Int32(2);
    FieldBytes missing = RefsFields(9, -1);
    missing.Int32(2).Int32(0);
    const Case cases[] = {
        {"newer version", newer.Get(), LogType_Error,
         "The list of [SerializeReference] objects being deserialized is from a more recent version of Oxlen. This is "
         "not supported and objects will be skipped.",
         true},
        {"unknown type", unknown.Get(), LogType_Warning, "Unknown managed type referenced: ScriptTests FieldTests.Nope",
         true},
        {"missing entry", missing.Get(), LogType_Error,
         "The serialized array of [SerializeReference] objects is missing entry for Refid 9", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptingObjectPtr before = New("RefBase");
        SetReference(refs, "first", before);
        LogCapture log;
        log.Expect(c.type, c.message);
        EXPECT_FALSE(ReadFields(refs, c.bytes).outOfBounds);
        EXPECT_EQ(Reference(refs, "first"), c.fieldKept ? before : ScriptingObjectPtr());
        // An unresolved type runs no deferred callback.
        EXPECT_EQ(TakeLog(), std::string(c.name) == "unknown type" ? "" : "Refs(3) ");
    }
}

TEST_F(ManagedReferencesReadTest, InstanceOfAnotherClass_IsRefusedByTheField)
{
    FieldBytes bytes = RefsFields(4, 4);
    bytes.Int32(2).Int32(1).Record(4, "RefOther").Int32(1).String("x");
    LogCapture log;
    log.Expect(LogType_Error, "is of class RefOther, which the field's type RefBase cannot hold");
    EXPECT_FALSE(ReadFields(refs, bytes.Get()).outOfBounds);
    // An object field takes any class.
    EXPECT_EQ(ClassName(Reference(refs, "first")), "RefOther");
    EXPECT_FALSE(Reference(refs, "second"));
}

TEST_F(ManagedReferencesReadTest, ReusedInstance_OnlyOfTheRecordsClass)
{
    ManagedReferencesRegistry registry(false);
    TransferBase::RegistryProvider provider = [&](bool) { return &registry; };
    ScriptingObjectPtr kept = New("RefBase");
    ScriptingObjectPtr other = New("RefOther");
    registry.TrackInstance(4, kept, kTrackReplaceOnConflict);
    registry.TrackInstance(6, other, kTrackReplaceOnConflict);
    FieldBytes bytes = RefsFields(4, 6);
    bytes.Int32(2).Int32(2).Record(4, "RefBase").Int32(21).Record(6, "RefBase").Int32(22);
    const ReadResult result = ReadStream(
        bytes.Get(),
        [&](StreamedBinaryRead& transfer)
        {
            SerializationCache::Data* data = nullptr;
            TransferScriptingObject(transfer, refs, FieldClass("Refs"), data);
        },
        kNoTransferInstructionFlags, [&](StreamedBinaryRead& transfer) { transfer.SetRegistryProvider(&provider); });
    EXPECT_FALSE(result.outOfBounds);
    EXPECT_EQ(Reference(refs, "first"), kept);
    EXPECT_EQ(Field<int32_t>(kept, "value"), 21);
    ScriptingObjectPtr second = Reference(refs, "second");
    EXPECT_NE(second, other);
    EXPECT_EQ(ClassName(second), "RefBase");
    EXPECT_EQ(Field<int32_t>(second, "value"), 22);
    EXPECT_EQ(Field<int32_t>(other, "value"), 0);
    EXPECT_EQ(registry.LookupInstanceByIDForReuse(6), second);
}

TEST_F(ManagedReferencesReadTest, RecordCountBeyondTheData_FailsTheRead)
{
    SetReference(refs, "first", New("RefBase"));
    ScriptingObjectPtr before = Reference(refs, "first");
    FieldBytes bytes = RefsFields(5, -1);
    bytes.Int32(2).Int32(1000000).Record(5, "RefBase").Int32(1);
    LogCapture log;
    log.Expect(LogType_Error, "");
    EXPECT_TRUE(ReadFields(refs, bytes.Get()).outOfBounds);
    EXPECT_EQ(Reference(refs, "first"), before);
}

TEST_F(ManagedReferencesReadTest, CollectorMode_IsRestoredOnEveryExit)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        // Nothing is expected with an empty text.
        LogType type;
        const char* message;
    };
    FieldBytes fine = RefsFields(1, -1);
    fine.Int32(2).Int32(1).Record(1, "RefBase").Int32(1);
    FieldBytes newer = RefsFields(1, -1);
    newer.Int32(3);
    FieldBytes unknown = RefsFields(1, -1);
    unknown.Int32(2).Int32(1).Record(1, "Nope");
    FieldBytes cut = RefsFields(1, -1);
    cut.Int32(2).Int32(50);
    FieldBytes throwing = RefsFields(1, -1);
    throwing.Int32(2).Int32(1).Record(1, "RefThrowing").Int32(1);
    const Case cases[] = {{"read", fine.Get(), LogType_Error, ""},
                          {"newer version", newer.Get(), LogType_Error, "more recent version"},
                          {"unknown type", unknown.Get(), LogType_Warning, "Unknown managed type"},
                          {"data cut short", cut.Get(), LogType_Error, "corrupted"},
                          {"constructor throws", throwing.Get(), LogType_Error, "InvalidOperationException: constructor"}};
    ASSERT_EQ(GarbageCollector::GetMode(), kScriptingGCModeEnabled);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        if (*c.message != '\0')
            log.Expect(c.type, c.message);
        ReadFields(refs, c.bytes);
        EXPECT_FALSE(NatrunBinding::natrun_gc_is_disabled());
    }
}

TEST_F(ManagedReferencesReadTest, NestedReferences_AreFixedUpAndCalledBackBeforeTheHost)
{
    FieldBytes bytes = RefsFields(-1, -1, {}, 7);
    bytes.Int32(2).Int32(2).Record(7, "RefChained").Int32(1).Int64(8).Record(8, "RefReceiver").Int32(2);
    EXPECT_FALSE(ReadFields(refs, bytes.Get()).outOfBounds);
    ScriptingObjectPtr chain = Reference(refs, "chain");
    EXPECT_EQ(ClassName(chain), "RefChained");
    ScriptingObjectPtr next = Reference(chain, "next");
    EXPECT_EQ(ClassName(next), "RefReceiver");
    EXPECT_EQ(Field<int32_t>(next, "value"), 2);
    EXPECT_EQ(TakeLog(), "RefReceiver(2) Refs(3) ");
}

TEST_F(ManagedReferencesReadTest, RecordOfAMovedClass_IsReadIntoItsNewClass)
{
    FieldBytes bytes = RefsFields(1, -1);
    bytes.Int32(2).Int32(1).Record(1, "Mover", "Moved.Old").Int32(12);
    EXPECT_FALSE(ReadFields(refs, bytes.Get()).outOfBounds);
    ScriptingObjectPtr first = Reference(refs, "first");
    ASSERT_TRUE(first);
    EXPECT_STREQ(scripting_class_get_namespace(scripting_object_get_class(first)), "Moved.New");
    EXPECT_EQ(Field<int32_t>(first, "value"), 12);
}

TEST_F(ManagedReferencesReadTest, ReadOfAClone_LeavesOnAfterDeserializeToTheRemappingPass)
{
    FieldBytes bytes = RefsFields(-1, -1);
    bytes.Int32(2).Int32(0);
    EXPECT_FALSE(ReadFields(refs, bytes.Get(), TransferInstructionFlags(0x80)).outOfBounds);
    EXPECT_EQ(TakeLog(), "");
    EXPECT_FALSE(ReadFields(refs, bytes.Get()).outOfBounds);
    EXPECT_EQ(TakeLog(), "Refs(3) ");
}
