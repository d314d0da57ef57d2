#pragma once
// A byte buffer that grows by a fixed step, or by doubling, for writers that append values one
// after another at their natural alignment. The data is 64-byte aligned.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class GrowableBuffer
{
public:
    enum GrowMode
    {
        kGrowByStep = 0,
        kGrowDouble = 1,
    };

    GrowableBuffer(MemLabelId label, size_t initialCapacity, size_t growStep, GrowMode growMode);
    GrowableBuffer(const GrowableBuffer& other);
    GrowableBuffer& operator=(const GrowableBuffer&) = delete;
    ~GrowableBuffer();

    // capacity += max(step, end - position), doubled in kGrowDouble mode.
    void Grow(size_t position, size_t end);

    // Appends a value at the next multiple of its alignment.
    template <class T> T* Write(const T& value)
    {
        const size_t position = (m_Size + alignof(T) - 1) & ~(alignof(T) - 1);
        // Alignment padding can put the position past the capacity: one step may not be enough.
        while (position + sizeof(T) > m_Capacity)
            Grow(position, position + sizeof(T));
        std::memcpy(m_Data + position, &value, sizeof(T));
        m_Size = position + sizeof(T);
        return reinterpret_cast<T*>(m_Data + position);
    }
    void WriteBytes(const void* bytes, size_t count);

    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }
    size_t GetCapacity() const { return m_Capacity; }
    void Clear() { m_Size = 0; }

private:
    MemLabelId m_Label;
    uint8_t* m_Data;
    uint64_t m_Capacity;
    uint64_t m_Size;
    uint64_t m_GrowStep;
    uint32_t m_GrowMode;
};
