#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingNamespaces.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"
#include "Runtime/Serialize/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeIterator.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using MonoManagerTest = ScriptingManagerTest;

TEST_F(MonoManagerTest, TheManagerIsTheScriptingManagerOfItsSlot)
{
    EXPECT_EQ(GetMonoManagerPtr(), manager);
    EXPECT_EQ(GetScriptingManager(), manager);
    EXPECT_EQ(manager->GetType(), TypeOf<MonoManager>());
    EXPECT_EQ(TypeOf<MonoManager>()->persistentTypeID, 116);
    EXPECT_FALSE(manager->IsTrustedToken("any"));
}

TEST_F(MonoManagerTest, AssembliesAreFoundByTheirListedAndTheirShortNames)
{
    ScriptingClassPtr probe = manager->GetScriptingClass("Game.dll", "Game", "Probe");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(manager->GetScriptingClass("Game", "Game", "Probe"), probe);
    EXPECT_EQ(manager->GetScriptingClass("game.dll", "Game", "Probe"), nullptr);
    EXPECT_EQ(manager->GetScriptingClass("Missing.dll", "Game", "Probe"), nullptr);
    EXPECT_EQ(manager->GetAssemblyIndexFromImage(scripting_class_get_image(probe)), kGameAssembly);
    EXPECT_EQ(manager->GetImageFromAssemblyIndex(kGameAssembly), scripting_class_get_image(probe));
}

TEST_F(MonoManagerTest, TheCoreLibraryIsFoundWithoutTheAssemblyList)
{
    ScriptingClassPtr string = manager->GetScriptingClass("mscorlib.dll", "System", "String");
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(manager->GetScriptingClass("mscorlib", "System", "String"), string);
    EXPECT_EQ(scripting_class_get_image(string), scripting_get_corlib());
}

TEST_F(MonoManagerTest, OnlyTheFirstAssemblyFallsBackToTheEngineAssemblies)
{
    // OxlenEngine.Object lives in the core module, after the engine assembly listed first.
    ScriptingClassPtr object = manager->GetScriptingClass(kEngineAssemblyName, kEngineNameSpace, "Object");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(scripting_class_get_image(object), manager->GetImage(kCoreModuleAssembly));
    // The game assembly does not search elsewhere.
    EXPECT_EQ(manager->GetScriptingClass("Game.dll", kEngineNameSpace, "Object"), nullptr);
}

TEST_F(MonoManagerTest, TheImageOfAFailedOpenIsNull)
{
    EXPECT_EQ(manager->GetAssemblyIndexFromImage(nullptr), kMissingAssembly);
    EXPECT_EQ(manager->GetAssemblyIndexFromImage(scripting_get_corlib()), -1);
}

TEST_F(MonoManagerTest, StartUpRunsTheManagedHooks)
{
    // The synchronization context and the unhandled-exception catcher were installed.
    bool initialized = false;
    NatrunBinding::natrun_field_static_get_value(
        scripting_class_get_field_from_name(CoreClass("OxlenSynchronizationContext"), "s_Initialized"), &initialized);
    EXPECT_TRUE(initialized);
}

TEST_F(MonoManagerTest, RebuildingTheClassTablesSetsTheProjectFolder)
{
    const core::string previous = GetFileSystem().SetCurrentDirectory("/work/project");
    manager->RebuildCommonScriptingClasses();
    GetFileSystem().SetCurrentDirectory(previous);
    ScriptingObjectPtr folder;
    NatrunBinding::natrun_field_static_get_value(
        scripting_class_get_field_from_name(CoreClass("StackTraceUtility"), "projectFolder"), folder.GetSlot());
    EXPECT_EQ(scripting_cpp_string_for(folder.ToScriptingString()), "/work/project/");
}

// Hashes as the build stores them: 16 bytes each.
Hash128 MakeHash(uint8_t seed)
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = uint8_t(seed + i);
    return Hash128(bytes, sizeof(bytes));
}

TEST_F(MonoManagerTest, StoredHashesSurviveARoundTrip)
{
    manager->GetScriptHashes().push_unsorted(MakeHash(1), MakeHash(2));
    manager->GetScriptHashes().sort_clear_duplicates();
    manager->GetTypeHashes().push_unsorted(TypeOf<Transform>(), MakeHash(3));
    manager->GetTypeHashes().sort_clear_duplicates();
    const Bytes stream = WriteObject(*manager);

    MonoManager* copy = Make<MonoManager>();
    EXPECT_FALSE(ReadObject(*copy, stream).outOfBounds);
    EXPECT_EQ(copy->GetHashOfScript(MakeHash(1)), MakeHash(2));
    EXPECT_EQ(copy->GetHashOfType(TypeOf<Transform>()), MakeHash(3));
}

TEST_F(MonoManagerTest, AnUnknownClassIdKeepsItsHashUnderThePlaceholderType)
{
    // Version 3 after the manager's own fields: no script hashes, one type hash for id 987654.
    Bytes stream = WriteObject(*manager);
    const size_t fields = stream.size() - 8;
    stream.resize(fields);
    const Bytes tail = StreamBytes().Int32(0).Int32(1).Int32(987654).Raw(MakeHash(9).bytes, 16).Take();
    stream.insert(stream.end(), tail.begin(), tail.end());
    EXPECT_FALSE(ReadObject(*manager, stream).outOfBounds);
    const Oxlen::Type* stub = Oxlen::Type::GetDeserializationStubForPersistentTypeID(987654);
    EXPECT_EQ(manager->GetHashOfType(stub), MakeHash(9));
}

TEST_F(MonoManagerTest, TheTypeTreeNamesTheHashTables)
{
    TypeTree tree(kMemTypeTree);
    GenerateTypeTreeTransfer transfer(tree, kNoTransferInstructionFlags, manager, int(sizeof(MonoManager)));
    manager->VirtualRedirectTransfer(transfer);
    TypeTreeIterator root = tree.Root();
    TypeTreeIterator scripts = root.FindChild("m_ScriptHashes");
    ASSERT_FALSE(scripts.IsNull());
    EXPECT_EQ(std::string(scripts.Type().c_str()), "map");
    TypeTreeIterator types = root.FindChild("m_RuntimeClassHashes");
    ASSERT_FALSE(types.IsNull());
    TypeTreeIterator pair = types.Children().Children().Next();
    EXPECT_EQ(std::string(pair.Type().c_str()), "pair");
    TypeTreeIterator key = pair.FindChild("first");
    EXPECT_EQ(std::string(key.Type().c_str()), "Type*");
    EXPECT_EQ(key.GetNode()->m_ByteSize, 4);
    EXPECT_EQ(std::string(pair.FindChild("second").Type().c_str()), "Hash128");
}

TEST_F(MonoManagerTest, DestroyingTheManagerEmptiesItsSlotAndTheClassTables)
{
    DestroySingleObject(manager);
    EXPECT_EQ(GetMonoManagerPtr(), nullptr);
    EXPECT_EQ(scripting_class_from_fullname("Game.dll", "Game", "Probe"), nullptr);
}
} // namespace
