#include "Runtime/BaseClasses/GameObjectManager.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
GameObjectManager* s_GameObjectManager = nullptr;
} // namespace

void GameObjectManager::StaticInitialize()
{
    s_GameObjectManager = OXLEN_NEW(GameObjectManager, kMemBaseObject)();
}

void GameObjectManager::StaticDestroy()
{
    OXLEN_DELETE(s_GameObjectManager, kMemBaseObject);
}

GameObjectManager::GameObjectManager() : m_TaggedNodes(kMemBaseObject) {}

GameObjectManager::~GameObjectManager()
{
    for (auto& entry : m_TaggedNodes)
        OXLEN_DELETE(entry.second, kMemBaseObject);
}

void GameObjectManager::AddTaggedNode(unsigned tag, ListNode<GameObject>& node)
{
    GameObjectList*& list = m_TaggedNodes[tag];
    if (list == nullptr)
        list = OXLEN_NEW(GameObjectList, kMemBaseObject)();
    list->push_back(node);
}

GameObjectManager& GetGameObjectManager()
{
    return *s_GameObjectManager;
}
