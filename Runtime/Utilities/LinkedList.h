#pragma once
// ListNode<T> / List<T>: an intrusive doubly linked list. A node lives inside its owner and points
// back at it, so linking and unlinking allocate nothing and take constant time. An empty list's
// head is linked to itself; a node whose previous pointer is null is in no list. Neither is
// copyable: their addresses are the links. No locks: each list belongs to one thread.
template <typename T>
class List;

template <typename T>
class ListNode
{
public:
    explicit ListNode(T* owner = nullptr) : m_Owner(owner) {}
    ~ListNode() { RemoveFromList(); }
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }
    T* GetData() const { return m_Owner; }
    ListNode* GetNext() const { return m_Next; }

    void RemoveFromList()
    {
        if (!IsInList())
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = nullptr;
        m_Next = nullptr;
    }

private:
    friend class List<T>;

    ListNode* m_Prev = nullptr;
    ListNode* m_Next = nullptr;
    T* m_Owner;
};

template <typename T>
class List
{
public:
    class const_iterator
    {
    public:
        explicit const_iterator(const ListNode<T>* node) : m_Node(node) {}
        T* operator*() const { return m_Node->GetData(); }
        const_iterator& operator++()
        {
            m_Node = m_Node->GetNext();
            return *this;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        const ListNode<T>* m_Node;
    };

    List()
    {
        m_Head.m_Prev = &m_Head;
        m_Head.m_Next = &m_Head;
    }
    // The nodes still linked are left unlinked, so that their owners never reach a freed head.
    ~List()
    {
        while (!empty())
            m_Head.m_Next->RemoveFromList();
        m_Head.m_Prev = nullptr;
        m_Head.m_Next = nullptr;
    }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool empty() const { return m_Head.m_Next == &m_Head; }
    // The first node; the list must not be empty.
    ListNode<T>& front() const { return *m_Head.m_Next; }
    const_iterator begin() const { return const_iterator(m_Head.m_Next); }
    const_iterator end() const { return const_iterator(&m_Head); }

    // Moves the node to the tail, out of any list it was in.
    void push_back(ListNode<T>& node)
    {
        node.RemoveFromList();
        node.m_Prev = m_Head.m_Prev;
        node.m_Next = &m_Head;
        m_Head.m_Prev->m_Next = &node;
        m_Head.m_Prev = &node;
    }

    // Moves every node of `other`, in order, to the tail; `other` is left empty.
    void splice_back(List& other)
    {
        if (other.empty() || &other == this)
            return;
        ListNode<T>* first = other.m_Head.m_Next;
        ListNode<T>* last = other.m_Head.m_Prev;
        other.m_Head.m_Prev = &other.m_Head;
        other.m_Head.m_Next = &other.m_Head;
        first->m_Prev = m_Head.m_Prev;
        last->m_Next = &m_Head;
        m_Head.m_Prev->m_Next = first;
        m_Head.m_Prev = last;
    }

private:
    ListNode<T> m_Head;
};
