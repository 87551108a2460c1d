#pragma once
// SafeIterator<List<T>>: walks an intrusive list while the owners of its nodes unlink, relink and
// destroy themselves and each other. At construction the cursor takes every node of the list into
// a list of its own; each Next() moves the first of them back to the tail of the walked list and
// makes it current. A node unlinked before its turn has left the cursor's list and is never
// reached; the current node is already back in the walked list, so it may unlink itself freely.
// Nothing is allocated or copied. Main thread, like the lists it walks.
#include "Runtime/Utilities/LinkedList.h"

template <class ListType>
class SafeIterator;

template <typename T>
class SafeIterator<List<T>>
{
public:
    explicit SafeIterator(List<T>& list) : m_WalkedList(list) { m_Pending.splice_back(list); }
    SafeIterator(const SafeIterator&) = delete;
    SafeIterator& operator=(const SafeIterator&) = delete;

    // False, with no current node, once every node was reached or has left.
    bool Next()
    {
        if (m_Pending.empty())
        {
            m_Current = nullptr;
            return false;
        }
        m_Current = &m_Pending.front();
        m_WalkedList.push_back(*m_Current);
        return true;
    }

    ListNode<T>& operator*() const { return *m_Current; }
    ListNode<T>* operator->() const { return m_Current; }

private:
    List<T> m_Pending;
    List<T>& m_WalkedList;
    ListNode<T>* m_Current = nullptr;
};
