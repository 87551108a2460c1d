#pragma once
// TimeSliceAwakeFromLoadQueue: hands objects read on the loading thread to the main thread, which
// awakens them within a time budget per frame. The loading thread is the only writer of its ring of
// instance ids and the main thread the only reader; the ring grows by blocks, so the writer never
// waits. Awakening an object needs the persistent manager's integration mutex, which the main
// thread only tries: a busy mutex ends the slice.
//
// (Objects whose GPU upload must finish before they awaken would wait in a second ring for their
// upload fence; the runtime has no asynchronous uploads, so every object goes through this one.)
#include <cstdint>

#include "Runtime/Utilities/DynamicRingbuffer.h"

class Object;
namespace Oxlen
{
class Type;
}

class TimeSliceAwakeFromLoadQueue
{
public:
    struct SyncCommand
    {
        int32_t instanceID;
    };

    TimeSliceAwakeFromLoadQueue();
    ~TimeSliceAwakeFromLoadQueue();
    TimeSliceAwakeFromLoadQueue(const TimeSliceAwakeFromLoadQueue&) = delete;
    TimeSliceAwakeFromLoadQueue& operator=(const TimeSliceAwakeFromLoadQueue&) = delete;

    // Loading thread: one object ready to awaken; published to the reader on return.
    void AddSyncInstanceID(int32_t instanceID);

    // Main thread: awakens the oldest objects while the elapsed whole milliseconds stay below the
    // budget. True when the ring is empty at the end.
    bool IntegrateTimeSliced(int budgetMs);
    // Frees the ring; the queue is not used again after it.
    void Clear();

private:
    dynamic_ringbuffer<SyncCommand>* m_SyncCommands;
};

// The LoadProgress callback that feeds the queue (its user data) on the loading thread: objects of
// the time-sliceable asset types, which depend on nothing, go to the ring as soon as they are read;
// the others reach it when the load extracts the activation queue.
void AddToTimeSliceAwakeFromLoadQueueProgressCallback(Object& object, void* queue);
// AnimationClip, Texture, AudioClip, Mesh and every type derived from them.
bool IsTimeSlicableAssetAndHasNoDependencies(const Oxlen::Type* type);
// Those, and Material and Sprite with their derived types: the scene assets awoken before activation.
bool IsTimeslicableSceneAsset(const Oxlen::Type* type);
