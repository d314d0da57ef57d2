/*
 * Moves the effect in a straight line to its target, one step per frame, and releases it a short
 * delay after arrival. CreateFlightRoutine wraps the coroutine TrailFlight for its caller to run.
 * SetTrails keeps trailsOn in step with the renderers, and the flight reads that flag so that it
 * switches the trails off once.
 */
#include "game/views/effects/TrailFlightEffectView.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/LineRenderer.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"

namespace Game
{
Tarvik::IEnumerator* TrailFlightEffectView::CreateFlightRoutine(float x, float y, float z, float duration)
{
    return static_cast<Tarvik::IEnumerator*>(TrailFlight(ZorvaEngine::Vector3(x, y, z), duration));
}

void TrailFlightEffectView::SetTrails(bool on)
{
    trailsOn = on;
    if (trails == nullptr)
        return;
    for (int32_t i = 0; i < trails->Length(); ++i)
        Tarvik::Ref<ZorvaEngine::TrailRenderer>((*trails)[i])->set_emitting(trailsOn);
}

Tarvik::Enumerator TrailFlightEffectView::TrailFlight(ZorvaEngine::Vector3 target, float duration)
{
    SetTrails(true);
    const ZorvaEngine::Vector3 start = get_Position();
    float remaining = duration;
    // A duration of zero or less skips the loop, so the division by it is not reached.
    while (remaining > 0.0f)
    {
        remaining -= ZorvaEngine::Time::get_deltaTime();
        // The last frame usually overshoots: with a duration of 1 and -0.02 remaining the quotient
        // is 1.02, which is clamped so that the effect lands exactly on the target.
        const float t = ZorvaEngine::Mathf::Clamp01((duration - remaining) / duration);
        SetPosition(ZorvaEngine::Vector3::Lerp(start, target, t));
        if (trailsOn &&
            Tarvik::Ref<ZorvaEngine::Transform>(get_transform())->get_position().y > start.y + kTrailsOffRise)
            SetTrails(false);
        co_yield Tarvik::New<ZorvaEngine::WaitForEndOfFrame>();
    }
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(kReleaseDelay);
    Release();
}
} // namespace Game

TARVIK_REGISTER(Game::TrailFlightEffectView, Game::kGameImage, "Game", "TrailFlightEffectView")
{
    r.Field("trails", &Game::TrailFlightEffectView::trails);
    r.Field("trailsOn", &Game::TrailFlightEffectView::trailsOn);
}
