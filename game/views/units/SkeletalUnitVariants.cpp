/*
 * Plays the animations, effects and sounds of two unit views on top of UnitView. In
 * DualStateUnitView, Setup stores altState, and that flag then steers the state animation, the
 * idle coroutine, the size of shown hits and the bar's style. idleRunning and altState together
 * keep the idle coroutine single and limited to the first state.
 */
#include "game/views/units/SkeletalUnitVariants.h"

#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"
#include "game/views/pieces/BarView.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/Random.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
void CueUnitView::PlayCue()
{
    PlayAnimation(Tarvik::String::New(kCueAnimation), false, false);
    auto* effect = ViewRegistry::Create<PooledView>(EffectPath(kEffectsFolder, kCueEffect), 1);
    Tarvik::Ref<PooledView>(effect)->SetPosition(get_Position());
}

Tarvik::String* DualStateUnitView::StateAnimation()
{
    // Gives "state_first" or "state_second"; the skeleton needs animations under both names.
    return Tarvik::String::New(std::string(kStatePrefix) + (altState ? kSecondSuffix : kFirstSuffix));
}

void DualStateUnitView::Setup(Tarvik::Object* data)
{
    // Stored first, because StateAnimation and the idle test below both read it.
    altState = Tarvik::Unbox<bool>(data);
    PlayAnimation(StateAnimation(), false, false);
    if (!idleRunning && !altState)
        StartCoroutine(CreateIdleRoutine());
}

Tarvik::IEnumerator* DualStateUnitView::CreateIdleRoutine()
{
    return static_cast<Tarvik::IEnumerator*>(IdleVariations());
}

Tarvik::Enumerator DualStateUnitView::IdleVariations()
{
    // Set before the first wait, so a Setup during that wait does not start a second coroutine.
    idleRunning = true;
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(static_cast<float>(ZorvaEngine::Random::Range(0, 15) + 1));
    // Checked after each wait: a unit that became busy or changed state meanwhile plays no more
    // variations and the coroutine ends.
    while (!busy && !altState)
    {
        // The upper bound is exclusive, so the names run from dual_idle1 to dual_idle4.
        const int32_t variant = ZorvaEngine::Random::Range(1, 5);
        PlayAnimation(Tarvik::String::New(std::string(kIdlePrefix) + std::to_string(variant)), false, false);
        // Waits 10 to 34 seconds, against 1 to 15 before the first variation.
        co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(static_cast<float>(ZorvaEngine::Random::Range(0, 25) + 10));
    }
    idleRunning = false;
}

ZorvaEngine::Coroutine* DualStateUnitView::StartIdleRoutine()
{
    ZorvaEngine::Coroutine* routine = UnitView::StartIdleRoutine();
    if (healthBar == nullptr)
        EnsureHealthBar();
    return routine;
}

void DualStateUnitView::ShowHit(int32_t amount, int32_t secondValue, float healthFraction)
{
    if (!altState)
    {
        UnitView::ShowHit(amount, secondValue, healthFraction);
        return;
    }
    // The cast drops the fraction: a hit of 7 shows 1, a hit of 4 shows 0. The health fraction is
    // passed on unscaled, so the bar's fill still follows the real health.
    UnitView::ShowHit(static_cast<int32_t>(static_cast<float>(amount) * kSecondStateShare), secondValue,
                      healthFraction);
    PlayAnimation(StateAnimation(), false, false);
    auto* effect = ViewRegistry::Create<PooledView>(EffectPath(kEffectsFolder, kStateHitEffect), 1);
    const ZorvaEngine::Vector2 at = GetAnchorPoint();
    Tarvik::Ref<PooledView>(effect)->SetPosition(ZorvaEngine::Vector3(at.x, at.y, 0.0f));
    GameAudioManager::PlaySound(Tarvik::String::New(kStateHitSound), 0, 1.0f);
}

void DualStateUnitView::SetRendererVisible(bool visible)
{
    UnitView::SetRendererVisible(visible);
    // Needed even when hiding, since the bar is used below in both cases.
    if (healthBar == nullptr)
        EnsureHealthBar();
    Tarvik::Ref<BarView> bar(healthBar);
    bar->SetActive(visible);
    bar->SetHighlight(altState);
}

void DualStateUnitView::SetHealthFraction(float fraction)
{
    // Without a bar the call does nothing; unlike SetRendererVisible, it does not make one.
    if (healthBar != nullptr)
        healthBar->SetValue(0, 0, fraction);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(CueUnitView, kGameImage, "Game", "CueUnitView")
{
    r.Method("PlayCue", &CueUnitView::PlayCue);
}
TARVIK_REGISTER(DualStateUnitView, kGameImage, "Game", "DualStateUnitView")
{
    r.Field("altState", &DualStateUnitView::altState);
    r.Field("idleRunning", &DualStateUnitView::idleRunning);
    r.Method("StateAnimation", &DualStateUnitView::StateAnimation);
}
