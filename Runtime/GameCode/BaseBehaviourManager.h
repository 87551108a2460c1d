#pragma once
// BaseBehaviourManager: the behaviours that one per-frame pass calls, ordered by execution order
// (ascending), then by the order in which they were added. Behaviours added since the last pass
// wait in their order's pending list until the next pass integrates them, so that a pass never
// calls a behaviour added during it; a pass walks each live list with a SafeIterator, so that
// behaviours may be added, removed and destroyed from inside it. Each behaviour embeds one node
// per manager it can join. Main thread.
#include <functional>
#include <map>
#include <utility>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GameCode/SafeIterator.h"
#include "Runtime/Utilities/LinkedList.h"

class Behaviour;

class BaseBehaviourManager
{
public:
    typedef List<Behaviour> BehaviourList;

    // The map's nodes are charged to the allocation root current at construction.
    BaseBehaviourManager() = default;
    // Nodes still linked are unlinked, so that their behaviours never reach a freed list.
    virtual ~BaseBehaviourManager() = default;
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    virtual void Update() = 0;

    // Moves the node, out of whatever list holds it, to the end of the order's pending list.
    void AddBehaviour(ListNode<Behaviour>& node, int executionOrder);
    // Unlinks the node; nothing when it is in no list.
    void RemoveBehaviour(ListNode<Behaviour>& node);
    // Appends every pending list, in order, to its live list.
    void IntegrateLists();

protected:
    // Integrates, then calls T::UpdateBehaviour on every live behaviour. An order first used during
    // the pass is reached when it sorts after the current one, with nothing live yet.
    template <class T>
    void CommonUpdate();

private:
    struct Lists
    {
        BehaviourList live;
        BehaviourList pending;
    };
    // An order's lists stay until the manager goes, also when empty: a pass allocates nothing, and
    // the map's nodes never move, so walking it survives orders added meanwhile.
    typedef std::map<int, Lists, std::less<int>, stl_allocator<std::pair<const int, Lists>, kMemDefaultId>> ListMap;

    ListMap m_Lists;
};

template <class T>
void BaseBehaviourManager::CommonUpdate()
{
    IntegrateLists();
    for (auto& entry : m_Lists)
    {
        SafeIterator<BehaviourList> iterator(entry.second.live);
        while (iterator.Next())
            T::UpdateBehaviour(*iterator->GetData());
    }
}
