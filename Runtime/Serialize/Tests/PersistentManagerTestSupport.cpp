#include "Runtime/Serialize/Tests/PersistentManagerTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Serialize/TransferObject.h"
#include "Runtime/Testing/TestEnvironment.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tools/DataWriter/DataWriterFile.h"

OXLEN_IMPLEMENT_OBJECT(PersistentTestReader, 31101);

template <class TransferFunction>
void PersistentTestReader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Target, "m_Target");
    if constexpr (TransferFunction::IsReading())
    {
        if (dereferenceWhileReading)
            foundWhileReading = m_Target;
    }
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(PersistentTestReader)

void PersistentManagerTest::RegisterTestClasses()
{
    RegisterOxlenClass<PersistentTestReader>("Test");
}

void PersistentManagerTest::SetUp()
{
    CoreClassesTest::SetUp();
    SerializedFileManager::Initialize();
    FileSystem::Start();
    InitializeAsyncReadManager();
    m_PreviousDirectory = GetFileSystem().SetCurrentDirectory(TestEnvironmentPath("OXLEN_PERSISTENT_FIXTURES"));
    InitPathNamePersistentManager();
    PersistentTestReader::dereferenceWhileReading = false;
    PersistentTestReader::foundWhileReading = nullptr;
}

void PersistentManagerTest::TearDown()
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
    GetFileSystem().SetCurrentDirectory(m_PreviousDirectory);
    CleanupAsyncReadManager();
    FileSystem::Shutdown();
    SerializedFileManager::Cleanup();
    CoreClassesTest::TearDown();
}

std::string PersistentManagerTest::FixturePath(const char* name)
{
    return std::string(TestEnvironmentPath("OXLEN_PERSISTENT_FIXTURES")) + "/" + name;
}

std::string PersistentManagerTest::WriteDataFile(const char* name, const std::string& text)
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

Object* PersistentManagerTest::LiveObject(const char* path, long long fileID)
{
    return Object::IDToPointer(Manager().GetInstanceIDFromPathAndFileID(path, fileID));
}
