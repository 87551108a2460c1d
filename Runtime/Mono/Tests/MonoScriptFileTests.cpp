#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ManagerLoading.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/Tests/ScriptFileTestSupport.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Serialize/Tests/StreamTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using MonoScriptFileTest = ScriptFileTest;

// The text of a script asset of the writer.
std::string ScriptObjectText(int pathID, const std::string& className, const std::string& nameSpace,
                             int executionOrder = 0, const std::string& hash = "00000000000000000000000000000000")
{
    return "object " + std::to_string(pathID) + " MonoScript\n" + "  m_Name: \"" + className + "\"\n" +
           "  m_ExecutionOrder: " + std::to_string(executionOrder) + "\n" + "  m_PropertiesHash: " + hash + "\n" +
           "  m_ClassName: \"" + className + "\"\n" + "  m_Namespace: \"" + nameSpace + "\"\n" +
           "  m_AssemblyName: \"ScriptTests.dll\"\n";
}

ScriptingClassPtr ScriptTestsClass(const char* nameSpace, const char* name)
{
    return OptionalType("ScriptTests.dll", nameSpace, name);
}

Hash128 CountingHash(uint8_t first)
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = uint8_t(first + i);
    return Hash128(bytes, sizeof(bytes));
}

std::string HashText(const Hash128& hash)
{
    return Hash128ToString(hash, kMemTempAlloc).c_str();
}

void AppendStreamedName(StreamBytes& bytes, const std::string& text)
{
    bytes.Int32(uint32_t(text.size())).Text(text).Zeros((4 - text.size() % 4) % 4);
}

TEST_F(MonoScriptFileTest, AScriptOfTheWritersFileIsReadAndResolvesItsClass)
{
    MakeAwokenMonoManager();
    const std::string path =
        WriteDataFile("scripts.assets", ScriptObjectText(1, "Outer/Middle/Inner", "N", 12, HashText(CountingHash(1))) +
                                            ScriptObjectText(2, "Vanished", "ScriptTests"));

    MonoScript* inner = PPtr<MonoScript>(FileObjectID(path, 1));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetExecutionOrder(), 12);
    EXPECT_EQ(inner->GetPropertiesHash(), CountingHash(1));
    EXPECT_EQ(inner->GetClass(), ScriptTestsClass("N", "Outer/Middle/Inner"));
    EXPECT_EQ(inner->GetScriptType(), kMonoScriptBehaviourClass);
    EXPECT_EQ(inner->GetScriptCache()->executionOrder, 12);
    EXPECT_EQ(std::string(inner->GetScriptFullClassName().c_str()), "N.Outer/Middle/Inner");

    // The file's bytes are the stored form built by hand.
    StreamBytes expected;
    AppendStreamedName(expected, "Outer/Middle/Inner");
    expected.Int32(12).Raw(CountingHash(1).bytes, 16);
    AppendStreamedName(expected, "Outer/Middle/Inner");
    AppendStreamedName(expected, "N");
    AppendStreamedName(expected, "ScriptTests.dll");
    EXPECT_EQ(WriteObject(*inner), expected.Take());

    MonoScript* vanished = PPtr<MonoScript>(FileObjectID(path, 2));
    ASSERT_NE(vanished, nullptr);
    EXPECT_EQ(vanished->GetClass(), nullptr);
    EXPECT_EQ(vanished->GetScriptType(), kMonoScriptUnresolved);
}

// The global managers file as start-up reads it: the script manager in its slot (local id 6) with
// its hashes and the list of the game's scripts, which lives in the same file.
std::string GlobalManagersText()
{
    std::string text = ScriptObjectText(10, "Plain", "ScriptTests") + ScriptObjectText(11, "Plain", "Other") +
                       ScriptObjectText(12, "Outer/Middle/Inner", "N") +
                       ScriptObjectText(13, "Deep", "Multi.Part.Space") + ScriptObjectText(14, "GlobalScript", "") +
                       ScriptObjectText(15, "Vanished", "ScriptTests");
    text += "object 6 MonoManager\n";
    text +=
        "  m_ScriptHashes: [{first: " + HashText(CountingHash(1)) + ", second: " + HashText(CountingHash(2)) + "}]\n";
    text += "  m_RuntimeClassHashes: [\n";
    text += "    {first: 987654, second: " + HashText(CountingHash(3)) + "},\n";
    text += "    {first: " + std::to_string(TypeOf<Transform>()->persistentTypeID) +
            ", second: " + HashText(CountingHash(4)) + "},\n";
    text += "    {first: -1, second: " + HashText(CountingHash(5)) + "},\n";
    text += "  ]\n";
    // Path id 99 is no object of the file.
    text += "  m_Scripts: [{file: 0, id: 15}, {file: 0, id: 10}, {file: 0, id: 11}, {file: 0, id: 12},\n"
            "              {file: 0, id: 13}, {file: 0, id: 14}, {file: 0, id: 99}]\n";
    return text;
}

class ScriptGlobalManagersTest : public MonoScriptFileTest
{
protected:
    // Start-up's load of the global managers with the script manager's slot alone; the path. There
    // is no assets file: only the managers are wanted.
    std::string LoadGlobalManagers()
    {
        const std::string path = WriteDataFile("globalgamemanagers", GlobalManagersText());
        const std::string assets = temp.Path("globalgamemanagers.assets");
        LogCapture log;
        log.Expect(LogType_Error, "Error loading the file '" + assets + "'. File does not exist.");
        const core::string failure =
            PlayerLoadGlobalManagers(path.c_str(), assets.c_str(), 1u << ManagerContext::kMonoManager);
        EXPECT_STREQ(failure.c_str(), "PreloadData is missing. It should always be there.");
        return path;
    }
};

TEST_F(ScriptGlobalManagersTest, TheScriptsAreFoundByClassNameAndQualifiedName)
{
    const std::string path = LoadGlobalManagers();
    MonoManager* manager = GetMonoManagerPtr();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->GetAssemblyCount(), 0);
    EXPECT_EQ(manager->GetHashOfScript(CountingHash(1)), CountingHash(2));
    EXPECT_EQ(manager->GetHashOfScript(CountingHash(2)), Hash128());
    EXPECT_EQ(manager->GetHashOfType(TypeOf<Transform>()), CountingHash(4));
    EXPECT_EQ(manager->GetHashOfType(Oxlen::Type::GetDeserializationStubForPersistentTypeID(987654)), CountingHash(3));
    EXPECT_EQ(manager->GetHashOfType(nullptr), CountingHash(5));

    MonoScriptManager& registry = manager->GetMonoScriptManager();
    std::vector<int32_t> expected;
    for (long long fileID : {10, 11, 12, 13, 14, 15, 99})
        expected.push_back(FileObjectID(path, fileID));
    std::sort(expected.begin(), expected.end());
    std::vector<int32_t> listed;
    for (const PPtr<MonoScript>& script : registry.GetRuntimeScripts())
        listed.push_back(script.GetInstanceID());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(Object::IDToPointer(FileObjectID(path, 13)), nullptr) << "listing a script does not load it";

    const auto Script = [&](long long fileID)
    { return static_cast<MonoScript*>(PPtr<MonoScript>(FileObjectID(path, fileID))); };
    EXPECT_EQ(registry.FindRuntimeScript(ScriptTestsClass("Multi.Part.Space", "Deep")), Script(13));
    EXPECT_EQ(registry.FindRuntimeScript(ScriptTestsClass("Other", "Plain")), Script(11));
    EXPECT_EQ(registry.FindRuntimeScript(ScriptTestsClass("N", "Outer/Middle/Inner")), Script(12));
    EXPECT_EQ(registry.FindRuntimeScript(core::string_ref("GlobalScript")), Script(14));
    EXPECT_EQ(registry.FindRuntimeScript(core::string_ref("ScriptTests.Plain")), Script(10));
    EXPECT_EQ(registry.FindRuntimeScript(core::string_ref("N.Outer/Middle/Inner")), Script(12));
    EXPECT_EQ(registry.FindRuntimeScript(core::string_ref("Vanished")), Script(15));
    EXPECT_EQ(registry.FindRuntimeScript(ScriptTestsClass("ScriptTests", "Asset")), nullptr);
}

TEST_F(ScriptGlobalManagersTest, CollectingGarbageLoadsListedScriptsToKeepThem)
{
    const std::string path = LoadGlobalManagers();
    ASSERT_NE(GetMonoManagerPtr(), nullptr);
    MonoScriptManager& registry = GetMonoManagerPtr()->GetMonoScriptManager();
    ASSERT_EQ(Object::IDToPointer(FileObjectID(path, 10)), nullptr);
    registry.CollectGarbage();
    std::vector<int32_t> expected;
    for (long long fileID : {10, 11, 12, 13, 14, 15})
    {
        expected.push_back(FileObjectID(path, fileID));
        EXPECT_NE(Object::IDToPointer(expected.back()), nullptr) << fileID;
    }
    std::sort(expected.begin(), expected.end());
    std::vector<int32_t> listed;
    for (const PPtr<MonoScript>& script : registry.GetRuntimeScripts())
        listed.push_back(script.GetInstanceID());
    EXPECT_EQ(listed, expected) << "the reference to no object is dropped";
}
} // namespace
