#pragma once
// User lists link engine objects that depend on each other (an animator and its controller, a
// controller and its clips), so that either side can notify or detach the other without searching.
// Every link is stored on both sides and each side knows where its counterpart's record sits.
// A UserList holds any number of links; a UserListNode belongs to at most one list.
//
// Main-thread structures without locks. A list's destructor only frees its entries: owners call
// Clear first.
#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

class Object;
class UserList;
class UserListNode;

class UserListBase
{
public:
    // The other side of one link. An other index of -1 means the other side is a node; otherwise it
    // is the position of the reverse entry in the other list.
    struct Entry
    {
        UserListBase* other;
        int32_t otherIndex;
    };

    explicit UserListBase(Object* target) : m_Target(target) {}
    // What a notification sent through a link to this side reaches.
    Object* GetTarget() const { return m_Target; }

protected:
    Object* m_Target;
};

class UserListNode : public UserListBase
{
public:
    explicit UserListNode(Object* target) : UserListBase(target) {}
    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;

    // Leaves the list the node is in, if any.
    void Clear();

    UserList* GetList() const { return m_List; }
    int32_t GetIndex() const { return m_Index; }
    bool IsInList() const { return m_List != nullptr; }

private:
    friend class UserList;

    UserList* m_List = nullptr;
    int32_t m_Index = -1;
};

class UserList : public UserListBase
{
public:
    explicit UserList(Object* target, const MemLabelId& label = kMemBaseObject) : UserListBase(target), m_Entries(label)
    {
    }
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    // Moves the node here from whatever list it was in.
    void AddUser(UserListNode& node);
    // A two-way link; two lists may be linked several times. A list cannot link to itself.
    void AddUser(UserList& other);
    // Removes entry i by moving the last entry into its place; the moved entry's counterpart learns
    // its new position. Only this side changes: the caller detaches the counterpart of entry i.
    void RemoveIndex(int32_t index);
    // Detaches every link on both sides, then frees the entries.
    void Clear();
    void Reserve(size_t count) { m_Entries.reserve(count); }

    // Delivers the message to the target of every entry's other side through the object system's
    // SendMessageDirect, last entry first. Receivers may remove entries (or clear the list): after
    // each delivery the walk goes on below the smaller of the current count and its position, so it
    // never reads past the end and skips removed entries (an entry moved into a gap below the walk's
    // position is reached again).
    template <typename Message, typename Data>
    void SendMessage(const Message& message, Data& data)
    {
        for (size_t i = m_Entries.size(); i > 0;)
        {
            --i;
            SendMessageDirect(*m_Entries[i].other->GetTarget(), message, data);
            if (i > m_Entries.size())
                i = m_Entries.size();
        }
    }

    size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    const Entry& operator[](size_t index) const { return m_Entries[index]; }

private:
    dynamic_array<Entry> m_Entries;
};
