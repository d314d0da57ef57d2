#pragma once
// The intrusive doubly linked list by which graphs keep their playables and outputs and the manager its
// graphs: membership costs two pointers in the element and no allocation.

struct DirectorListLink
{
    DirectorListLink* prev = nullptr;
    DirectorListLink* next = nullptr;

    bool IsLinked() const { return prev != nullptr; }
    void Unlink()
    {
        if (prev == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        prev = next = nullptr;
    }
};

// T derives from DirectorListLink once.
template <class T> class DirectorList
{
public:
    DirectorList() { m_Root.prev = m_Root.next = &m_Root; }
    DirectorList(const DirectorList&) = delete;
    DirectorList& operator=(const DirectorList&) = delete;

    bool empty() const { return m_Root.next == &m_Root; }
    void push_back(T& element)
    {
        DirectorListLink& link = element;
        link.Unlink();
        link.prev = m_Root.prev;
        link.next = &m_Root;
        m_Root.prev->next = &link;
        m_Root.prev = &link;
    }

    class iterator
    {
    public:
        explicit iterator(DirectorListLink* at) : m_At(at) {}
        T& operator*() const { return *static_cast<T*>(m_At); }
        T* operator->() const { return static_cast<T*>(m_At); }
        iterator& operator++()
        {
            m_At = m_At->next;
            return *this;
        }
        bool operator!=(const iterator& other) const { return m_At != other.m_At; }
        bool operator==(const iterator& other) const { return m_At == other.m_At; }

    private:
        DirectorListLink* m_At;
    };
    iterator begin() const { return iterator(m_Root.next); }
    iterator end() const { return iterator(const_cast<DirectorListLink*>(&m_Root)); }
    T& front() const { return *static_cast<T*>(m_Root.next); }

private:
    DirectorListLink m_Root;
};
