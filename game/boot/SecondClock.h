#pragma once
// Raises Ticked with the game's "now" once per second of frame time, for countdown displays. The remainder
// past the second is dropped, so a long frame ticks once.

#include "Platform/Kits/Injection/DiContainer.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"

namespace Game
{
class SecondClock final : public Tarvik::Object, public Zorva::Kits::ITickable
{
    TARVIK_CLASS(SecondClock, Tarvik::Object)

public:
    SecondClock() = default;
    // Once per frame, from the container's per-frame update.
    void Tick() override;
    void add_Ticked(Tarvik::Action<Tarvik::DateTime>* handler) { Tarvik::AddHandler(Ticked, handler); }
    void remove_Ticked(Tarvik::Action<Tarvik::DateTime>* handler) { Tarvik::RemoveHandler(Ticked, handler); }

    Tarvik::Action<Tarvik::DateTime>* Ticked = nullptr;
    float elapsed = 0.0f;
};
} // namespace Game
