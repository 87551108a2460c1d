#pragma once
// GameObjectManager: every active game object, in one list per tag, so that finding game objects
// by tag walks only that tag's active ones. An active game object is in exactly one list (tag 0 in
// m_ActiveNodes), appended when it becomes active or changes tag; an inactive one is in none. The
// manager lives from GameObject's class initialisation to its class clean-up. Main thread.
#include <cstdint>

#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Utilities/LinkedList.h"

class GameObject;

class GameObjectManager
{
public:
    typedef List<GameObject> GameObjectList;

    static void StaticInitialize();
    static void StaticDestroy();

    GameObjectManager();
    // The lists are freed; game objects still linked are unlinked.
    ~GameObjectManager();
    GameObjectManager(const GameObjectManager&) = delete;
    GameObjectManager& operator=(const GameObjectManager&) = delete;

    // Appends the node to the tag's list, which is created on first use.
    void AddTaggedNode(unsigned tag, ListNode<GameObject>& node);

    // Tagged game objects, by tag; a list stays until the manager goes.
    core::hash_map<uint32_t, GameObjectList*> m_TaggedNodes;
    // Untagged game objects.
    GameObjectList m_ActiveNodes;
};

GameObjectManager& GetGameObjectManager();
