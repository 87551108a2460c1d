// The built-in resources table over a built-in resources file written by the data writer: rows of
// the registered types, lookups by exact name and type, objects read on first use and destroyed
// with the table, and the scripts' form of the lookup.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerShutdown.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Tests/ScriptFileTestSupport.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/Tests/ScriptCallerTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
const char* const kMissingResourceError = "The resource LegacyRuntime.ttf could not be loaded from the resource file!";

std::string BuiltinScriptText(long long fileID, const char* name)
{
    return "object " + std::to_string(fileID) + " MonoScript\n  m_Name: \"" + name +
           "\"\n  m_ExecutionOrder: 0\n  m_PropertiesHash: 00000000000000000000000000000000\n"
           "  m_ClassName: \"LevelWatcher\"\n  m_Namespace: \"Sample\"\n  m_AssemblyName: \"ScriptTests.dll\"\n";
}

// The default font's name on a text asset and on a script, as three types share it in the engine's
// table; a row whose object the file lacks, and one of a type no build registers.
const BuiltinResourceManager::ResourceRow kTestRows[] = {
    {1, "LegacyRuntime.ttf", "TextAsset"},
    {11993, "LegacyRuntime.ttf", "MonoScript"},
    {5, "Missing.asset", "TextAsset"},
    {6, "Ghost.asset", "NoSuchEngineType"},
};

class BuiltinResourceManagerTest : public ScriptFileTest
{
protected:
    void SetUp() override
    {
        ScriptFileTest::SetUp();
        const std::string path = WriteDataFile(
            "builtin", "object 1 TextAsset\n  m_Name: \"LegacyRuntime\"\n  m_Script: \"glyphs\"\n" +
                           BuiltinScriptText(11993, "TemplateAsset") + BuiltinScriptText(19103, "PanelTextSettings"));
        GetPersistentManager().SetPathRemap(BuiltinResourceManager::kResourcesPath, path.c_str());
        // The scripts' classes.
        MakeAwokenMonoManager();
        ThreadAndSerializationSafeCheck::InitFromMainThread();
        ScriptCaller::Method();
    }
    void TearDown() override
    {
        ScriptCaller::Forget();
        ScriptFileTest::TearDown();
    }

    static int32_t BuiltinID(long long fileID)
    {
        return GetPersistentManager().GetInstanceIDFromPathAndFileID(BuiltinResourceManager::kResourcesPath, fileID);
    }
    static BuiltinResourceManager& FilledWithTestRows()
    {
        BuiltinResourceManager& builtins = GetBuiltinResourceManager();
        builtins.InitializeResources(kTestRows, sizeof(kTestRows) / sizeof(kTestRows[0]));
        return builtins;
    }
    static ScriptingClassPtr CoreClass(const char* name)
    {
        return scripting_class_from_fullname("OxlenEngine.CoreModule.dll", "OxlenEngine", name);
    }
};

TEST_F(BuiltinResourceManagerTest, TheEnginesTableHoldsTheRowsOfTheRegisteredTypes)
{
    // Rows per type in the engine's table.
    const std::map<std::string, size_t> rowsPerType = {
        {"Shader", 6}, {"ComputeShader", 6}, {"Texture2D", 32},    {"Material", 2},
        {"Font", 1},   {"Mesh", 13},         {"DuviZaderadir", 1}, {"MonoScript", 16},
    };
    size_t expected = 0;
    for (const auto& [typeName, rows] : rowsPerType)
        expected += Oxlen::Type::FindTypeByName(typeName.c_str()) != nullptr ? rows : 0;
    ASSERT_GE(expected, 17u) << "the scripts and the GUI skin are registered";

    BuiltinResourceManager& builtins = GetBuiltinResourceManager();
    EXPECT_FALSE(builtins.IsInitialized());
    LogCapture log;
    builtins.InitializeAllResources();
    EXPECT_TRUE(builtins.IsInitialized());
    EXPECT_EQ(builtins.GetResources().size(), expected);
    for (size_t i = 1; i < builtins.GetResources().size(); ++i)
        EXPECT_LE(std::string(builtins.GetResources()[i - 1].name), builtins.GetResources()[i].name) << i;
    EXPECT_EQ(builtins.GetResourceInstanceID(TypeOf<MonoScript>(), "TemplateAsset"), BuiltinID(11993));
    EXPECT_EQ(builtins.GetResourceInstanceID(TypeOf<MonoScript>(), "PanelTextSettings"), BuiltinID(19103));
    EXPECT_EQ(builtins.GetResourceInstanceID(TypeOf<MonoScript>(), "GameSkin/GameSkin.guiskin"), 0);
    EXPECT_EQ(Object::IDToPointer(BuiltinID(11993)), nullptr) << "filling the table reads nothing";

    MonoScript* script = dynamic_cast<MonoScript*>(builtins.GetResource(TypeOf<MonoScript>(), "PanelTextSettings"));
    ASSERT_NE(script, nullptr);
    EXPECT_STREQ(script->GetName(), "PanelTextSettings");
    EXPECT_FALSE(log.Contains(LogType_Error, "")) << "the scripts' own warnings only";
}

TEST_F(BuiltinResourceManagerTest, LookupsTakeExactlyTheNameAndTheType)
{
    BuiltinResourceManager& builtins = FilledWithTestRows();
    EXPECT_EQ(builtins.GetResources().size(), 3u) << "the row of an unregistered type is left out";
    Object* font = builtins.GetResource(TypeOf<TextAsset>(), "LegacyRuntime.ttf");
    Object* script = builtins.GetResource(TypeOf<MonoScript>(), "LegacyRuntime.ttf");
    ASSERT_NE(font, nullptr);
    ASSERT_NE(script, nullptr);
    EXPECT_NE(font, script);
    EXPECT_EQ(font->GetInstanceID(), BuiltinID(1));
    EXPECT_EQ(builtins.GetResource(TypeOf<TextAsset>(), "LegacyRuntime.ttf"), font) << "the same object again";

    for (const Oxlen::Type* base : {TypeOf<Object>(), TypeOf<NamedObject>()})
    {
        LogCapture log;
        log.Expect(LogType_Error, kMissingResourceError);
        EXPECT_EQ(builtins.GetResource(base, "LegacyRuntime.ttf"), nullptr) << base->GetName();
        EXPECT_EQ(builtins.GetResourceInstanceID(base, "LegacyRuntime.ttf"), 0);
    }
    {
        LogCapture log;
        log.Expect(LogType_Error, "The resource Missing.asset could not be loaded from the resource file!");
        EXPECT_EQ(builtins.GetResource(TypeOf<TextAsset>(), "Missing.asset"), nullptr);
    }
    LogCapture log;
    log.Expect(LogType_Error, "The resource legacyruntime.ttf could not be loaded from the resource file!");
    EXPECT_EQ(builtins.GetResource(TypeOf<TextAsset>(), "legacyruntime.ttf"), nullptr) << "names keep their case";
}

TEST_F(BuiltinResourceManagerTest, BeforeTheTableIsFilledOnlyTheEarlyNamesAreAskedFor)
{
    BuiltinResourceManager builtins;
    LogCapture log;
    EXPECT_EQ(builtins.GetResource(TypeOf<TextAsset>(), "LegacyRuntime.ttf"), nullptr);
    EXPECT_TRUE(log.Entries().empty()) << "null without a message";
    for (const char* early : {"Soft.psd", "Default-Material.mat"})
    {
        LogCapture earlyLog;
        earlyLog.Expect(LogType_Error, std::string("The resource ") + early + " could not be loaded");
        EXPECT_EQ(builtins.GetResource(TypeOf<TextAsset>(), early), nullptr);
    }
}

TEST_F(BuiltinResourceManagerTest, DestroyingTheTableDestroysWhatWasRead)
{
    BuiltinResourceManager& builtins = FilledWithTestRows();
    ASSERT_NE(builtins.GetResource(TypeOf<TextAsset>(), "LegacyRuntime.ttf"), nullptr);
    builtins.DestroyAllResources();
    EXPECT_EQ(Object::IDToPointer(BuiltinID(1)), nullptr);
    EXPECT_TRUE(builtins.GetResources().empty());
    LogCapture log;
    EXPECT_EQ(builtins.GetResource(TypeOf<TextAsset>(), "LegacyRuntime.ttf"), nullptr);
    EXPECT_TRUE(log.Entries().empty()) << "as before the table was filled";
}

TEST_F(BuiltinResourceManagerTest, GraphicsStartFillsTheTableAndGraphicsCleanupEmptiesIt)
{
    ASSERT_FALSE(IsEngineGraphicsInitialized());
    ASSERT_TRUE(InitializeEngineGraphics(true));
    BuiltinResourceManager& builtins = GetBuiltinResourceManager();
    EXPECT_TRUE(builtins.IsInitialized());
    ASSERT_NE(builtins.GetResource(TypeOf<MonoScript>(), "TemplateAsset"), nullptr);
    EXPECT_TRUE(CleanupEngineGraphics());
    EXPECT_EQ(Object::IDToPointer(BuiltinID(11993)), nullptr);
    EXPECT_TRUE(builtins.GetResources().empty());
}

TEST_F(BuiltinResourceManagerTest, ScriptsGetTheDefaultFontUnderItsOldName)
{
    FilledWithTestRows();
    using BuiltinResourceCall = ScriptingBackendNativeObjectPtrOpaque*(ScriptingBackendNativeObjectPtrOpaque*,
                                                                       ScriptingBackendNativeStringPtrOpaque*);
    auto ask = [](ScriptingClassPtr klass, const char* path)
    {
        NatrunObject* found = nullptr;
        NatrunException* raised = ScriptCaller::Run(
            [&]
            {
                found = InternalCall<BuiltinResourceCall>("OxlenEngine.Resources::GetBuiltinResource")(
                    TypeObjectOf(klass), ManagedString(path));
            });
        EXPECT_EQ(DescribeManagedException(raised), "");
        return found;
    };
    NatrunObject* font = ask(CoreClass("TextAsset"), "Arial.ttf");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font, Scripting::ScriptingWrapperFor(Object::IDToPointer(BuiltinID(1))).GetBackendPointer());
    EXPECT_EQ(ask(CoreClass("TextAsset"), "LegacyRuntime.ttf"), font);
    LogCapture log;
    log.Expect(LogType_Error, kMissingResourceError);
    EXPECT_EQ(ask(CoreClass("Object"), "Arial.ttf"), nullptr) << "the registered type only";
}
} // namespace
