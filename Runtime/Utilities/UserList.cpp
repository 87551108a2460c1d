#include "Runtime/Utilities/UserList.h"

#include "Runtime/Logging/LogAssert.h"

void UserListNode::Clear()
{
    if (m_List == nullptr)
        return;
    m_List->RemoveIndex(m_Index);
    m_List = nullptr;
    m_Index = -1;
}

void UserList::AddUser(UserListNode& node)
{
    node.Clear();
    node.m_List = this;
    node.m_Index = static_cast<int32_t>(m_Entries.size());
    m_Entries.push_back({&node, -1});
}

void UserList::AddUser(UserList& other)
{
    // A self-link would have Clear remove entries from the array it walks.
    if (&other == this)
    {
        ErrorString("UserList::AddUser: a list cannot be its own user");
        return;
    }
    const int32_t index = static_cast<int32_t>(m_Entries.size());
    const int32_t otherIndex = static_cast<int32_t>(other.m_Entries.size());
    m_Entries.push_back({&other, otherIndex});
    other.m_Entries.push_back({this, index});
}

void UserList::RemoveIndex(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Entries.size())
    {
        ErrorStringMsg("UserList::RemoveIndex: index %d is outside the list of %zu entries", index, m_Entries.size());
        return;
    }
    const Entry last = m_Entries.back();
    m_Entries.pop_back();
    if (static_cast<size_t>(index) == m_Entries.size())
        return;
    m_Entries[index] = last;
    if (last.otherIndex == -1)
        static_cast<UserListNode*>(last.other)->m_Index = index;
    else
        static_cast<UserList*>(last.other)->m_Entries[last.otherIndex].otherIndex = index;
}

void UserList::Clear()
{
    // Entries are read one at a time: removing a reverse entry may renumber later entries of this
    // list that link to the same other list.
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry entry = m_Entries[i];
        if (entry.otherIndex == -1)
        {
            UserListNode* node = static_cast<UserListNode*>(entry.other);
            node->m_List = nullptr;
            node->m_Index = -1;
        }
        else
            static_cast<UserList*>(entry.other)->RemoveIndex(entry.otherIndex);
    }
    m_Entries.clear_dealloc();
}
