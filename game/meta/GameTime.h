#pragma once
// The game's "now": the network-synchronised time when the device is reachable or a synchronisation has
// succeeded, otherwise the device's universal time. Every clock the game's time rules read goes through
// TimeSource, so tests can set the wall clock, the real time since start-up, the frame time and the
// reachability.

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Object.h"

namespace Game
{
class TimeSource
{
public:
    virtual ~TimeSource() = default;
    virtual Tarvik::DateTime UtcNow();
    virtual Tarvik::DateTime LocalNow();
    virtual float RealtimeSinceStartup();
    virtual float DeltaTime();
    virtual bool IsInternetReachable();

    // Null restores the engine's clocks.
    static void Set(TimeSource* source);
    static TimeSource& Get();
};

class GameTime final : public Tarvik::Object
{
    TARVIK_CLASS(GameTime, Tarvik::Object)

public:
    static Tarvik::DateTime Now();
};
} // namespace Game
