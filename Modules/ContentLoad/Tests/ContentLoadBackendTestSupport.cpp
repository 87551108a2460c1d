#include "Modules/ContentLoad/Tests/ContentLoadBackendTestSupport.h"

#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Scripting/Tests/NatrunTestSupport.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/PersistentTypeIDRemapping.h"
#include "Runtime/Serialize/TransferObject.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tools/DataWriter/DataWriterContent.h"

OXLEN_IMPLEMENT_OBJECT(ContentTestAsset, 31401);

template <class TransferFunction>
void ContentTestAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Target, "m_Target");
    transfer.Transfer(m_Data, "m_Data");
}

OXLEN_IMPLEMENT_OBJECT_SERIALIZE(ContentTestAsset)

void ContentLoadBackendTest::RegisterTestClasses()
{
    RegisterOxlenClass<ContentTestAsset>("Test");
}

void ContentLoadBackendTest::SetUp()
{
    CoreClassesTest::SetUp();
    // Each load records the scripting domain it was requested in.
    ASSERT_TRUE(EnsureNatrunRunning());
    SerializedFileManager::Initialize();
    FileSystem::Start();
    BootConfig::GetGlobalConfig().Set("job-worker-count", "2");
    BootConfig::GetGlobalConfig().Set("background-job-worker-count", "1");
    JobSystem::CreateJobSystem();
    InitializeAsyncReadManager();
    m_PreviousDirectory = GetFileSystem().SetCurrentDirectory(core::string(temp.Path().c_str()));
    InitPathNamePersistentManager();
    m_Backend = std::make_unique<ContentLoadBackend>(kMemDefault, kMemTempBackgroundJobAlloc, &frontend);
}

void ContentLoadBackendTest::TearDown()
{
    m_Backend.reset();
    for (auto it = m_Loads.rbegin(); it != m_Loads.rend(); ++it)
    {
        for (ObjectMetadata& metadata : (*it)->file->result.objects)
        {
            if (metadata.object != nullptr)
                delete_object_internal_step2(metadata.object);
        }
    }
    m_Loads.clear();
    CleanupPersistentManager();
    GetFileSystem().SetCurrentDirectory(m_PreviousDirectory);
    CleanupAsyncReadManager();
    JobSystem::ShutdownJobThreads();
    JobSystem::DestroyJobSystem();
    BootConfig::GetGlobalConfig().RemoveAll();
    FileSystem::Shutdown();
    SerializedFileManager::Cleanup();
    CoreClassesTest::TearDown();
}

ContentLoadBackend& ContentLoadBackendTest::Backend()
{
    return *m_Backend;
}

void ContentLoadBackendTest::RecreateBackend(uint32_t pageCount, uint32_t pageSize)
{
    m_Backend.reset();
    m_Backend = std::make_unique<ContentLoadBackend>(kMemDefault, kMemTempBackgroundJobAlloc, &frontend, pageCount,
                                                     pageSize);
}

void ContentLoadBackendTest::WriteContentSet(const std::string& text)
{
    DataWriterContentSet set;
    DataWriterError error;
    ASSERT_TRUE(ParseDataWriterContentText(text.data(), text.size(), set, error)) << error.line << ": "
                                                                                 << error.message;
    std::vector<DataWriterOutputFile> files;
    ASSERT_TRUE(BuildDataWriterContentSet(set, files, error)) << error.line << ": " << error.message;
    for (const DataWriterOutputFile& file : files)
        WriteRawFile(temp.Path(file.path), file.bytes);
}

ContentLoadBackendTest::Load& ContentLoadBackendTest::StartLoad(const std::string& name,
                                                                std::vector<Load*> dependencies, JobFence fence,
                                                                bool scene)
{
    dynamic_array<ContentLoadFile*> files(kMemTempAlloc);
    for (Load* dependency : dependencies)
        files.push_back(dependency != nullptr ? dependency->file.get() : nullptr);
    auto load = std::make_unique<Load>();
    load->file = std::make_unique<ContentLoadFile>(kMemDefault, nextId++, 0, ContentPath(name), std::move(files));
    load->file->isScene = scene;
    load->context = std::make_unique<ContentLoadFileContext>(kMemDefault, load->file.get(), fence);
    m_Loads.push_back(std::move(load));
    m_Backend->LoadContentFile(m_Loads.back()->context.get());
    return *m_Loads.back();
}

ContentLoadBackendTest::Load& ContentLoadBackendTest::LoadAndWait(const std::string& name,
                                                                  std::vector<Load*> dependencies)
{
    Load& load = StartLoad(name, std::move(dependencies));
    Wait(load);
    return load;
}

ContentTestAsset* ContentLoadBackendTest::AssetOf(const Load& load, int64_t localFileID)
{
    auto found = load.file->result.objectMap.find(localFileID);
    if (found == load.file->result.objectMap.end() || found->second->object == nullptr)
        return nullptr;
    return static_cast<ContentTestAsset*>(found->second->object);
}

size_t ContentLoadBackendTest::QueuedCount(Load& load)
{
    size_t count = 0;
    Object* object = nullptr;
    while (load.context->integrateQueue.pop_front(object))
        ++count;
    return count;
}
