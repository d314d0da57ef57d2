/*
 * Runs short-lived pooled effects, the timed ones as coroutines started on the view itself. The
 * flight and the particle routine both end in ViewRegistry::Register, which gives the view back,
 * so neither should be touched by its caller after that. The spawner and the sprite switcher have
 * no routine and finish their work within the call.
 */
#include "game/views/effects/EffectViews.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
ZorvaEngine::Coroutine* FlyingEffectView::Fly(float x, float y, float z, float duration)
{
    // The routine comes from the virtual CreateFlightRoutine, so a subclass that builds its own
    // path is still started through Fly.
    return StartCoroutine(CreateFlightRoutine(x, y, z, duration));
}

Tarvik::IEnumerator* FlyingEffectView::CreateFlightRoutine(float x, float y, float z, float duration)
{
    return static_cast<Tarvik::IEnumerator*>(FlightRoutine(ZorvaEngine::Vector3(x, y, z), duration));
}

Tarvik::Enumerator FlyingEffectView::FlightRoutine(ZorvaEngine::Vector3 target, float duration)
{
    // Read once: the view must stand at its starting point before the flight begins, and moving it
    // later is undone by the next step.
    const ZorvaEngine::Vector3 start = PooledView::get_Position();
    float remaining = duration;
    while (remaining > 0.0f)
    {
        remaining -= ZorvaEngine::Time::get_deltaTime();
        // The last frame usually overshoots: with duration 0.5 and remaining at -0.01 the quotient
        // is 1.02, and the clamp makes it 1, the target itself. The loop is entered only with a
        // positive duration, so the division never meets zero.
        const float t = ZorvaEngine::Mathf::Clamp01((duration - remaining) / duration);
        PooledView::SetPosition(ZorvaEngine::Vector3::Lerp(start, target, t));
        // Without this yield the whole loop would run within a single frame and the view would
        // jump to the target.
        co_yield Tarvik::New<ZorvaEngine::WaitForEndOfFrame>();
    }
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(kReleaseDelay);
    // Ends through the virtual Release, so a subclass can do its own work before the view goes
    // back.
    Release();
}

void FlyingEffectView::Release()
{
    ViewRegistry::Register(this);
}

void EffectSpawnerView::SpawnEffect()
{
    // Gives "Effects/SpawnerBurst"; the slash is added here because the folder constant has none.
    const std::string path = std::string(kEffectFolder) + "/" + kEffectName;
    auto* effect = ViewRegistry::Create<PooledView>(Tarvik::String::New(path), 1);
    Tarvik::Ref<PooledView>(effect)->SetPosition(get_Position());
}

void SpriteSwitcherView::Setup(Tarvik::Object* kind)
{
    Show(Tarvik::Unbox<int32_t>(kind));
}

void SpriteSwitcherView::Show(int32_t index)
{
    // A renderer already assigned to the field is kept; the lookup runs only while the field
    // compares equal to null.
    if (ZorvaEngine::Object::op_Equality(spriteRenderer, nullptr))
        spriteRenderer = GetComponent<ZorvaEngine::SpriteRenderer>();
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(spriteRenderer)
        ->set_sprite((*Tarvik::Ref<Tarvik::Array<ZorvaEngine::Sprite*>>(sprites))[index]);
}

void ParticleEffectView::PlayAndRelease()
{
    StartCoroutine(static_cast<Tarvik::IEnumerator*>(PlayRoutine()));
}

Tarvik::Enumerator ParticleEffectView::PlayRoutine()
{
    Tarvik::Ref<ZorvaEngine::ParticleSystem>(particles)->Play(true);
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(kLifetime);
    ViewRegistry::Register(this);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(FlyingEffectView, kGameImage, "Game", "FlyingEffectView")
{
    r.Method("Fly", &FlyingEffectView::Fly);
    r.Method("CreateFlightRoutine", &FlyingEffectView::CreateFlightRoutine);
    r.Method("Release", &FlyingEffectView::Release);
    r.Method("EmptyOperationA", &FlyingEffectView::EmptyOperationA);
    r.Method("EmptyOperationB", &FlyingEffectView::EmptyOperationB);
}
TARVIK_REGISTER(EffectSpawnerView, kGameImage, "Game", "EffectSpawnerView")
{
    r.Method("SpawnEffect", &EffectSpawnerView::SpawnEffect);
}
TARVIK_REGISTER(SpriteSwitcherView, kGameImage, "Game", "SpriteSwitcherView")
{
    r.Field("sprites", &SpriteSwitcherView::sprites);
    r.Field("spriteRenderer", &SpriteSwitcherView::spriteRenderer);
    r.Method("Show", &SpriteSwitcherView::Show);
}
TARVIK_REGISTER(ParticleEffectView, kGameImage, "Game", "ParticleEffectView")
{
    r.Field("particles", &ParticleEffectView::particles);
    r.Method("PlayAndRelease", &ParticleEffectView::PlayAndRelease);
    r.Method("EmptyOperation", &ParticleEffectView::EmptyOperation);
}
