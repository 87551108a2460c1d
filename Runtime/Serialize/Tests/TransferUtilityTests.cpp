// Objects through byte arrays and back, serialized copies between objects, the stream
// compatibility of managed hosts and type trees, dotted field paths and the empty object class.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingClassConverter.h"
#include "Runtime/Scripting/Tests/NatrunTestSupport.h"
#include "Runtime/Serialize/EmptyObject.h"
#include "Runtime/Serialize/IManagedObjectHost.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"
#include "Runtime/Serialize/TransferObject.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Serialize/TypeTreeQueries.h"
#include "Runtime/Testing/LogCapture.h"

// An object with a field of every common kind, which records its consistency checks and awakenings.
class TransferUtilityTestRecord : public Object
{
    OXLEN_DECLARE_OBJECT(TransferUtilityTestRecord, Object)
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    TransferUtilityTestRecord(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    void CheckConsistency() override { events.push_back("check"); }
    void AwakeFromLoad(AwakeFromLoadMode mode) override { events.push_back("awake " + std::to_string(int(mode))); }

    int32_t m_Count = 0;
    bool m_Enabled = false;
    core::string m_Label;
    dynamic_array<float> m_Weights;
    std::vector<std::string> events;
};

class TransferUtilityTestOther : public Object
{
    OXLEN_DECLARE_OBJECT(TransferUtilityTestOther, Object)
public:
    TransferUtilityTestOther(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
};

// A script host whose one field is typed with the fully qualified name of its instance's class, as
// a managed reference is when its declared class is asked for.
class TransferUtilityTestHost : public Object, public IManagedObjectHost
{
    OXLEN_DECLARE_OBJECT(TransferUtilityTestHost, Object)
    OXLEN_DECLARE_OBJECT_SERIALIZE()
public:
    TransferUtilityTestHost(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    static const ConstVariantRef* RegisterAttributes(size_t& count);

    bool GetNeedsPerObjectTypeTree() const override { return needsTypeTree; }
    ScriptingObjectPtr GetManagedInstance() const override { return instance; }
    bool GeneratedTypeTreeIsCachable() const override { return true; }

    ScriptingObjectPtr instance;
    bool needsTypeTree = true;
    int32_t m_Value = 0;
    std::vector<uint64_t> generationFlags;
};

OXLEN_IMPLEMENT_OBJECT(TransferUtilityTestRecord, 91050);
OXLEN_IMPLEMENT_OBJECT(TransferUtilityTestOther, 91051);
OXLEN_IMPLEMENT_OBJECT(TransferUtilityTestHost, 91052);

template <class TransferFunction>
void TransferUtilityTestRecord::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Count, "m_Count");
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
    transfer.Transfer(m_Label, "m_Label");
    transfer.Transfer(m_Weights, "m_Weights");
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(TransferUtilityTestRecord)

const ConstVariantRef* TransferUtilityTestHost::RegisterAttributes(size_t& count)
{
    static const ManagedObjectHostAttribute host = {[](Object* object) -> void* {
        return static_cast<IManagedObjectHost*>(static_cast<TransferUtilityTestHost*>(object));
    }};
    static const ConstVariantRef attributes[] = {ConstVariantRef::Of(host)};
    count = 1;
    return attributes;
}

template <class TransferFunction>
void TransferUtilityTestHost::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TypeTreeQueries::FullyQualifiedTypeNameParts parts;
    if (instance != nullptr)
        ScriptingClassConverter::ToFullFQN(scripting_object_get_class(instance), parts.className, parts.nameSpace,
                                           parts.assemblyName);
    const core::string typeName = instance != nullptr ? parts.ToString() : core::string("int");
    if constexpr (std::is_same_v<TransferFunction, GenerateTypeTreeTransfer>)
        generationFlags.push_back(uint64_t(transfer.GetFlags()));
    transfer.TransferWithTypeString(m_Value, "m_Reference", typeName.c_str());
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(TransferUtilityTestHost)

namespace
{
class TransferUtilityTest : public CoreClassesTest
{
protected:
    void SetUp() override
    {
        CoreClassesTest::SetUp();
        ASSERT_TRUE(EnsureNatrunRunning());
        m_Image = natrunbuild_image_new(::testing::UnitTest::GetInstance()->current_test_info()->name());
        m_Base = natrunbuild_class_new(m_Image, "Game", "Weapon", nullptr, kNatrunTypeAttributePublic);
        m_Derived = natrunbuild_class_new(m_Image, "Game", "Sword", m_Base, kNatrunTypeAttributePublic);
        m_Unrelated = natrunbuild_class_new(m_Image, "Game", "Shield", nullptr, kNatrunTypeAttributePublic);
    }
    void RegisterTestClasses() override
    {
        RegisterOxlenClass<TransferUtilityTestRecord>("Test");
        RegisterOxlenClass<TransferUtilityTestOther>("Test");
        RegisterOxlenClass<TransferUtilityTestHost>("Test");
    }

    TransferUtilityTestRecord* MakeRecord(int32_t count, const char* label, std::initializer_list<float> weights)
    {
        TransferUtilityTestRecord* record = Make<TransferUtilityTestRecord>();
        record->m_Count = count;
        record->m_Enabled = true;
        record->m_Label = label;
        record->m_Weights.assign_range(weights.begin(), weights.end());
        return record;
    }
    TransferUtilityTestHost* MakeHost(NatrunClass* klass)
    {
        TransferUtilityTestHost* host = Make<TransferUtilityTestHost>();
        host->instance = scripting_object_new(klass);
        return host;
    }
    std::string NameOf(NatrunClass* klass) const
    {
        return std::string(scripting_class_get_assemblyname(klass)) + " Game." + scripting_class_get_name(klass);
    }

    NatrunImage* m_Image = nullptr;
    NatrunClass* m_Base = nullptr;
    NatrunClass* m_Derived = nullptr;
    NatrunClass* m_Unrelated = nullptr;
};

Bytes TransferUtilityRecordStream(int32_t count, const std::string& label, std::vector<float> weights)
{
    StreamBytes bytes;
    bytes.Int32(uint32_t(count)).Int8(1).Zeros(3).Int32(uint32_t(label.size())).Text(label);
    bytes.Zeros((4 - label.size() % 4) % 4).Int32(uint32_t(weights.size()));
    for (float weight : weights)
        bytes.Float(weight);
    return bytes.Take();
}

TEST(TransferUtility, TheCurrentSerializeVersionIsTheNewestFileFormat)
{
    EXPECT_EQ(GetCurrentSerializeVersion(), 22);
}

TEST_F(TransferUtilityTest, AnObjectWrittenAndReadBackKeepsEveryField)
{
    TransferUtilityTestRecord* source = MakeRecord(7, "hero", {0.5f, 2.0f, -1.0f});
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteObjectToVector(*source, buffer, kNoTransferInstructionFlags, BuildTargetSelection());
    EXPECT_EQ(ToBytes(buffer), TransferUtilityRecordStream(7, "hero", {0.5f, 2.0f, -1.0f}));

    TransferUtilityTestRecord* copy = Make<TransferUtilityTestRecord>();
    ReadObjectFromVector(*copy, buffer, kNoTransferInstructionFlags);
    EXPECT_EQ(copy->m_Count, 7);
    EXPECT_TRUE(copy->m_Enabled);
    EXPECT_STREQ(copy->m_Label.c_str(), "hero");
    EXPECT_EQ(std::vector<float>(copy->m_Weights.begin(), copy->m_Weights.end()),
              std::vector<float>({0.5f, 2.0f, -1.0f}));
    // Reading is no load: nothing is awoken.
    EXPECT_TRUE(copy->events.empty());
}

TEST_F(TransferUtilityTest, WritingIntoABufferOverForeignMemoryLeavesThatMemoryAlone)
{
    TransferUtilityTestRecord* source = MakeRecord(3, "abcdefgh", {1.0f});
    uint8_t foreign[64];
    memset(foreign, 0xAB, sizeof(foreign));
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.assign_external(foreign, foreign + sizeof(foreign));
    WriteObjectToVector(*source, buffer, kNoTransferInstructionFlags, BuildTargetSelection());
    for (uint8_t byte : foreign)
        ASSERT_EQ(byte, 0xAB);
    EXPECT_TRUE(buffer.owns_data());
    EXPECT_EQ(ToBytes(buffer), TransferUtilityRecordStream(3, "abcdefgh", {1.0f}));

    // An owned buffer is reused from its start.
    WriteObjectToVector(*MakeRecord(4, "", {}), buffer, kNoTransferInstructionFlags, BuildTargetSelection());
    EXPECT_EQ(ToBytes(buffer), TransferUtilityRecordStream(4, "", {}));
}

TEST_F(TransferUtilityTest, ReadingStopsAtTheBufferEndWithAnError)
{
    const Bytes stream = TransferUtilityRecordStream(9, "villain", {1.0f, 2.0f, 3.0f, 4.0f});
    const struct
    {
        const char* what;
        size_t size;
    } cases[] = {
        {"inside the weights", stream.size() - 2},
        {"inside the label", 14},
        {"inside the count", 2},
        {"nothing", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // An owned block of exactly the truncated size, so that a read past it would leave it.
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        buffer.assign_range(stream.begin(), stream.begin() + ptrdiff_t(c.size));
        buffer.shrink_to_fit();
        TransferUtilityTestRecord* record = Make<TransferUtilityTestRecord>();
        LogCapture log;
        log.Expect(LogType_Error, "The file 'MemoryStream' is corrupted!");
        log.Expect(LogType_Error, "Error while reading serialized data.");
        ReadObjectFromVector(*record, buffer, kNoTransferInstructionFlags);
        EXPECT_LE(record->m_Weights.size(), 4u);
    }
}

TEST_F(TransferUtilityTest, ABufferLongerThanTheStreamIsReadWithoutComplaint)
{
    Bytes stream = TransferUtilityRecordStream(5, "x", {});
    stream.insert(stream.end(), {1, 2, 3, 4, 5});
    TransferUtilityTestRecord* record = Make<TransferUtilityTestRecord>();
    LogCapture log;
    ReadObjectFromVector(*record, ToBuffer(stream), kNoTransferInstructionFlags);
    EXPECT_EQ(record->m_Count, 5);
    EXPECT_STREQ(record->m_Label.c_str(), "x");
}

TEST_F(TransferUtilityTest, CopySerializedCopiesTheFieldsThenChecksAndAwakensTheDestination)
{
    TransferUtilityTestRecord* source = MakeRecord(11, "copy me", {4.0f, 5.0f});
    TransferUtilityTestRecord* destination = MakeRecord(1, "old", {9.0f});
    CopySerialized(*source, *destination);
    EXPECT_EQ(destination->m_Count, 11);
    EXPECT_STREQ(destination->m_Label.c_str(), "copy me");
    EXPECT_EQ(destination->m_Weights.size(), 2u);
    EXPECT_EQ(destination->events, std::vector<std::string>({"check", "awake 0"}));
    EXPECT_TRUE(source->events.empty());
}

TEST_F(TransferUtilityTest, CopySerializedBetweenOtherClassesChangesNothing)
{
    TransferUtilityTestRecord* record = MakeRecord(2, "keep", {1.0f});
    TransferUtilityTestOther* other = Make<TransferUtilityTestOther>();
    for (int direction = 0; direction < 2; ++direction)
    {
        LogCapture log;
        log.Expect(LogType_Error, "Source and Destination Types do not match");
        if (direction == 0)
            CopySerialized(*other, *record);
        else
            CopySerialized(*record, *other);
    }
    EXPECT_EQ(record->m_Count, 2);
    EXPECT_STREQ(record->m_Label.c_str(), "keep");
    EXPECT_TRUE(record->events.empty());
}

TEST_F(TransferUtilityTest, CopySerializedBetweenComponentsKeepsTheDestinationsGameObject)
{
    GameObject* first = MakeGameObject("First", false);
    GameObject* second = MakeGameObject("Second", false);
    TestComponent* source = AddTestComponent(*first, "source");
    TestComponent* destination = AddTestComponent(*second, "destination");
    g_ComponentEvents.clear();
    CopySerialized(*source, *destination);
    EXPECT_EQ(destination->GetGameObjectPtr(), second);
    EXPECT_EQ(source->GetGameObjectPtr(), first);
    EXPECT_EQ(second->GetComponentPtrAtIndex(0), destination);
    EXPECT_EQ(g_ComponentEvents, std::vector<std::string>({"destination awake 0"}));
}

TEST_F(TransferUtilityTest, ManagedHostsCopyOnlyWhenTheirReferencesFitTheDestination)
{
    const struct
    {
        const char* what;
        NatrunClass* source;
        NatrunClass* destination;
        bool copied;
    } cases[] = {
        {"same class", m_Base, m_Base, true},
        {"derived into base", m_Derived, m_Base, true},
        {"base into derived", m_Base, m_Derived, false},
        {"unrelated", m_Unrelated, m_Base, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case generates its trees afresh, so that their flags are seen.
        TypeTreeCache::Reset();
        TransferUtilityTestHost* source = MakeHost(c.source);
        source->m_Value = 42;
        TransferUtilityTestHost* destination = MakeHost(c.destination);
        LogCapture log;
        if (!c.copied)
            log.Expect(LogType_Error, "Source and Destination Types do not match");
        CopySerialized(*source, *destination);
        EXPECT_EQ(destination->m_Value, c.copied ? 42 : 0);
        // The trees were generated with the hierarchy left out and references typed by class.
        ASSERT_FALSE(source->generationFlags.empty());
        EXPECT_EQ(source->generationFlags[0], 0x800004000u);
    }
}

TEST_F(TransferUtilityTest, AHostNeedingItsOwnTypeTreeIsNeverCompatibleWithOneThatDoesNot)
{
    TransferUtilityTestHost* a = MakeHost(m_Base);
    TransferUtilityTestHost* b = MakeHost(m_Base);
    EXPECT_TRUE(
        TransferUtility::AreManagedHostsStreamedBinaryCompatibleWithRefCheck(*a, *b, kNoTransferInstructionFlags));
    b->needsTypeTree = false;
    EXPECT_FALSE(
        TransferUtility::AreManagedHostsStreamedBinaryCompatibleWithRefCheck(*a, *b, kNoTransferInstructionFlags));
    EXPECT_FALSE(
        TransferUtility::AreManagedHostsStreamedBinaryCompatibleWithRefCheck(*b, *a, kNoTransferInstructionFlags));
    a->needsTypeTree = false;
    EXPECT_TRUE(
        TransferUtility::AreManagedHostsStreamedBinaryCompatibleWithRefCheck(*a, *b, kNoTransferInstructionFlags));
}

// Base { m_Plain:int, m_Reference:<type> { rid:SInt64 } } with sizes set.
void BuildTransferUtilityTree(TypeTree& tree, const std::string& referenceType)
{
    BuildTestTree(tree, {{0, "Holder", "Base"},
                         {1, "int", "m_Plain"},
                         {1, referenceType.c_str(), "m_Reference"},
                         {2, "SInt64", "rid"}});
    const int sizes[] = {20, 4, 8, 8};
    for (size_t i = 0; i < 4; ++i)
        tree.GetData()->m_Nodes[i].m_ByteSize = sizes[i];
}

TEST_F(TransferUtilityTest, ReferenceTypesMatchWhenTheFirstClassIsOrDerivesFromTheSecond)
{
    const std::string base = NameOf(m_Base);
    const std::string derived = NameOf(m_Derived);
    const std::string unrelated = NameOf(m_Unrelated);
    const struct
    {
        const char* what;
        std::string a;
        std::string b;
        bool compatible;
    } cases[] = {
        {"same name", base, base, true},
        {"derived against base", derived, base, true},
        {"base against derived", base, derived, false},
        {"unrelated classes", unrelated, base, false},
        {"unknown class", std::string(scripting_class_get_assemblyname(m_Base)) + " Game.Nothing", base, false},
        {"no assembly", "Game.Sword", "Game.Weapon", false},
        {"plain types", "int", "float", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TypeTree a(kMemTypeTree);
        TypeTree b(kMemTypeTree);
        BuildTransferUtilityTree(a, c.a);
        BuildTransferUtilityTree(b, c.b);
        EXPECT_EQ(TransferUtility::IsStreamedBinaryCompatibleWithRefTypeCheck(a.Root(), b.Root()), c.compatible);
    }
}

TEST_F(TransferUtilityTest, ReferenceTypeCheckStillComparesWhatTheStreamHolds)
{
    const std::string derived = NameOf(m_Derived);
    const struct
    {
        const char* what;
        std::function<void(TypeTree&)> change;
    } cases[] = {
        {"align after", [](TypeTree& t) { t.GetData()->m_Nodes[1].m_MetaFlag |= kMetaAlignAfter; }},
        {"byte size", [](TypeTree& t) { t.GetData()->m_Nodes[3].m_ByteSize = 4; }},
        {"version", [](TypeTree& t) { t.GetData()->m_Nodes[2].m_Version = 3; }},
        {"field name", [](TypeTree& t) { t.AssignNameString(t.Root().Children(), "m_Other"); }},
        {"extra child", [](TypeTree& t) { t.GetData()->AddChildNode(2); }},
    };
    TypeTree reference(kMemTypeTree);
    BuildTransferUtilityTree(reference, NameOf(m_Base));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TypeTree changed(kMemTypeTree);
        BuildTransferUtilityTree(changed, derived);
        c.change(changed);
        EXPECT_FALSE(TransferUtility::IsStreamedBinaryCompatibleWithRefTypeCheck(changed.Root(), reference.Root()));
    }
}

TEST_F(TransferUtilityTest, FromFQNFindsClassesByAssemblyNamespaceAndName)
{
    EXPECT_EQ(ScriptingClassConverter::FromFQN(NameOf(m_Derived).c_str()), m_Derived);
    const char* const unknown[] = {"", "123", "Game.Sword", "Sword", "NoSuchAssembly Game.Sword"};
    for (const char* name : unknown)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(ScriptingClassConverter::FromFQN(name), nullptr);
    }
}

TEST_F(TransferUtilityTest, DottedPathsFindNestedFieldsByExactNames)
{
    TypeTree tree(kMemTypeTree);
    BuildTestTree(tree, {{0, "Thing", "Base"},
                         {1, "Outer", "m_Outer"},
                         {2, "int", "m_InnerLonger"},
                         {2, "int", "m_Inner"},
                         {1, "float", "m_Other"}});
    const struct
    {
        const char* path;
        const char* found;
    } cases[] = {
        {"m_Outer.m_Inner", "m_Inner"}, {"m_Outer.m_InnerLonger", "m_InnerLonger"},
        {"m_Outer", "m_Outer"},         {"m_Other", "m_Other"},
        {"m_Outer.m_Missing", nullptr}, {"m_Out", nullptr},
        {"m_Outer.m_Inn", nullptr},     {"m_Other.m_Inner", nullptr},
        {"m_Outer.", nullptr},          {"", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const TypeTreeIterator found = FindAttributeInTypeTreeNoArrays(tree.Root(), c.path);
        if (c.found == nullptr)
            EXPECT_TRUE(found.IsNull());
        else
            EXPECT_STREQ(found.Name().c_str(), c.found);
    }
}

TEST_F(TransferUtilityTest, TheEmptyObjectIsACoreClassWithoutFields)
{
    const Oxlen::Type* type = Oxlen::Type::FindTypeByName("EmptyObject");
    ASSERT_EQ(type, TypeOf<EmptyObject>());
    EXPECT_EQ(Oxlen::Type::FindTypeByPersistentTypeID(277625683), type);
    EXPECT_EQ(type->GetBaseClass(), TypeOf<Object>());
    EXPECT_STREQ(type->namespaceName, "");
    EXPECT_STREQ(type->moduleName, "Core");
    EXPECT_FALSE(type->isAbstract);
    Oxlen::TypeAttributes attributes;
    type->GetAttributes(attributes);
    ASSERT_EQ(attributes.attributeCount, 1u);
    EXPECT_EQ(Oxlen::TypeAttributesIterator(attributes).GetCurrent().type, TypeOf<ExcludeFromPresetAttribute>());

    EmptyObject* empty = Make<EmptyObject>();
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteObjectToVector(*empty, buffer, kNoTransferInstructionFlags, BuildTargetSelection());
    EXPECT_TRUE(buffer.empty());
    LogCapture log;
    ReadObjectFromVector(*empty, buffer, kNoTransferInstructionFlags);
    TypeTree tree(kMemTypeTree);
    TypeTreeCache::GetTypeTree(empty, kNoTransferInstructionFlags, tree);
    EXPECT_EQ(DescribeTree(tree), std::vector<std::string>({"Base:EmptyObject"}));
}
} // namespace
