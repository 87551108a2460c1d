// Feeds arbitrary bytes to the persistent manager as a data file: the input after its first byte
// becomes the memory file "mem:/fuzz.assets", which is loaded whole on this thread (every object
// of a registered class produced unregistered, read, and the objects its references reach
// preallocated and read too), then integrated. The first byte chooses the load: bit 0 gives the
// file's objects a preallocated id range (a scene), bit 1 preallocates every referenced object,
// bit 2 integrates through the time-sliced queue instead of all at once. External files the input
// names resolve inside an empty current folder and refuse paths that leave it. Nothing the file
// says may be trusted: afterwards the activation queue is empty, every loaded object is registered
// under its positive even id, and no preallocated range stays active.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzSupport.h"
#include "Fuzz/PersistentFuzzWorld.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/PreloadManager/TimeSliceAwakeFromLoadQueue.h"
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"

namespace
{
using fuzzing::Check;

constexpr const char kPath[] = "mem:/fuzz.assets";
constexpr int kInputsPerManager = 2000;

void ForgetLoadedObjects()
{
    dynamic_array<Object*> live(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Object>(), live, false);
    for (Object* object : live)
    {
        // Every file object was registered under a positive even id.
        Check(object->GetInstanceID() != 0);
        if (object->GetInstanceID() > 0)
        {
            Check(object->GetInstanceID() % 2 == 0);
            DestroySingleObject(object);
        }
    }
    PersistentManager& manager = GetPersistentManager();
    manager.UnloadStreams();
    manager.RemoveObjectsFromPath(kPath);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (fuzzing::StartPersistentWorld("/tmp/oxlen-fuzz-persistent-"), true);
    (void)started;
    if (size < 1)
        return 0;
    fuzzing::RestartPersistentManagerEvery(kInputsPerManager);
    const uint8_t control = data[0];
    Check(WriteBytesToFile(data + 1, size - 1, kPath));
    PersistentManager& manager = GetPersistentManager();

    int flags = PersistentManager::kLoadFlagNone;
    if ((control & 1) != 0)
        flags |= PersistentManager::kLoadFlagPreallocateIDs;
    if ((control & 2) != 0)
        flags |= PersistentManager::kLoadFlagPreallocateReferencedObjects;
    LoadProgress progress(nullptr, 1.0f, 0.0f);
    if ((control & 4) != 0)
    {
        TimeSliceAwakeFromLoadQueue queue;
        progress.AddCallback(&AddToTimeSliceAwakeFromLoadQueueProgressCallback, &queue);
        manager.LoadFileCompletelyThreaded(kPath, nullptr, nullptr, -1, flags, progress,
                                           PersistentManager::kLockFlagNone);
        manager.ExtractTimeSliceAwakeFromLoadQueue(queue, PersistentManager::kLockFlagNone);
        while (!queue.IntegrateTimeSliced(1000))
        {
        }
        // Objects the time-sliced queue did not take (not completed) go all at once.
        manager.IntegrateAllThreadedObjects();
    }
    else
    {
        manager.LoadFileCompletelyThreaded(kPath, nullptr, nullptr, -1, flags, progress,
                                           PersistentManager::kLockFlagNone);
        manager.IntegrateAllThreadedObjects();
    }
    Check(manager.GetActivationQueueSize() == 0);
    // No range stays active: a new identifier of the file gets an ordinary, mapped id.
    const int32_t probe = manager.GetInstanceIDFromPathAndFileID(kPath, 0x7FFFFFFFFFFFLL);
    SerializedObjectIdentifier identifier;
    Check(probe > 0 && manager.InstanceIDToSerializedObjectIdentifier(probe, identifier));
    ForgetLoadedObjects();
    return 0;
}
