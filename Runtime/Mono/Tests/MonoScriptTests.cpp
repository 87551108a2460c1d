#include <memory>
#include <string>

#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Tests/ScriptTestsSupport.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIterator.h"

namespace
{
class MonoScriptTest : public ScriptTestsTest
{
protected:
    // A script of a ScriptTests.dll class, awoken as a script made at run time is.
    MonoScript* MakeScript(const char* nameSpace, const char* className, int executionOrder = 0)
    {
        MonoScript* script = Make<MonoScript>();
        script->Initialize(className, nameSpace, "ScriptTests.dll");
        script->SetExecutionOrder(executionOrder);
        script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return script;
    }
    static ScriptingClassPtr ClassIn(const char* nameSpace, const char* name)
    {
        return OptionalType("ScriptTests.dll", nameSpace, name);
    }
};

std::string Text(const core::string& text)
{
    return std::string(text.c_str(), text.size());
}

Hash128 SampleHash()
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = uint8_t(0xA0 + i);
    return Hash128(bytes, sizeof(bytes));
}

TEST_F(MonoScriptTest, IsRegisteredAsATextAssetWithoutReferences)
{
    const Oxlen::Type* type = TypeOf<MonoScript>();
    EXPECT_EQ(type->persistentTypeID, 115);
    EXPECT_STREQ(type->className, "MonoScript");
    EXPECT_STREQ(type->moduleName, "Core");
    EXPECT_EQ(type->GetBaseClass(), TypeOf<TextAsset>());
    EXPECT_TRUE(HasAttribute<HasNoReferencesAttribute>(type));
}

// Class name, namespace, full class name and class id of classes nested or not, in namespaces of
// one or several parts or none.
struct ClassNaming
{
    const char* nameSpace;
    const char* path;
    const char* className;
    const char* storedNameSpace;
    const char* fullName;
    const char* classId;
};

const ClassNaming kClassNamings[] = {
    {"ScriptTests", "Plain", "Plain", "ScriptTests", "ScriptTests.Plain", "ScriptTests:ScriptTests:Plain"},
    {"N", "Outer", "Outer", "N", "N.Outer", "ScriptTests:N:Outer"},
    {"N", "Outer/Middle", "Outer/Middle", "N", "N.Outer/Middle", "ScriptTests:N:Outer/Middle"},
    {"N", "Outer/Middle/Inner", "Outer/Middle/Inner", "N", "N.Outer/Middle/Inner", "ScriptTests:N:Outer/Middle/Inner"},
    {"", "GlobalScript", "GlobalScript", "", "GlobalScript", "ScriptTests::GlobalScript"},
    {"Multi.Part.Space", "Deep", "Deep", "Multi.Part.Space", "Multi.Part.Space.Deep",
     "ScriptTests:Multi.Part.Space:Deep"},
};

TEST_F(MonoScriptTest, ClassesAreNamedByTheirEnclosingClassesAndOutermostNamespace)
{
    for (const ClassNaming& naming : kClassNamings)
    {
        SCOPED_TRACE(naming.classId);
        ScriptingClassPtr klass = ClassIn(naming.nameSpace, naming.path);
        ASSERT_NE(klass, nullptr);
        EXPECT_EQ(Text(BuildScriptClassId(klass)), naming.classId);

        MonoScript* script = Make<MonoScript>();
        script->SetPropertiesHash(SampleHash());
        script->Initialize(klass);
        EXPECT_EQ(Text(script->GetScriptClassName()), naming.className);
        EXPECT_EQ(Text(script->GetNameSpace()), naming.storedNameSpace);
        EXPECT_EQ(Text(script->GetAssemblyName()), "ScriptTests");
        EXPECT_EQ(Text(script->GetScriptFullClassName()), naming.fullName);
        EXPECT_FALSE(script->GetPropertiesHash().IsValid()) << "initializing clears the properties hash";

        // The names find the class again.
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(script->GetClass(), klass);
        EXPECT_EQ(script->GetScriptType(), kMonoScriptBehaviourClass);
    }
}

TEST_F(MonoScriptTest, AScriptHasNoText)
{
    MonoScript* script = MakeScript("ScriptTests", "Plain");
    script->SetText(core::string("ignored"));
    EXPECT_TRUE(script->GetText().empty());
    EXPECT_EQ(script->GetBytes(), nullptr);
    EXPECT_EQ(script->GetPreviewBytes(4), nullptr);
}

TEST_F(MonoScriptTest, TheCacheGivesClassAndKindAndIsSharedWithOtherHolders)
{
    MonoScript* plain = MakeScript("ScriptTests", "Plain");
    EXPECT_EQ(plain->GetClass(), TestClass("Plain"));
    EXPECT_EQ(plain->GetScriptType(), kMonoScriptBehaviourClass);
    EXPECT_EQ(MakeScript("ScriptTests", "Asset")->GetScriptType(), kMonoScriptScriptableClass);
    EXPECT_EQ(MakeScript("ScriptTests", "Abstract")->GetScriptType(), kMonoScriptAbstractClass)
        << "a rejected kind is held like any other";
    EXPECT_EQ(MakeScript("ScriptTests", "Plain")->GetScriptCache(), plain->GetScriptCache());

    MonoScript* unawoken = Make<MonoScript>();
    EXPECT_EQ(unawoken->GetClass(), nullptr);
    EXPECT_EQ(unawoken->GetScriptType(), kMonoScriptUnresolved);
}

TEST_F(MonoScriptTest, AVanishedClassLeavesNoCacheAndReleasesTheOldOne)
{
    MonoScript* script = MakeScript("ScriptTests", "CoroutineUpdate");
    const std::weak_ptr<MonoScriptCache> held = script->GetScriptCache();
    ASSERT_FALSE(held.expired());

    script->Initialize("Vanished", "ScriptTests", "ScriptTests.dll");
    script->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(script->GetClass(), nullptr);
    EXPECT_EQ(script->GetScriptType(), kMonoScriptUnresolved);
    EXPECT_TRUE(held.expired()) << "the script was the cache's only holder";

    script->Initialize("Plain", "ScriptTests", "Missing.dll");
    script->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(script->GetClass(), nullptr) << "an assembly that is not loaded has no classes";
}

TEST_F(MonoScriptTest, TheMainThreadsAwakeSkipsAnAssetTheLoadingThreadAwoke)
{
    MonoScript* script = Make<MonoScript>();
    script->Initialize("Plain", "ScriptTests", "ScriptTests.dll");
    script->AwakeFromLoadThreaded();
    ASSERT_EQ(script->GetClass(), TestClass("Plain"));

    // Renamed after the loading thread's awake: only an awake that rebuilds would notice.
    script->Initialize("Asset", "ScriptTests", "ScriptTests.dll");
    script->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(script->GetClass(), TestClass("Plain"));
    script->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(script->GetClass(), TestClass("Asset"));
}

TEST_F(MonoScriptTest, ANonZeroExecutionOrderOverridesTheSharedCaches)
{
    // "Ordered" carries a default execution order of -5.
    MonoScript* byAttribute = MakeScript("ScriptTests", "Ordered");
    EXPECT_EQ(byAttribute->GetScriptCache()->executionOrder, -5);
    MonoScript* ordered = MakeScript("ScriptTests", "Ordered", 40);
    EXPECT_EQ(ordered->GetScriptCache(), byAttribute->GetScriptCache()) << "the existing cache takes the order";
    EXPECT_EQ(byAttribute->GetScriptCache()->executionOrder, 40);
    MakeScript("ScriptTests", "Ordered", 0);
    EXPECT_EQ(ordered->GetScriptCache()->executionOrder, 40) << "0 leaves the cache's order";
}

TEST_F(MonoScriptTest, CleanupAndReleaseDropOnlyThisAssetsHold)
{
    MonoScript* first = MakeScript("ScriptTests", "Plain");
    MonoScript* second = MakeScript("ScriptTests", "Plain");
    const std::weak_ptr<MonoScriptCache> cache = first->GetScriptCache();
    first->MainThreadCleanup();
    EXPECT_EQ(first->GetScriptCache(), nullptr);
    EXPECT_FALSE(cache.expired());
    second->Release();
    EXPECT_TRUE(cache.expired());
    second->Rebuild(nullptr);
    EXPECT_EQ(second->GetScriptCache(), nullptr);
    second->Renew(nullptr);
    EXPECT_EQ(second->GetScriptCache(), nullptr);
}

// A string as streamed: its length, its bytes, padding to 4.
void AppendStreamedText(StreamBytes& bytes, const std::string& text)
{
    bytes.Int32(uint32_t(text.size())).Text(text).Zeros((4 - text.size() % 4) % 4);
}

// The stored form, built by hand: the name, then the five fields.
Bytes ScriptStream(const std::string& name, int32_t order, const Hash128& hash, const std::string& className,
                   const std::string& nameSpace, const std::string& assembly)
{
    StreamBytes bytes;
    AppendStreamedText(bytes, name);
    bytes.Int32(uint32_t(order)).Raw(hash.bytes, 16);
    AppendStreamedText(bytes, className);
    AppendStreamedText(bytes, nameSpace);
    AppendStreamedText(bytes, assembly);
    return bytes.Take();
}

TEST_F(MonoScriptTest, TheStoredFormIsTheFiveFieldsAfterTheName)
{
    MonoScript* script = Make<MonoScript>();
    script->SetName("Inner");
    script->Initialize("Outer/Middle/Inner", "N", "ScriptTests.dll");
    script->SetExecutionOrder(-7);
    script->SetPropertiesHash(SampleHash());
    const Bytes expected = ScriptStream("Inner", -7, SampleHash(), "Outer/Middle/Inner", "N", "ScriptTests.dll");
    EXPECT_EQ(WriteObject(*script), expected);

    MonoScript* copy = Make<MonoScript>();
    const ReadResult read = ReadObject(*copy, expected);
    EXPECT_FALSE(read.outOfBounds);
    EXPECT_EQ(read.end, expected.size());
    EXPECT_STREQ(copy->GetName(), "Inner");
    EXPECT_EQ(copy->GetExecutionOrder(), -7);
    EXPECT_EQ(copy->GetPropertiesHash(), SampleHash());
    EXPECT_EQ(Text(copy->GetScriptClassName()), "Outer/Middle/Inner");
    EXPECT_EQ(Text(copy->GetNameSpace()), "N");
    EXPECT_EQ(Text(copy->GetAssemblyName()), "ScriptTests.dll");
}

TEST_F(MonoScriptTest, ATruncatedStreamIsOutOfBounds)
{
    const Bytes whole = ScriptStream("S", 1, SampleHash(), "Plain", "ScriptTests", "ScriptTests");
    // A class name whose length claims more bytes than remain.
    Bytes truncated(whole.begin(), whole.begin() + 8 + 4 + 16);
    const Bytes claim = StreamBytes().Int32(0x7FFFFFF0).Take();
    truncated.insert(truncated.end(), claim.begin(), claim.end());
    MonoScript* script = Make<MonoScript>();
    EXPECT_TRUE(ReadObject(*script, truncated).outOfBounds);
    EXPECT_TRUE(script->GetScriptClassName().empty());
}

struct ScriptTreeField
{
    const char* name;
    const char* type;
    int byteSize;
};

TEST_F(MonoScriptTest, TheTypeTreeNamesTheFiveFieldsWithTheirFlag)
{
    MonoScript* script = Make<MonoScript>();
    TypeTree tree(kMemTypeTree);
    GenerateTypeTreeTransfer transfer(tree, kNoTransferInstructionFlags, script, int(sizeof(MonoScript)));
    script->VirtualRedirectTransfer(transfer);
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(std::string(root.Name().c_str()), "Base");
    EXPECT_EQ(std::string(root.Type().c_str()), "MonoScript");
    EXPECT_EQ(root.GetNode()->m_Version, 7);

    const ScriptTreeField expected[] = {
        {"m_Name", "string", -1},      {"m_ExecutionOrder", "int", 4}, {"m_PropertiesHash", "Hash128", 16},
        {"m_ClassName", "string", -1}, {"m_Namespace", "string", -1},  {"m_AssemblyName", "string", -1},
    };
    TypeTreeIterator child = root.Children();
    for (const ScriptTreeField& field : expected)
    {
        SCOPED_TRACE(field.name);
        ASSERT_FALSE(child.IsNull());
        EXPECT_EQ(std::string(child.Name().c_str()), field.name);
        EXPECT_EQ(std::string(child.Type().c_str()), field.type);
        EXPECT_EQ(child.GetNode()->m_ByteSize, field.byteSize);
        if (std::string(field.name) != "m_Name")
        {
            EXPECT_EQ(child.GetNode()->m_MetaFlag & 0x10u, 0x10u);
        }
        child = child.Next();
    }
    EXPECT_TRUE(child.IsNull()) << "the text asset's payload is not stored";

    const TypeTreeIterator bytes = root.FindChild("m_PropertiesHash").Children();
    ASSERT_FALSE(bytes.IsNull());
    EXPECT_EQ(std::string(bytes.Name().c_str()), "bytes[0]");
    EXPECT_EQ(std::string(bytes.Type().c_str()), "UInt8");
}
} // namespace
