#pragma once
// The battle HUD (window 3) as far as its presenters drive it: the booster charge button it hosts and
// forwards to, the two plain action callbacks its owner sets, and the avatar character that the reaction
// controller animates. The HUD's own goals, counters and overlay are not part of this window yet.

#include "game/ui/windows/WindowBase.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"

#include <cstdint>
#include <iterator>

namespace Zorva::Kits::Skeletons
{
class SkeletonGraphic;
class TrackEntry;
} // namespace Zorva::Kits::Skeletons

namespace Game
{
class BoosterChargeButton;

class BattleHud : public WindowBase
{
    TARVIK_CLASS(BattleHud, WindowBase)

public:
    // The character's animations by reaction index; only the rest pose loops.
    static constexpr const char* kCharacterAnimations[] = {"happy", "cheer", "idle",    "rest", "worried",
                                                           "laugh", "sad",   "victory", "wave"};
    static constexpr int32_t kRestAnimation = 3;

    BattleHud() = default;

    int32_t get_Id() override { return WindowIds::kBattleHud; }
    Tarvik::String* get_ShowSound() override { return nullptr; }
    Tarvik::String* get_HideSound() override { return nullptr; }

    void add_BoosterChargeClicked(Tarvik::Action<>* h) { Tarvik::AddHandler(BoosterChargeClicked, h); }
    void remove_BoosterChargeClicked(Tarvik::Action<>* h) { Tarvik::RemoveHandler(BoosterChargeClicked, h); }

    void SetBoosterChargeProgress(int32_t target, float current);
    void PlayBoosterChargeReveal(float delay);
    void SetBoosterChargeReady(bool value);
    void SetBoosterChargeMarker(bool active);

    void RaiseFirstAction();
    void RaiseSecondAction();
    void OnBoosterChargeClicked();

    // Plays the index's animation on the avatar's track 0 and calls back at each completion; without an
    // avatar it calls back at once.
    void PlayCharacterAnimation(int32_t index, Tarvik::Action<>* onComplete);

    void OnEnable();

    Tarvik::Action<>* firstAction = nullptr;
    Tarvik::Action<>* secondAction = nullptr;
    Tarvik::Action<>* BoosterChargeClicked = nullptr;
    Zorva::Kits::Skeletons::SkeletonGraphic* avatar = nullptr;
    BoosterChargeButton* boosterCharge = nullptr;

private:
    Tarvik::Action<>* m_BoosterClick = nullptr;
};
} // namespace Game
