#pragma once
// AwakeFromLoadQueue: objects waiting for AwakeFromLoad, sorted by type into 22 sub-queues that
// awaken in ascending order, so that the objects others depend on come first: game managers (0),
// game objects (1), transforms (2), textures (3), shaders and materials, the other assets (7) and
// components (17, colliders at 13 after rigid bodies at 11), script hosts last (21). A type may
// register a sub-queue of its own with the execution-order manager.
//
// Objects are found again by instance id when they awake: one destroyed by an earlier awake is
// skipped. Main thread.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Utilities/DynamicArray.h"

class ErrorsAndWarningsCapture;
class Object;
class TypeTree;
namespace Oxlen
{
class Type;
}

class AwakeFromLoadQueue
{
public:
    static constexpr int kMaxQueues = 22;

    struct Item
    {
        // For registration only: it may be gone by the time the item awakes.
        Object* object;
        int32_t instanceID;
        const Oxlen::Type* type;
    };

    // Registers the default sub-queues of the engine's types that are registered; engine start,
    // after the execution-order manager exists.
    static void InitializeClass();
    // The sub-queue of an object of the type.
    static int DetermineQueueIndex(const Oxlen::Type* type, const Object& object);
    // AwakeFromLoad inside the "Loading.AwakeFromLoad" sample.
    static void PersistentManagerAwakeSingleObject(Object& object, AwakeFromLoadMode mode);

    explicit AwakeFromLoadQueue(const MemLabelId& label);
    AwakeFromLoadQueue(const AwakeFromLoadQueue&) = delete;
    AwakeFromLoadQueue& operator=(const AwakeFromLoadQueue&) = delete;

    // Frees every sub-queue.
    void Clear();
    // Room for count items in each of sub-queues 1 to 21.
    void Reserve(unsigned count);
    // The last three arguments describe how the object was read; the queue does not use them.
    void Add(Object& object, const TypeTree* oldType, bool didSafeLoad, AwakeFromLoadMode mode);
    const dynamic_array<Item>& GetItems(int queueIndex) const { return m_ItemArrays[queueIndex]; }

    // Every item's object into the object registry, under one write lock, sub-queue 0 first.
    void RegisterObjectInstanceIDs();
    // Builds the hierarchy storage of the queued transforms that have none.
    void EnsureTransformHierarchiesExist();

    // One sub-queue as the persistent manager awakes loaded objects: in ascending instance id order
    // (the order the ids were handed out); game objects with SendMessage refused.
    void PersistentManagerAwakeFromLoad(int queueIndex, AwakeFromLoadMode mode, bool);
    // Every sub-queue in order, with kDidLoadFromDisk.
    void PersistentManagerAwakeFromLoad(ErrorsAndWarningsCapture*, bool);
    // Every sub-queue in order, each in the order added; script hosts by execution order, among
    // equal orders the larger instance id first.
    void AwakeFromLoadAllQueues(AwakeFromLoadMode mode, bool);

private:
    template <size_t... Index>
    AwakeFromLoadQueue(const MemLabelId& label, std::index_sequence<Index...>);

    dynamic_array<Item> m_ItemArrays[kMaxQueues];
};
