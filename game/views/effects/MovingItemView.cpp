/*
 * Forwards movement requests to a PathMover owned by each view, and returns timed effects to the
 * pool from a coroutine. Waypoints are queued first and then set going with PlayQueuedPath, while
 * MoveTo replaces whatever was queued.
 */
#include "game/views/effects/MovingItemView.h"

#include "game/board/ui/PathMover.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Tweening/Tween.h"

#include "ScriptAPI/Core/Coroutine.h"

#include "Tarvik/Registration.h"

namespace Game
{
// The mover is created with the view and bound to it, which is why the methods below use it
// without a null check.
MovingItemView::MovingItemView() : mover(Tarvik::New<PathMover>(this)) {}

Zorva::Kits::Tween* MovingItemView::MoveTo(Tarvik::Action<>* onArrived, ZorvaEngine::Vector2 target, float duration)
{
    mover->Clear();
    return mover->MoveTo(onArrived, target.x, target.y, 0.0f, duration);
}

void MovingItemView::QueueWaypoint(ZorvaEngine::Vector2 point, float seconds)
{
    // This only adds to the path; nothing is started here. Durations go in as seconds, though
    // QueuedDurationMs reports the total in milliseconds.
    mover->AddWaypoint(point.x, point.y, 0.0f, seconds);
}

void MovingItemView::PlayQueuedPath()
{
    mover->Next();
}

int32_t MovingItemView::QueuedDurationMs()
{
    return mover->TotalDurationMs();
}

void MovingItemView::ClearWaypoints()
{
    mover->Clear();
}

void TimedEffectView::StartLifetime()
{
    // Each call starts another routine, so a second call during one use would hand the view back
    // twice.
    StartCoroutine(static_cast<Tarvik::IEnumerator*>(ReleaseRoutine()));
}

Tarvik::Enumerator TimedEffectView::ReleaseRoutine()
{
    // The lifetime is read when the wait is created, so a change made after that does not affect
    // the running wait.
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(lifetime);
    ViewRegistry::Register(this);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(MovingItemView, kGameImage, "Game", "MovingItemView")
{
    r.Field("freezeWhenIdle", &MovingItemView::freezeWhenIdle);
    r.Field("mover", &MovingItemView::mover);
    r.Method("MoveTo", &MovingItemView::MoveTo);
    r.Method("QueueWaypoint", &MovingItemView::QueueWaypoint);
    r.Method("PlayQueuedPath", &MovingItemView::PlayQueuedPath);
    r.Method("QueuedDurationMs", &MovingItemView::QueuedDurationMs);
    r.Method("ClearWaypoints", &MovingItemView::ClearWaypoints);
}
TARVIK_REGISTER(TimedEffectView, kGameImage, "Game", "TimedEffectView")
{
    r.Field("lifetime", &TimedEffectView::lifetime);
    r.Method("StartLifetime", &TimedEffectView::StartLifetime);
}
