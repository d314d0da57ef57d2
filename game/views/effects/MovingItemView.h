#pragma once
// The smallest board item the board moves: a pooled view with a waypoint mover and nothing else (no health
// bar, effects or animation), and the short-lived board effect that gives itself back to the pool once its
// lifetime has passed on scaled time. Main thread only.

#include "game/views/pieces/PooledView.h"

#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"

#include <cstdint>

namespace Zorva::Kits
{
class Tween;
}

namespace Game
{
class PathMover;

class MovingItemView : public PooledView
{
    TARVIK_CLASS(MovingItemView, PooledView)

public:
    MovingItemView();

    bool get_FreezeWhenIdle() { return freezeWhenIdle; }
    void set_FreezeWhenIdle(bool value) { freezeWhenIdle = value; }

    // Drops a pending waypoint path first, so that the move is not followed by a stale one.
    Zorva::Kits::Tween* MoveTo(Tarvik::Action<>* onArrived, ZorvaEngine::Vector2 target, float duration);
    void QueueWaypoint(ZorvaEngine::Vector2 point, float seconds);
    void PlayQueuedPath();
    int32_t QueuedDurationMs();
    void ClearWaypoints();
    void OnShown() override {}
    void OnHidden() override {}

    bool freezeWhenIdle = false;
    PathMover* mover = nullptr;
};

class TimedEffectView : public MovingItemView
{
    TARVIK_CLASS(TimedEffectView, MovingItemView)

public:
    static constexpr float kDefaultLifetime = 2.0f;

    // Once per use: back to the pool after the lifetime. Deactivated earlier, the view stays out.
    void StartLifetime();

    float lifetime = kDefaultLifetime;

private:
    Tarvik::Enumerator ReleaseRoutine();
};
} // namespace Game
