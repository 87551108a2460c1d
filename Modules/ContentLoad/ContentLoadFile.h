#pragma once
// ContentLoadFile: the record of one loaded content file or content scene, from its load request
// until it is unloaded. The front end owns it; the back end reads its path and dependencies and
// fills its object table while the file loads. Ids are 64-bit: 0 is never a file, 1 stands for an
// empty dependency slot, real files count from 2.
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Utilities/DynamicArray.h"

class Object;
class OxlenScene;

typedef uint64_t ContentFileId;
constexpr ContentFileId kInvalidContentFileId = 0;
// What a caller lists for a dependency slot that no content file fills.
constexpr ContentFileId kContentFileIdPlaceholder = 1;
constexpr ContentFileId kFirstContentFileId = 2;

enum ContentLoadStatus : int32_t
{
    kContentLoadInProgress = 0,
    kContentLoadCompleted = 1,
    kContentLoadFailed = 2,
};

enum ContentSceneStatus : int32_t
{
    kContentSceneInProgress = 0,
    kContentSceneWaitingToIntegrate = 1,
    kContentSceneIntegrateNextFrame = 2,
    kContentSceneComplete = 3,
    kContentSceneFailed = 4,
};
// "InProgress", ... by status; "Unknown" outside the table.
const char* GetContentSceneStatusName(int32_t status);

// One object of a content file: its (negative, run-time) instance id and the object, null when its
// type could not be produced.
struct ObjectMetadata
{
    int32_t instanceID;
    Object* object;
};

// The objects of a content file in the order of their data in the file, and their local file ids.
// The map points into the array: the array is sized once, before the map is filled.
struct ContentLoadResult
{
    explicit ContentLoadResult(MemLabelId label) : objectMap(label), objects(label) {}

    core::hash_map<int64_t, ObjectMetadata*> objectMap;
    dynamic_array<ObjectMetadata> objects;
};

struct ContentLoadFile
{
    // Counts itself as a dependent of every non-null dependency.
    ContentLoadFile(MemLabelId label, ContentFileId id, uint64_t namespaceId, const core::string& path,
                    dynamic_array<ContentLoadFile*>&& dependencies);
    ContentLoadFile(const ContentLoadFile&) = delete;
    ContentLoadFile& operator=(const ContentLoadFile&) = delete;

    // The file no longer counts as a dependent of its dependencies.
    void ReleaseDependencies();

    MemLabelId label;
    int32_t loadingStatus = kContentLoadInProgress;
    ContentFileId id;
    // With forward slashes only.
    core::string path;
    // Created when unloading starts; completed once the record is freed.
    JobFence unloadFence;
    // Live content files that list this one as a dependency.
    int32_t dependentCount = 0;
    // In the caller's order; null for a placeholder slot.
    dynamic_array<ContentLoadFile*> dependencies;
    uint64_t namespaceId;
    bool isScene = false;
    OxlenScene* scene = nullptr;
    int32_t sceneStatus = kContentSceneInProgress;
    ContentLoadResult result;
};
