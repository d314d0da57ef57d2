#pragma once
// Four most recently used layouts and their declarations, in front of the device's declaration cache:
// repeated layouts cost at most four 56-byte compares and no hashing. No lock: each of the device's
// caches is used by one thread at a time.

#include <cstdint>
#include <cstring>

#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"

struct VertexDeclaration;

class RecentVertexDeclarations
{
public:
    static constexpr int kSize = 4;
    static constexpr uint8_t kEmpty = 0xFF;

    RecentVertexDeclarations() { Reset(); }

    void Reset()
    {
        for (int i = 0; i < kSize; ++i)
        {
            declarations[i] = nullptr;
            order[i] = kEmpty;
        }
        std::memset(keys, 0, sizeof(keys));
    }

    // The declaration of layout; a miss asks device.CreateVertexDeclaration and replaces the least recently
    // used slot.
    template <class Device> VertexDeclaration* Get(Device& device, const VertexChannelsInfo& layout)
    {
        int position = 0;
        for (; position < kSize; ++position)
        {
            const uint8_t slot = order[position];
            if (slot == kEmpty)
                break;
            if (std::memcmp(&keys[slot], &layout, sizeof(VertexChannelsInfo)) == 0)
            {
                MoveToFront(position);
                return declarations[slot];
            }
        }
        const uint8_t slot = position < kSize ? static_cast<uint8_t>(position) : order[kSize - 1];
        keys[slot] = layout;
        declarations[slot] = device.CreateVertexDeclaration(layout);
        order[kSize - 1] = slot;
        MoveToFront(kSize - 1);
        return declarations[slot];
    }

    VertexDeclaration* declarations[kSize];
    VertexChannelsInfo keys[kSize];
    uint8_t order[kSize];

private:
    void MoveToFront(int position)
    {
        const uint8_t slot = order[position];
        for (int i = position; i > 0; --i)
            order[i] = order[i - 1];
        order[0] = slot;
    }
};
