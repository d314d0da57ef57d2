#pragma once
// Versioned handles of director objects: a handle stays valid while its node's version equals the
// handle's version with bit 0 cleared. A node's version grows by 2 each time its target is invalidated.
// The null handle is {null, 0}.

#include <cstdint>

class Playable;

struct HandleNode
{
    HandleNode* link;
    uint32_t version;
    void* target;
};

struct HPlayable
{
    HandleNode* node;
    uint32_t version;

    Playable* Resolve() const
    {
        return node != nullptr && node->version == (version & ~1u) ? static_cast<Playable*>(node->target) : nullptr;
    }
    bool IsNull() const { return node == nullptr && version == 0; }
};
