#pragma once
// ZorvaEngine.CullingGroup: the script side of a native culling group. It keeps the group's address in its
// first field until Dispose; the engine reports state changes through the static SendEvents, which hands
// each change to `onStateChanged`. A group the collector finalises undisposed is reported and released.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
// One sphere's change, as the engine writes it: bit 7 of a state is visibility, bits 0..6 the distance band.
struct CullingGroupEvent
{
    TARVIK_STRUCT(CullingGroupEvent)
    int32_t m_Index;
    uint8_t m_PrevState;
    uint8_t m_ThisState;
};

class CullingGroup final : public Tarvik::Object
{
    TARVIK_CLASS(CullingGroup, Tarvik::Object)

public:
    using StateChangedBase = Tarvik::Delegate<void(CullingGroupEvent)>;
    class StateChanged final : public StateChangedBase
    {
        TARVIK_CLASS(StateChanged, StateChangedBase)
    };

    CullingGroup() = default;
    void Finalize() override;

    // Releases the native group; a second call raises System.ArgumentNullException ("_zorva_self").
    void Dispose();
    StateChanged* get_onStateChanged() const { return m_OnStateChanged; }
    void set_onStateChanged(StateChanged* handler) { m_OnStateChanged = handler; }

    // Called by the engine with `count` event records. A handler may clear `onStateChanged` to stop the rest.
    static void SendEvents(CullingGroup* group, void* events, int32_t count);

    // The native group; null once released.
    void* m_Ptr = nullptr;
    StateChanged* m_OnStateChanged = nullptr;
};
} // namespace ZorvaEngine
