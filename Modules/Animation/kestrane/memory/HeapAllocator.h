#pragma once
// Kestrane records on the engine heap under one memory label. The memory manager reports exhaustion itself,
// so Allocate does not come back null for want of memory.

#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"

namespace kestrane
{
namespace memory
{
class HeapAllocator : public RuntimeBaseAllocator
{
public:
    explicit HeapAllocator(MemLabelId label) : m_Label(label) {}
    ~HeapAllocator() = default;

    void* Allocate(uint64_t size, uint64_t alignment) override;
    void Deallocate(void* pointer) override;
    MemLabelId GetLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
};
} // namespace memory
} // namespace kestrane
