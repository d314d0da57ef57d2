#pragma once
// The audio mixer's run-time data on the engine heap under the mixer's memory label: the kestrane heap
// allocator, so that the mixer's constants are built as the animation blocks are, reported at the audio
// module's own location.

#include "Modules/Animation/kestrane/memory/HeapAllocator.h"

namespace audio
{
namespace memory
{
class HeapAllocator : public kestrane::memory::HeapAllocator
{
public:
    explicit HeapAllocator(MemLabelId label)
        : kestrane::memory::HeapAllocator(label, "Modules/Audio/Public/AudioAllocator", __LINE__)
    {
    }
};
} // namespace memory
} // namespace audio
