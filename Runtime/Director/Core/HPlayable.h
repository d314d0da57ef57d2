#pragma once
// Versioned handles of director objects: a handle stays valid while its node's version equals the
// handle's version with bit 0 cleared. A node's version grows by 2 each time its target is invalidated.
// The null handle is {null, 0}.

#include <cstdint>

class Playable;
class PlayableOutput;
class PlayableGraph;

struct HandleNode
{
    HandleNode* link;
    uint32_t version;
    void* target;

    void Invalidate()
    {
        version += 2;
        target = nullptr;
    }
};

template <class T> struct HDirectorHandle
{
    HandleNode* node;
    uint32_t version;

    T* Resolve() const
    {
        return node != nullptr && node->version == (version & ~1u) ? static_cast<T*>(node->target) : nullptr;
    }
    bool IsValid() const { return Resolve() != nullptr; }
    bool IsNull() const { return node == nullptr && version == 0; }
    bool operator==(const HDirectorHandle& other) const { return node == other.node && version == other.version; }
    bool operator!=(const HDirectorHandle& other) const { return !(*this == other); }
};

struct HPlayable : HDirectorHandle<Playable>
{
};
struct HPlayableOutput : HDirectorHandle<PlayableOutput>
{
};
struct HPlayableGraph : HDirectorHandle<PlayableGraph>
{
};
