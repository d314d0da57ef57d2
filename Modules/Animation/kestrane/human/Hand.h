#pragma once
// A hand of a humanoid rig: the node, in the human skeleton, of each of its 15 finger bones (-1 when the rig
// lacks one).

#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"

#include <cstddef>
#include <cstdint>

namespace kestrane
{
constexpr uint32_t kHandBoneCount = 15;

struct Hand
{
    int32_t m_HandBoneIndex[kHandBoneCount];

    Hand()
    {
        for (int32_t& index : m_HandBoneIndex)
            index = -1;
    }

    static const char* GetTypeString() { return "Hand"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

Hand* CreateHand(RuntimeBaseAllocator& allocator);
void DestroyHand(Hand* hand, RuntimeBaseAllocator& allocator);
} // namespace kestrane
