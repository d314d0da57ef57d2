#pragma once
// Intrusive, circular, doubly linked lists. A node lives inside the object it lists (one node per list
// the object can join) and is in at most one list at a time; an unlinked node has null links. A list is
// a header node that links to itself when empty, so a list must not move while it holds nodes.

#include <cstddef>

template <class T> class IntrusiveListNode
{
public:
    explicit IntrusiveListNode(T* owner = nullptr) : m_Prev(nullptr), m_Next(nullptr), m_Owner(owner) {}
    ~IntrusiveListNode() { RemoveFromList(); }
    IntrusiveListNode(const IntrusiveListNode&) = delete;
    IntrusiveListNode& operator=(const IntrusiveListNode&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }
    void RemoveFromList()
    {
        if (!IsInList())
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = nullptr;
        m_Next = nullptr;
    }
    // Links this node in front of `position` (unlinking it first); in front of itself it stays where it is.
    void InsertBefore(IntrusiveListNode& position)
    {
        if (&position == this)
            return;
        RemoveFromList();
        m_Prev = position.m_Prev;
        m_Next = &position;
        m_Prev->m_Next = this;
        position.m_Prev = this;
    }

    T* GetData() const { return m_Owner; }
    void SetData(T* owner) { m_Owner = owner; }
    IntrusiveListNode* GetNext() const { return m_Next; }
    IntrusiveListNode* GetPrev() const { return m_Prev; }

private:
    template <class> friend class IntrusiveList;

    IntrusiveListNode* m_Prev;
    IntrusiveListNode* m_Next;
    T* m_Owner;
};

template <class T> class IntrusiveList
{
public:
    typedef IntrusiveListNode<T> Node;

    IntrusiveList() { m_Root.m_Prev = m_Root.m_Next = &m_Root; }
    ~IntrusiveList() { clear(); }
    IntrusiveList(const IntrusiveList&) = delete;
    IntrusiveList& operator=(const IntrusiveList&) = delete;

    bool empty() const { return m_Root.m_Next == &m_Root; }
    Node* front() const { return empty() ? nullptr : m_Root.m_Next; }
    Node* back() const { return empty() ? nullptr : m_Root.m_Prev; }
    const Node* end() const { return &m_Root; }
    size_t size_slow() const
    {
        size_t count = 0;
        for (const Node* node = m_Root.m_Next; node != &m_Root; node = node->m_Next)
            ++count;
        return count;
    }

    void push_back(Node& node) { node.InsertBefore(m_Root); }
    void push_front(Node& node) { node.InsertBefore(*m_Root.m_Next); }

    // Moves every node of `other` to the end of this list, keeping their order.
    void splice_back(IntrusiveList& other)
    {
        if (other.empty())
            return;
        Node* first = other.m_Root.m_Next;
        Node* last = other.m_Root.m_Prev;
        other.m_Root.m_Prev = other.m_Root.m_Next = &other.m_Root;
        first->m_Prev = m_Root.m_Prev;
        m_Root.m_Prev->m_Next = first;
        last->m_Next = &m_Root;
        m_Root.m_Prev = last;
    }

    // Unlinks every node.
    void clear()
    {
        while (!empty())
            m_Root.m_Next->RemoveFromList();
    }

private:
    Node m_Root;
};
