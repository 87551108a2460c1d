#include "Modules/ContentLoad/ContentObjectReading.h"

#include <cinttypes>
#include <optional>

#include "Modules/ContentLoad/ContentLoadBackend.h"
#include "Modules/ContentLoad/ContentLoadBackendFile.h"
#include "Modules/ContentLoad/ContentLoadFileContext.h"
#include "Modules/ContentLoad/FileStreamerReader.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/BaseClasses/LevelGameManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeContainer.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/PreloadManager/TimeSliceAwakeFromLoadQueue.h"
#include "Runtime/Profiler/BuiltinCategories.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/SceneManager/OxlenScene.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
// Transfer instruction flags content files are opened with.
constexpr TransferInstructionFlags kContentFileReadOptions = TransferInstructionFlags(256);
// The resource images by index: "resG" and "res" are added; "resS" is looked for only.
const char* const kResourceImageExtensions[] = {"resG", "res", "resS"};

profiling::Marker s_InitializeMarker(profiling::kProfilerCategoryLoading, "ContentLoad.InitializeSerializedFile", 0);
profiling::Marker s_AllocateIDsMarker(profiling::kProfilerCategoryLoading, "ContentLoad.AllocateInstanceIDs", 0);
profiling::Marker s_ProduceDataMarker(profiling::kProfilerCategoryLoading, "ContentLoad.GetProduceData", 0);
profiling::Marker s_ProduceMarker(profiling::kProfilerCategoryLoading, "ContentLoad.ProduceObjects", 0);
profiling::Marker s_ReadObjectsMarker(profiling::kProfilerCategoryLoading, "ContentLoad.ReadObjects", 0);
profiling::Marker s_ProcessObjectMarker(profiling::kProfilerCategoryLoading, "ContentLoad.ProcessObject", 0);
profiling::Marker s_ReadObjectMarker(profiling::kProfilerCategoryLoading, "ContentLoad.ReadObject", 0);
profiling::Marker s_AwakeMarker(profiling::kProfilerCategoryLoading, "ContentLoad.AwakeFromLoad", 0);

void BuildLocalRemappingSet(ContentLoadFileContextBE& file)
{
    ContentLoadFile& content = file.GetFile();
    dynamic_array<ExternalFileMappingInfo>& entries = file.remapping.GetFiles();
    entries.clear();
    entries.push_back({&content.result, -1});
    const auto& externals = file.serializedFile->GetExternalRefs();
    const size_t dependencyCount = content.dependencies.size();
    if (externals.size() != dependencyCount)
    {
        ErrorStringMsg("ContentFile %s expected %d references, but %d were provided", content.path.c_str(),
                       int(externals.size()), int(dependencyCount));
        return;
    }
    PersistentManager* persistent = GetPersistentManagerPtr();
    for (size_t i = 0; i < externals.size(); ++i)
    {
        const FileIdentifier& external = externals[i];
        if (external.guid.IsValid())
        {
            const int32_t index =
                persistent != nullptr ? persistent->InsertPathNameInternal(external.pathName, true) : -1;
            entries.push_back({nullptr, index});
            continue;
        }
        const ContentLoadFile* dependency = content.dependencies[i];
        if (dependency == nullptr)
        {
            ErrorStringMsg("ContentFile %s expected a dependency at index %d, but null was provided",
                           content.path.c_str(), int(i));
            entries.push_back({nullptr, -1});
            continue;
        }
        entries.push_back({&dependency->result, -1});
    }
    core::hash_map<int32_t, Object*>& objects = file.frontend->instanceIDToObject;
    for (const ExternalFileMappingInfo& entry : entries)
    {
        if (entry.result == nullptr)
            continue;
        for (const ObjectMetadata& metadata : entry.result->objects)
            objects[metadata.instanceID] = metadata.object;
    }
}

// The metadata's objects must lie inside the file before any page is planned for them.
bool ObjectsLieInsideTheFile(const ContentLoadFileContextBE& file, uint64_t fileLength)
{
    for (size_t i = 0; i < file.objectInfos.size(); ++i)
    {
        const SerializedFile::ObjectInfo& info = *file.objectInfos[i];
        if (info.byteStart <= fileLength && info.byteSize <= fileLength - info.byteStart)
            continue;
        ErrorStringMsg("ContentFile %s: object %lld (%u bytes at %" PRIu64 ") lies past the end of the file (%" PRIu64
                       " bytes)",
                       file.GetFile().path.c_str(), file.fileIDs[i], info.byteSize, info.byteStart, fileLength);
        return false;
    }
    return true;
}

bool OpenSerializedFile(ContentLoadFileContextBE& file)
{
    const core::string& path = file.GetFile().path;
    // Blocks are pages: the reader finds a block by its page's offset.
    const size_t cacheSize = file.backend.GetFileStreamer().GetPageSize();
    FileStreamerReader reader(path, cacheSize, false, nullptr, file.label);
    for (FileStreamerPage* page : file.metadataPages)
    {
        reader.AddPage(page);
        if (page->GetEnd() >= file.metadataEnd)
            break;
    }
    ResourceImageGroup images;
    for (int index = 0; index < 3; ++index)
    {
        const core::string name = path + "." + kResourceImageExtensions[index];
        if (IsFileCreated(name) && index < 2)
            images.AddResourceImage(index, name);
    }
    file.serializedFile = OXLEN_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    SerializedFileLoadError error;
    {
        ProfilerMarkerScope sample(s_InitializeMarker);
        error = file.serializedFile->InitializeRead(path, images, cacheSize, false, kContentFileReadOptions, 0,
                                                    SerializedFile::kReadToEnd, &reader);
        // The reader lives on this stack: the file must not keep (or free) it.
        file.serializedFile->SetCacheReader(nullptr);
    }
    // The reader logged the error; a file that does not open loads nothing.
    if (error != kSerializedFileLoadErrorNone)
        return false;
    file.serializedFile->GetAllFileIDsByteSorted(file.fileIDs, &file.objectInfos);
    return ObjectsLieInsideTheFile(file, reader.GetFileLength());
}
} // namespace

void ProcessContentMetadata(ContentLoadFileContextBE& file)
{
    if (!OpenSerializedFile(file))
    {
        file.fileIDs.clear();
        file.objectInfos.clear();
        file.metadataFailed.store(true, std::memory_order_relaxed);
        return;
    }
    ContentLoadFile& content = file.GetFile();
    ContentLoadFileContext& frontend = *file.frontend;
    const size_t count = file.fileIDs.size();
    {
        ProfilerMarkerScope sample(s_AllocateIDsMarker);
        content.result.objects.resize_initialized(count, ObjectMetadata{0, nullptr});
        for (ObjectMetadata& metadata : content.result.objects)
        {
            metadata.instanceID = AllocateNextLowestInstanceID();
            if (!content.isScene)
                frontend.pendingAwake.insert(metadata.instanceID);
        }
    }
    for (size_t i = 0; i < count; ++i)
    {
        content.result.objectMap[file.fileIDs[i]] = &content.result.objects[i];
        file.largestObjectSize = std::max<uint64_t>(file.largestObjectSize, file.objectInfos[i]->byteSize);
    }
    file.types.resize_initialized(count, nullptr);
    file.objectRead.resize_initialized(count, 0);
    {
        ProfilerMarkerScope sample(s_ProduceDataMarker);
        for (size_t i = 0; i < count; ++i)
        {
            LocalSerializedObjectIdentifier script;
            MemLabelId label;
            if (!file.serializedFile->GetProduceData(file.fileIDs[i], file.types[i], script, label))
                file.types[i] = nullptr;
            if (script.localIdentifierInFile != 0)
                frontend.scriptReferences[content.result.objects[i].instanceID] = script;
        }
    }
    {
        ProfilerMarkerScope sample(s_ProduceMarker);
        for (size_t i = 0; i < count; ++i)
        {
            if (file.types[i] == nullptr)
                continue;
            ObjectMetadata& metadata = content.result.objects[i];
            metadata.object = Object::Produce(TypeOf<Object>(), file.types[i], metadata.instanceID, kMemSerialization,
                                              kCreateOffMainThread);
        }
    }
    BuildLocalRemappingSet(file);
    file.serializedFile->SetResolver(&file.remapping);
}

void ReadContentObjects(ContentLoadFileContextBE& file, uint32_t first, uint32_t count, FileStreamerReader& reader)
{
    ProfilerMarkerScope sample(s_ReadObjectsMarker);
    ContentLoadFile& content = file.GetFile();
    ContentLoadFileContext& frontend = *file.frontend;
    // Reading managed fields needs the thread known to the managed runtime.
    std::optional<ScopedThreadAttach> attach;
    if (!frontend.scriptReferences.empty())
        attach.emplace(frontend.domain);
    const bool persistent = !content.isScene;
    for (uint32_t i = first; i < first + count; ++i)
    {
        ObjectMetadata& metadata = content.result.objects[i];
        if (metadata.object == nullptr)
            continue;
        ProfilerMarkerScope objectSample(s_ProcessObjectMarker);
        file.remapping.EnsureMonoInstanceSetup(metadata.object, metadata.instanceID);
        bool read = false;
        {
            ProfilerMarkerScope readSample(s_ReadObjectMarker);
            read = file.serializedFile->ReadObject(file.fileIDs[i], kCreateOffMainThread, persistent, nullptr, nullptr,
                                                   *metadata.object, reader);
        }
        if (!read || reader.HasFailed())
        {
            // Partial data: the object is not handed over, and the file fails.
            file.readFailed.store(true, std::memory_order_relaxed);
            continue;
        }
        file.objectRead[i] = 1;
        ProfilerMarkerScope awakeSample(s_AwakeMarker);
        metadata.object->AwakeFromLoadThreaded();
    }
}

namespace
{
// Objects a scene unload must destroy itself: they are not part of its hierarchy.
bool NeedsExplicitCleanup(const Object& object)
{
    if (object.IsDerivedFrom<GameObject>() || object.IsDerivedFrom<Oxlen::Component>() || object.IsDerivedFrom<LevelGameManager>())
    {
        return object.IsDerivedFrom<DuviZaderadir>() && static_cast<const DuviZaderadir&>(object).IsScriptableObject();
    }
    return true;
}
} // namespace

void QueueContentObjectsForIntegration(ContentLoadFileContextBE& file)
{
    ContentLoadFile& content = file.GetFile();
    ContentLoadFileContext& frontend = *file.frontend;
    AwakeFromLoadQueue sorted(kMemTempAlloc);
    dynamic_array<int32_t> cleanup(kMemTempAlloc);
    for (size_t i = 0; i < content.result.objects.size(); ++i)
    {
        Object* object = content.result.objects[i].object;
        if (object == nullptr)
            continue;
        // Never handed over: the front end frees what stays pending. A file's other objects are
        // pending from the start.
        if (file.objectRead[i] == 0)
        {
            if (content.isScene)
                frontend.pendingAwake.insert(object->GetInstanceID());
            continue;
        }
        if (!content.isScene)
        {
            sorted.Add(*object, nullptr, false, kDefaultAwakeFromLoad);
            continue;
        }
        if (IsTimeslicableSceneAsset(file.types[i]))
        {
            sorted.Add(*object, nullptr, false, kDefaultAwakeFromLoad);
            frontend.pendingAwake.insert(object->GetInstanceID());
        }
        else
        {
            frontend.sceneAwakeQueue.Add(*object, nullptr, false, kDefaultAwakeFromLoad);
        }
        if (NeedsExplicitCleanup(*object))
            cleanup.push_back(object->GetInstanceID());
    }
    if (content.isScene && content.scene != nullptr && !cleanup.empty())
    {
        dynamic_array<int32_t>& list = content.scene->GetExplicitCleanupList();
        list.insert_range(list.begin(), cleanup.begin(), cleanup.end());
    }
    for (int queue = 0; queue < AwakeFromLoadQueue::kMaxQueues; ++queue)
    {
        for (const AwakeFromLoadQueue::Item& item : sorted.GetItems(queue))
        {
            if (!frontend.integrateQueue.push_back(item.object))
                ErrorStringMsg("ContentFile %s: the integration queue is full", content.path.c_str());
        }
    }
}
