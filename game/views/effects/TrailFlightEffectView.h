#pragma once
// The flying effect that carries trails: a straight, linear flight like its base's, with the trails on from
// the start of every flight and off for good once the effect has risen well above where it started (there
// the trails would only streak across the screen), then back to the pool a moment after arriving.

#include "game/views/effects/EffectViews.h"

namespace ZorvaEngine
{
class TrailRenderer;
}

namespace Game
{
class TrailFlightEffectView : public FlyingEffectView
{
    TARVIK_CLASS(TrailFlightEffectView, FlyingEffectView)

public:
    // Risen this far above the start, the trails stop emitting.
    static constexpr float kTrailsOffRise = 10.5f;

    Tarvik::IEnumerator* CreateFlightRoutine(float x, float y, float z, float duration) override;

    Tarvik::Array<ZorvaEngine::TrailRenderer*>* trails = nullptr;
    bool trailsOn = false;

private:
    void SetTrails(bool on);
    Tarvik::Enumerator TrailFlight(ZorvaEngine::Vector3 target, float duration);
};
} // namespace Game
