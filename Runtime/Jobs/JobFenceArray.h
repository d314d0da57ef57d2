/*
 * Gives each item a default-constructed, empty fence through one pointer, so indexing and data()
 * work alike wherever the fences live.
 */
#pragma once
// Fences for one job per item: on the stack for the usual few, from temporary memory past that.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/JobTypes.h"

#include <cstddef>
#include <cstdint>
#include <new>

class JobFenceArray
{
public:
    explicit JobFenceArray(int32_t count)
    {
        // 124 fences still fit in the object; 125 is the first count that allocates.
        if (count > kOnStack)
        {
            m_Fences = static_cast<JobFence*>(ZORVA_MALLOC(kMemTempAlloc, sizeof(JobFence) * size_t(count)));
            for (int32_t i = 0; i < count; ++i)
                new (&m_Fences[i]) JobFence();
        }
    }
    ~JobFenceArray()
    {
        if (m_Fences != m_Stack)
            ZORVA_FREE(kMemTempAlloc, m_Fences);
    }
    // A memberwise copy would point into the source's m_Stack, or free the same temporary block
    // twice.
    JobFenceArray(const JobFenceArray&) = delete;
    JobFenceArray& operator=(const JobFenceArray&) = delete;

    JobFence& operator[](size_t index) { return m_Fences[index]; }
    JobFence* data() { return m_Fences; }

private:
    static constexpr int32_t kOnStack = 124;
    JobFence m_Stack[kOnStack];
    JobFence* m_Fences = m_Stack;
};
