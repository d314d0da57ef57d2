#pragma once
// An array that grows in blocks of 1024 elements: element i lives in block i / 1024 at i % 1024, and
// elements never move once added, so their addresses may be kept.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

template <class T, size_t BlockSize = 1024> class dynamic_block_array
{
public:
    explicit dynamic_block_array(MemLabelId label = kMemDynamicArray) : m_Label(label), m_Blocks(label) {}
    ~dynamic_block_array() { clear(); }
    dynamic_block_array(const dynamic_block_array&) = delete;
    dynamic_block_array& operator=(const dynamic_block_array&) = delete;

    // The new element's address.
    T* push_back(const T& value)
    {
        size_t block = m_Size / BlockSize;
        if (block == m_Blocks.size())
        {
            dynamic_array<T>* fresh = ZORVA_NEW(dynamic_array<T>, m_Label)(m_Label);
            fresh->reserve(BlockSize);
            m_Blocks.push_back(fresh);
        }
        m_Blocks[block]->push_back(value);
        ++m_Size;
        return &m_Blocks[block]->back();
    }
    T& operator[](size_t i) { return (*m_Blocks[i / BlockSize])[i % BlockSize]; }
    const T& operator[](size_t i) const { return (*m_Blocks[i / BlockSize])[i % BlockSize]; }
    size_t size() const { return m_Size; }
    size_t block_count() const { return m_Blocks.size(); }
    void clear()
    {
        for (dynamic_array<T>* block : m_Blocks)
            ZORVA_DELETE(block, m_Label);
        m_Blocks.clear_dealloc();
        m_Size = 0;
    }

private:
    size_t m_Size = 0;
    MemLabelId m_Label;
    dynamic_array<dynamic_array<T>*> m_Blocks;
};
