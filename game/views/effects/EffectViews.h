#pragma once
// Small pooled board effects: one that flies in a straight line to a target and gives itself back to the
// pool, one that spawns a pooled effect where it is shown, a sprite that shows the sprite of its kind, and
// particles that play once and go back to the pool a second later.
// Callers take them from the view registry, place them and, for the flight, call Fly at once.

#include "game/views/pieces/PooledView.h"

#include "Tarvik/Array.h"
#include "Tarvik/Enumerator.h"

namespace ZorvaEngine
{
class Coroutine;
class ParticleSystem;
class Sprite;
class SpriteRenderer;
} // namespace ZorvaEngine

namespace Game
{
class FlyingEffectView : public PooledView
{
    TARVIK_CLASS(FlyingEffectView, PooledView)

public:
    static constexpr float kReleaseDelay = 0.2f;

    // Starts the flight on the view itself; the handle of the running routine.
    ZorvaEngine::Coroutine* Fly(float x, float y, float z, float duration);
    // The flight; effects with a path of their own replace it.
    virtual Tarvik::IEnumerator* CreateFlightRoutine(float x, float y, float z, float duration);
    // Back to the pool.
    virtual void Release();
    virtual void EmptyOperationA() {}
    virtual void EmptyOperationB() {}
    void OnShown() override {}
    void OnHidden() override {}

private:
    // Lerps from where the view stands to the target by scaled frame time, a step per frame; lands exactly
    // on the target, waits a moment and releases the view. A duration of 0 or less does not move it.
    Tarvik::Enumerator FlightRoutine(ZorvaEngine::Vector3 target, float duration);
};

class EffectSpawnerView : public PooledView
{
    TARVIK_CLASS(EffectSpawnerView, PooledView)

public:
    static constexpr const char* kEffectFolder = "Effects";
    static constexpr const char* kEffectName = "SpawnerBurst";

    // The shown hook: the pooled effect, active, at this view's position.
    void OnShown() override { SpawnEffect(); }
    void OnHidden() override {}
    void SpawnEffect();
};

class SpriteSwitcherView : public PooledView
{
    TARVIK_CLASS(SpriteSwitcherView, PooledView)

public:
    // The argument is a boxed int kind: shows sprites[kind]; the renderer is looked up once, on the view's
    // own object. A kind outside the sprites is an index error.
    void Setup(Tarvik::Object* kind) override;
    // The same with a plain index, for the screens that switch the sprite themselves.
    void Show(int32_t index);
    void OnShown() override {}
    void OnHidden() override {}

    Tarvik::Array<ZorvaEngine::Sprite*>* sprites = nullptr;
    ZorvaEngine::SpriteRenderer* spriteRenderer = nullptr;
};

class ParticleEffectView : public PooledView
{
    TARVIK_CLASS(ParticleEffectView, PooledView)

public:
    static constexpr float kLifetime = 1.0f;

    // The shown hook: plays the particles, children included, and hands the view back after a second,
    // whatever the particles' own duration.
    void OnShown() override { PlayAndRelease(); }
    void OnHidden() override {}
    void PlayAndRelease();
    virtual void EmptyOperation() {}

    ZorvaEngine::ParticleSystem* particles = nullptr;

private:
    Tarvik::Enumerator PlayRoutine();
};
} // namespace Game
