#include "Modules/AssetBundle/Tests/AssetBundleTestSupport.h"

#include <gtest/gtest.h>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/AssetBundleModule.h"
#include "Modules/AssetBundle/AssetBundleUnloading.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem.h"
#include "Tools/DataWriter/DataWriterFile.h"

namespace
{
std::string ReferenceText(const std::string& reference)
{
    const size_t colon = reference.find(':');
    if (colon == std::string::npos)
        return "{file: 0, id: " + reference + "}";
    return "{file: " + reference.substr(0, colon) + ", id: " + reference.substr(colon + 1) + "}";
}
} // namespace

std::vector<std::string> TestObjectNames(const dynamic_array<Object*>& objects)
{
    std::vector<std::string> names;
    for (const Object* object : objects)
        names.emplace_back(object->GetName());
    return names;
}

void AssetBundleTest::SetUp()
{
    PersistentManagerTest::SetUp();
    // Unloading closes the bundle files' cached handles through jobs.
    JobSystem::CreateJobSystem();
    InitializeAssetBundleModule();
}

void AssetBundleTest::TearDown()
{
    ReleasePreloadManager();
    UnloadAllAssetBundles(true);
    for (const int32_t id : m_LoadedBundleIDs)
    {
        if (AssetBundle* bundle = dynamic_cast<AssetBundle*>(Object::IDToPointer(id)))
            UnloadAssetBundle(*bundle, true, true);
    }
    CleanupAssetBundleModule();
    // The read thread still performs the queued closes of the bundles' files, whose fences belong
    // to the job system: it stops first.
    CleanupAsyncReadManager();
    JobSystem::ShutdownJobThreads();
    JobSystem::DestroyJobSystem();
    PersistentManagerTest::TearDown();
}

std::string AssetBundleTest::BundleFilePath(const std::string& name, const std::string& file)
{
    return std::string(AssetBundle::kAssetBundleRootPath) + name + "/" + file;
}

int32_t AssetBundleTest::BundleObjectID(const std::string& name, const std::string& file, long long fileID)
{
    return Manager().GetInstanceIDFromPathAndFileID(BundleFilePath(name, file).c_str(), fileID);
}

std::string TestBundleObjectText(const std::string& bundleName, const std::vector<TestBundleEntry>& entries,
                                 const std::vector<std::string>& preload, const std::vector<std::string>& dependencies,
                                 bool streamedScenes)
{
    std::string text = "object 1 AssetBundle\n  m_Name: \"" + bundleName + "\"\n  m_PreloadTable: [";
    for (const std::string& reference : preload)
        text += ReferenceText(reference) + ", ";
    text += "]\n  m_Container: [";
    for (const TestBundleEntry& entry : entries)
    {
        text += "{first: \"" + entry.path + "\", second: {preloadIndex: " + std::to_string(entry.preloadIndex) +
                ", preloadSize: " + std::to_string(entry.preloadSize) + ", asset: " + ReferenceText(entry.asset) +
                "}}, ";
    }
    text += "]\n  m_MainAsset: {preloadIndex: 0, preloadSize: 0, asset: {file: 0, id: 0}}\n"
            "  m_RuntimeCompatibility: 1\n  m_AssetBundleName: \"" +
            bundleName + "\"\n  m_Dependencies: [";
    for (const std::string& dependency : dependencies)
        text += "\"" + dependency + "\", ";
    text += std::string("]\n  m_IsStreamedSceneAssetBundle: ") + (streamedScenes ? "true" : "false") +
            // Scene paths keep their letter case.
            (streamedScenes ? "\n  m_ExplicitDataLayout: 1\n  m_PathFlags: 0\n"
                            : "\n  m_ExplicitDataLayout: 0\n  m_PathFlags: 7\n") +
            "  m_SceneHashes: []\n";
    return text;
}

AssetBundle* AssetBundleTest::LoadTestBundle(const std::string& name, const std::vector<TestBundleFile>& files)
{
    const std::string archivePath = temp.Path((name + ".bundle").c_str());
    ArchiveStorageCreator creator;
    EXPECT_TRUE(creator.Initialize(core::string(archivePath.c_str()), false, false, 0));
    EXPECT_TRUE(creator.BeginBlock(kCompressionNone, kCompressionLevelNormal, 1 << 17));
    for (const TestBundleFile& file : files)
    {
        DataWriterDocument document;
        DataWriterError error;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        EXPECT_TRUE(ParseDataWriterText(file.text.data(), file.text.size(), document, error))
            << file.name << ":" << error.line << ": " << error.message;
        EXPECT_TRUE(BuildDataWriterFile(document, bytes, error))
            << file.name << ":" << error.line << ": " << error.message;
        EXPECT_TRUE(creator.AppendNode(core::string(file.name.c_str()), ArchiveStorageHeader::kNodeSerializedFile,
                                       bytes.size()));
        EXPECT_TRUE(creator.AppendData(bytes.data(), bytes.size()));
    }
    EXPECT_TRUE(creator.Finalize(nullptr));

    ArchiveStorageReader* reader = OXLEN_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    if (reader->Initialize(core::string(archivePath.c_str()), 0) != 0)
    {
        ADD_FAILURE() << "the archive of " << name << " does not read";
        reader->Release();
        return nullptr;
    }
    reader->SetMountPrefix((name + "/").c_str());
    EXPECT_TRUE(GetAssetBundleFileSystem()->AddArchive(reader));
    AssetBundle* bundle = dynamic_cast<AssetBundle*>(InstanceIDToObject(BundleObjectID(name, files.front().name, 1)));
    if (bundle == nullptr)
    {
        ADD_FAILURE() << "no bundle object in " << name;
        GetAssetBundleFileSystem()->RemoveArchive(reader);
        reader->Release();
        return nullptr;
    }
    bundle->m_ArchiveReader = reader;
    GetAssetBundleManager().RegisterAssetBundle(bundle);
    m_LoadedBundleIDs.push_back(bundle->GetInstanceID());
    return bundle;
}
