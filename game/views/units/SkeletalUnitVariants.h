#pragma once
// Two small skeletal units: one that plays its cue (an animation with an effect) when the board's sequence
// reaches it, and one that starts in one of two states: in its second state its bar takes the alternate
// style, it plays the state's animations, shows a fifth of each hit's amount and has no idle variations.

#include "game/views/UnitViews.h"

namespace Game
{
class CueUnitView : public UnitView
{
    TARVIK_CLASS(CueUnitView, UnitView)

public:
    static constexpr const char* kCueAnimation = "cue";
    static constexpr const char* kCueEffect = "UnitCue";

    // The cue animation, then the cue effect at the view's position.
    void PlayCue();
};

class DualStateUnitView : public UnitView
{
    TARVIK_CLASS(DualStateUnitView, UnitView)

public:
    static constexpr const char* kStatePrefix = "state";
    static constexpr const char* kFirstSuffix = "_first";
    static constexpr const char* kSecondSuffix = "_second";
    static constexpr const char* kIdlePrefix = "dual_idle";
    static constexpr const char* kStateHitEffect = "DualStateHit";
    static constexpr const char* kStateHitSound = "dual_state_hit";
    static constexpr float kSecondStateShare = 0.2f;

    // The state animation of the current state.
    Tarvik::String* StateAnimation();
    // A boxed bool, the second state when true: its animation, and the idle routine unless one runs or the
    // view is in its second state.
    void Setup(Tarvik::Object* data) override;
    Tarvik::IEnumerator* CreateIdleRoutine() override;
    // The routine, and the health bar made when there is none.
    ZorvaEngine::Coroutine* StartIdleRoutine() override;
    // In the second state a fifth of the amount, then the state animation, effect and sound even at full
    // health.
    void ShowHit(int32_t amount, int32_t secondValue, float healthFraction) override;
    // The renderer, and the bar (made when missing) shown or hidden with it in the state's style.
    void SetRendererVisible(bool visible) override;
    // The bar's values only; its visibility stays.
    void SetHealthFraction(float fraction) override;

    bool altState = false;
    bool idleRunning = false;

private:
    Tarvik::Enumerator IdleVariations();
};
} // namespace Game
