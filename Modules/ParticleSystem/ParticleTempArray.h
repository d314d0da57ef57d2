#pragma once
// A temporary array for one call of the particle code: on the stack while it needs fewer than 2,000 bytes,
// under "TempAlloc" beyond that. Plain data only; the size never changes after construction except by
// shrinking.

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstddef>
#include <type_traits>

template <class T> class ParticleTempArray
{
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "a temporary array holds plain data");

public:
    static constexpr size_t kStackBytes = 2000;
    static constexpr size_t kStackCount = (kStackBytes - 1) / sizeof(T);

    explicit ParticleTempArray(size_t count) : m_Size(count)
    {
        // (undesirable) the heap, for lists longer than the stack holds.
        m_Data = count <= kStackCount ? m_Stack
                                      : static_cast<T*>(ZORVA_MALLOC_ALIGNED(kMemTempAlloc, count * sizeof(T),
                                                                             alignof(T) < 16 ? 16 : alignof(T)));
    }
    ~ParticleTempArray()
    {
        if (m_Data != m_Stack)
            ZORVA_FREE(kMemTempAlloc, m_Data);
    }
    ParticleTempArray(const ParticleTempArray&) = delete;
    ParticleTempArray& operator=(const ParticleTempArray&) = delete;

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    void shrink(size_t count) { m_Size = count < m_Size ? count : m_Size; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    bool IsOnStack() const { return m_Data == m_Stack; }

private:
    T* m_Data;
    size_t m_Size;
    alignas(16) T m_Stack[kStackCount > 0 ? kStackCount : 1];
};
