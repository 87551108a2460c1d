#pragma once
// AwakeFromLoadQueue: objects waiting for AwakeFromLoad, sorted into 22 queues by kind, so that the
// objects others depend on awaken first: game managers in queue 0, components in 17, script hosts
// last in 21, everything else in 7. Objects are held by instance id: one destroyed before its turn
// is skipped. Main thread.
#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Utilities/DynamicArray.h"

class Object;

class AwakeFromLoadQueue
{
public:
    static constexpr int kMaxQueues = 22;

    explicit AwakeFromLoadQueue(const MemLabelId& label) : m_Items(label) {}

    void Add(Object& object);
    // Queue by queue, each in the order added, every object that still exists.
    void AwakeFromLoadAllQueues(AwakeFromLoadMode mode);

private:
    struct Item
    {
        int32_t queue;
        int32_t instanceID;
    };

    static int32_t DetermineQueueIndex(const Object& object);

    dynamic_array<Item> m_Items;
};
