#include "Runtime/GameCode/BaseBehaviourManager.h"

void BaseBehaviourManager::AddBehaviour(ListNode<Behaviour>& node, int executionOrder)
{
    m_Lists.try_emplace(executionOrder).first->second.pending.push_back(node);
}

void BaseBehaviourManager::RemoveBehaviour(ListNode<Behaviour>& node)
{
    node.RemoveFromList();
}

void BaseBehaviourManager::IntegrateLists()
{
    for (auto& entry : m_Lists)
        entry.second.live.splice_back(entry.second.pending);
}
