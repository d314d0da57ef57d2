#pragma once
// The audio mixer's run-time data on the engine heap under the mixer's memory label: the kestrane allocator
// interface, so that the mixer's constants are built as the animation blocks are, reported at the audio
// module's own location.

#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"

namespace audio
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
} // namespace audio
