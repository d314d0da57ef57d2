#pragma once
// Storage of the engine string: up to 15 characters inside the object, longer texts in a block under the
// string's label, or borrowed text that the string does not own (capacity word 0; the text must outlive the
// string and be followed by a NUL). Inline and owned texts are always NUL-terminated.

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstddef>
#include <cstring>

namespace core
{
template <class T> class StringStorageDefault
{
public:
    static constexpr size_t kInlineCapacity = 16 / sizeof(T) - 1;

    explicit StringStorageDefault(MemLabelId label) : m_Data(nullptr), m_Size(0), m_Label(label)
    {
        m_Inline.m_Buffer[0] = 0;
    }
    ~StringStorageDefault()
    {
        if (owns_data())
            FreeWithLabel(m_Data, m_Label);
    }

    const T* data() const { return m_Data ? m_Data : m_Inline.m_Buffer; }
    size_t size() const { return m_Size; }
    size_t capacity() const
    {
        if (!m_Data)
            return kInlineCapacity;
        return m_Inline.m_Capacity ? m_Inline.m_Capacity : m_Size;
    }
    MemLabelId get_memory_label() const { return m_Label; }
    bool is_inline() const { return m_Data == nullptr; }
    bool owns_data() const { return m_Data && m_Inline.m_Capacity != 0; }
    bool is_borrowed() const { return m_Data && m_Inline.m_Capacity == 0; }

    // Capacity c (never below the size): inline below 16 characters, else a block of c + 1 under the label.
    void reallocate(size_t c);
    // Frees an owned block; the string becomes empty and inline.
    void deallocate();
    // Borrows text that stays owned by someone else; it must be followed by a NUL at its length.
    void assign_external(const T* text, size_t length)
    {
        deallocate();
        m_Data = const_cast<T*>(text);
        m_Inline.m_Capacity = 0;
        m_Size = length;
    }

protected:
    T* mutable_data() { return m_Data ? m_Data : m_Inline.m_Buffer; }
    // Fresh storage for a length n, the old storage already released: inline below 16, else exact.
    void take_storage(size_t n);
    void free_owned()
    {
        if (owns_data())
            FreeWithLabel(m_Data, m_Label);
        m_Data = nullptr;
    }
    void share(const StringStorageDefault& borrowedSource)
    {
        free_owned();
        m_Data = borrowedSource.m_Data;
        m_Inline.m_Capacity = 0;
        m_Size = borrowedSource.m_Size;
    }
    void move_from(StringStorageDefault& other)
    {
        m_Data = other.m_Data;
        memcpy(&m_Inline, &other.m_Inline, sizeof(m_Inline));
        m_Size = other.m_Size;
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Inline.m_Buffer[0] = 0;
    }

    T* m_Data;
    union Inline
    {
        size_t m_Capacity;
        T m_Buffer[16 / sizeof(T)];
    } m_Inline;
    size_t m_Size;
    MemLabelId m_Label;
};

template <class T> void StringStorageDefault<T>::take_storage(size_t n)
{
    m_Data = nullptr;
    if (n > kInlineCapacity)
    {
        m_Data = (T*)AllocateWithLabel((n + 1) * sizeof(T), 16, m_Label, 0, __FILE__, __LINE__);
        m_Inline.m_Capacity = n;
    }
}

template <class T> void StringStorageDefault<T>::reallocate(size_t c)
{
    if (c < m_Size)
        c = m_Size;
    if (!m_Data)
    {
        if (c <= kInlineCapacity)
            return;
        T* block = (T*)AllocateWithLabel((c + 1) * sizeof(T), 16, m_Label, 0, __FILE__, __LINE__);
        memcpy(block, m_Inline.m_Buffer, (m_Size + 1) * sizeof(T));
        m_Data = block;
        m_Inline.m_Capacity = c;
        return;
    }
    if (owns_data())
    {
        if (c > kInlineCapacity)
        {
            m_Data = (T*)ReallocateWithLabel(m_Data, (c + 1) * sizeof(T), 16, m_Label, 0, __FILE__, __LINE__);
            m_Inline.m_Capacity = c;
        }
        else
        {
            T* block = m_Data;
            memcpy(m_Inline.m_Buffer, block, (m_Size + 1) * sizeof(T));
            m_Data = nullptr;
            FreeWithLabel(block, m_Label);
        }
        return;
    }
    // Borrowed: take a copy of the text and its NUL.
    const T* text = m_Data;
    if (c <= kInlineCapacity)
    {
        m_Data = nullptr;
        memcpy(m_Inline.m_Buffer, text, (m_Size + 1) * sizeof(T));
    }
    else
    {
        T* block = (T*)AllocateWithLabel((c + 1) * sizeof(T), 16, m_Label, 0, __FILE__, __LINE__);
        memcpy(block, text, (m_Size + 1) * sizeof(T));
        m_Data = block;
        m_Inline.m_Capacity = c;
    }
}

template <class T> void StringStorageDefault<T>::deallocate()
{
    free_owned();
    m_Size = 0;
    m_Inline.m_Buffer[0] = 0;
}
} // namespace core
