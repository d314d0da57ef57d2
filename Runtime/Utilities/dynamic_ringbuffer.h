#pragma once
// A queue between exactly one producer thread and one consumer thread that never blocks the producer:
// a chain of ring blocks, each twice the size of the one before (none larger than the maximum), added while the
// total is below the maximum. The producer writes only the last block, the consumer reads only the first and
// frees it once it is drained and a later block exists. The two counters of a block are the only state both sides touch.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"

template <class T> class dynamic_ringbuffer
{
public:
    dynamic_ringbuffer(size_t initialCapacity, size_t maxCapacity, MemLabelId label)
        : m_MaxCapacity(maxCapacity), m_Label(label)
    {
        m_First = m_Last = NewBlock(initialCapacity > 0 ? initialCapacity : 1);
    }
    ~dynamic_ringbuffer() { Destroy(); }
    dynamic_ringbuffer(const dynamic_ringbuffer&) = delete;
    dynamic_ringbuffer& operator=(const dynamic_ringbuffer&) = delete;

    // Producer. False only when the maximum total capacity is reached and the last block is full.
    bool push_back(const T& value) { return emplace_back(value) != nullptr; }
    // Producer: the entry written (it stays in place until popped), or null as above.
    T* emplace_back(const T& value)
    {
        Block* block = m_Last;
        uint64_t write = block->write.load(std::memory_order_relaxed);
        if (write - block->read.load(std::memory_order_acquire) == block->capacity)
        {
            const size_t total = m_TotalCapacity.load(std::memory_order_relaxed);
            if (total >= m_MaxCapacity)
                return nullptr;
            size_t capacity = block->capacity * 2;
            if (capacity > m_MaxCapacity)
                capacity = m_MaxCapacity;
            Block* next = NewBlock(capacity);
            block->next.store(next, std::memory_order_release);
            m_Last = block = next;
            write = 0;
        }
        T* entry = new (&block->entries[write % block->capacity]) T(value);
        block->write.store(write + 1, std::memory_order_release);
        return entry;
    }

    // Consumer: the oldest entry, or null when the queue is empty.
    T* front()
    {
        for (;;)
        {
            Block* block = m_First;
            if (block == nullptr)
                return nullptr;
            // The next link first: once it is set the producer has finished with this block.
            Block* next = block->next.load(std::memory_order_acquire);
            const uint64_t read = block->read.load(std::memory_order_relaxed);
            if (read != block->write.load(std::memory_order_acquire))
                return &block->entries[read % block->capacity];
            if (next == nullptr)
                return nullptr;
            m_First = next;
            FreeBlock(block);
        }
    }
    void pop_front()
    {
        Block* block = m_First;
        const uint64_t read = block->read.load(std::memory_order_relaxed);
        block->entries[read % block->capacity].~T();
        block->read.store(read + 1, std::memory_order_release);
    }
    bool empty() { return front() == nullptr; }
    size_t total_capacity() const { return m_TotalCapacity.load(std::memory_order_relaxed); }

private:
    struct Block
    {
        alignas(64) std::atomic<uint64_t> read{0};
        alignas(64) std::atomic<uint64_t> write{0};
        alignas(64) T* entries = nullptr;
        size_t capacity = 0;
        std::atomic<Block*> next{nullptr};
    };

    Block* NewBlock(size_t capacity)
    {
        Block* block = ZORVA_NEW(Block, m_Label)();
        block->capacity = capacity;
        block->entries = static_cast<T*>(AllocateWithLabel(sizeof(T) * capacity, alignof(T), m_Label, 0, __FILE__, __LINE__));
        m_TotalCapacity.fetch_add(capacity, std::memory_order_relaxed);
        return block;
    }
    void FreeBlock(Block* block)
    {
        for (uint64_t i = block->read.load(std::memory_order_relaxed); i != block->write.load(std::memory_order_relaxed); ++i)
            block->entries[i % block->capacity].~T();
        m_TotalCapacity.fetch_sub(block->capacity, std::memory_order_relaxed);
        FreeWithLabel(block->entries, m_Label);
        ZORVA_DELETE(block, m_Label);
    }
    // Whatever entries remain are dropped.
    void Destroy()
    {
        for (Block* block = m_First; block != nullptr;)
        {
            Block* next = block->next.load(std::memory_order_relaxed);
            FreeBlock(block);
            block = next;
        }
        m_First = m_Last = nullptr;
    }

    size_t m_MaxCapacity;
    MemLabelId m_Label;
    Block* m_First = nullptr; // consumer side
    Block* m_Last = nullptr;  // producer side
    std::atomic<size_t> m_TotalCapacity{0};
};
