#pragma once
// Shared by the tests that read script assets and the script manager from serialized files: the
// engine's classes, the running runtime with the assembly list of "ScriptTests.dll", the file
// system and the persistent manager, and files written by the data writer into a temporary folder.
// No script manager exists until a test makes or loads one.
#include <string>

#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Scripting/Tests/NatrunTestSupport.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

class MonoManager;

class ScriptFileTest : public CoreClassesTest, protected NatrunTestClasses
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A script manager made and awoken as the tests of the caches make theirs.
    MonoManager* MakeAwokenMonoManager();
    // Writes the file of the data writer's text into the temporary folder; its path.
    std::string WriteDataFile(const char* name, const std::string& text);
    // The instance id of a file's object, assigned when needed.
    static int32_t FileObjectID(const std::string& path, long long fileID);

    TemporaryDirectory temp;
};
