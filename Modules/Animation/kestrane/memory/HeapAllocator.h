#pragma once
// Kestrane records on the engine heap under one memory label. The memory manager reports exhaustion itself,
// so Allocate does not come back null for want of memory. Every block is reported at the location of the
// module that owns the memory, whichever record asked for it.

#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"

namespace kestrane
{
namespace memory
{
class HeapAllocator : public RuntimeBaseAllocator
{
public:
    explicit HeapAllocator(MemLabelId label) : HeapAllocator(label, "Modules/Animation/kestrane/memory", 30) {}
    ~HeapAllocator() = default;

    void* Allocate(uint64_t size, uint64_t alignment) override;
    void Deallocate(void* pointer) override;
    MemLabelId GetLabel() const { return m_Label; }

protected:
    // For the heap allocators of other modules, which report their own location.
    HeapAllocator(MemLabelId label, const char* source, int line) : m_Label(label), m_Source(source), m_Line(line) {}

private:
    MemLabelId m_Label;
    const char* m_Source;
    int m_Line;
};
} // namespace memory
} // namespace kestrane
