#pragma once
// The versioned handles of the director's objects as scripts hold them: a native node and the version the
// handle was made with (the engine's HPlayable layout). A handle is valid while its node's version equals
// the handle's with bit 0 cleared; the null handle is (0, 0). PlayableHandle and PlayableOutputHandle
// compare and hash by node and version, and a boxed handle equals only a boxed handle of its own type.
// PlayableGraph is the graph's handle as playable assets receive it.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine::Playables
{
struct PlayableHandle
{
    TARVIK_STRUCT(PlayableHandle)
    void* m_Node;
    int32_t m_NodeVersion;

    static PlayableHandle get_Null();
    bool IsValid() const;
    // The System.Type of the playable's script class. System.ArgumentNullException ("The Playable is null.")
    // for the null handle, System.ArgumentException for a handle that is no longer valid.
    Tarvik::SystemType* GetPlayableType() const;

    static bool op_Equality(PlayableHandle lhs, PlayableHandle rhs);
    static bool HandlesEqual(PlayableHandle lhs, PlayableHandle rhs)
    {
        return lhs.m_Node == rhs.m_Node && lhs.m_NodeVersion == rhs.m_NodeVersion;
    }
    bool Equals(PlayableHandle other) const { return op_Equality(*this, other); }
    bool Equals(Tarvik::Object* p) const;
    int32_t GetHashCode() const;

    static PlayableHandle m_Null;
};

struct PlayableOutputHandle
{
    TARVIK_STRUCT(PlayableOutputHandle)
    void* m_Node;
    int32_t m_NodeVersion;

    static PlayableOutputHandle get_Null();
    static bool op_Equality(PlayableOutputHandle lhs, PlayableOutputHandle rhs) { return HandlesEqual(lhs, rhs); }
    static bool HandlesEqual(PlayableOutputHandle lhs, PlayableOutputHandle rhs)
    {
        return lhs.m_Node == rhs.m_Node && lhs.m_NodeVersion == rhs.m_NodeVersion;
    }
    bool Equals(PlayableOutputHandle other) const { return HandlesEqual(*this, other); }
    bool Equals(Tarvik::Object* p) const;
    int32_t GetHashCode() const;

    static PlayableOutputHandle m_Null;
};

struct PlayableGraph
{
    TARVIK_STRUCT(PlayableGraph)
    void* m_Handle;
    uint32_t m_Version;
};
} // namespace ZorvaEngine::Playables
