#pragma once
// A board unit drawn by a skeleton: it plays named one-shot animations when asked (a hit, an attack, a
// call), changes its skin by unit kind and, through its fallback routine, goes back to its current looping
// animation a tenth of a second after a one-shot ends. While a one-shot plays the view is busy and the
// fallback leaves it alone; the protected animation is never cut short by the fallback either.

#include "game/views/pieces/SkeletalElementView.h"

#include "Tarvik/Enumerator.h"

namespace Game
{
class SkeletalUnitView : public SkeletalElementView
{
    TARVIK_CLASS(SkeletalUnitView, SkeletalElementView)

public:
    SkeletalUnitView() = default;

    // The base's damage display, then the hit animation once and the after-hit hook.
    void ShowDamage(int32_t amount, int32_t style, float ratio) override;
    void PlaySecond();
    void PlayThird();
    // The effects at the view's board position.
    void SpawnFirstEffect();
    void SpawnSecondEffect();
    // Shows the view: thawed, enabled and busy, with its cells marked.
    void Reveal();
    // The animation to return to, played once now.
    void SetCurrent(Tarvik::String* name);
    // Kind 0 takes the first skin, kinds 1 and 2 the second, any other kind the third; it shows at once.
    void SetSkin(int32_t kind);
    void StartFallback();
    // A completed one-shot (anything but the current animation) leaves the view free.
    void OnAnimationComplete(Zorva::Kits::Skeletons::TrackEntry* entry) override;
    // Back to the idle animation, with a fresh cell list.
    void ResetToIdle();
    // Runs after each hit's animation has started; nothing in the base view.
    virtual void OnAfterHit() {}
    // Every tenth of a second while the view is active and enabled: restarts the current animation looping
    // unless it plays already, the protected animation plays or the view is busy.
    Tarvik::Enumerator Fallback();

    static constexpr const char* kFirstAnimation = "hit";
    static constexpr const char* kSecondAnimation = "attack";
    static constexpr const char* kThirdAnimation = "attention";
    static constexpr const char* kProtectedAnimation = "idle2";
    static constexpr const char* kIdleAnimation = "base";
    static constexpr const char* kSkins[3] = {"unit1", "unit2", "unit3"};
    static constexpr const char* kFirstEffect = "Effects/UnitHit";
    static constexpr const char* kSecondEffect = "Effects/UnitCast";
    static constexpr float kFallbackSeconds = 0.1f;

private:
    void PlayOneShot(const char* name);
    void SpawnEffect(const char* key);
};
} // namespace Game
