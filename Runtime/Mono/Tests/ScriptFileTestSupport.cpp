#include "Runtime/Mono/Tests/ScriptFileTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingAssemblies.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tools/DataWriter/DataWriterFile.h"

void ScriptFileTest::SetUp()
{
    CoreClassesTest::SetUp();
    SerializedFileManager::Initialize();
    FileSystem::Start();
    InitializeAsyncReadManager();
    InitPathNamePersistentManager();
    ASSERT_TRUE(EnsureNatrunRunning());
    LogCapture log;
    ASSERT_TRUE(LoadScriptingAssemblies(NatrunTestDataFolder()));
}

void ScriptFileTest::TearDown()
{
    // What the tests loaded: file objects have positive ids.
    dynamic_array<Object*> live(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Object>(), live, false);
    for (Object* object : live)
    {
        if (object->GetInstanceID() > 0)
            DestroySingleObject(object);
    }
    CleanupPersistentManager();
    CleanupAsyncReadManager();
    FileSystem::Shutdown();
    SerializedFileManager::Cleanup();
    CoreClassesTest::TearDown();
}

MonoManager* ScriptFileTest::MakeAwokenMonoManager()
{
    LogCapture log;
    MonoManager* manager = Make<MonoManager>();
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    return manager;
}

std::string ScriptFileTest::WriteDataFile(const char* name, const std::string& text)
{
    DataWriterDocument document;
    DataWriterError error;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    EXPECT_TRUE(ParseDataWriterText(text.data(), text.size(), document, error)) << error.line << ": " << error.message;
    EXPECT_TRUE(BuildDataWriterFile(document, bytes, error)) << error.line << ": " << error.message;
    const std::string path = temp.Path(name);
    WriteRawFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

int32_t ScriptFileTest::FileObjectID(const std::string& path, long long fileID)
{
    return GetPersistentManager().GetInstanceIDFromPathAndFileID(path.c_str(), fileID);
}
