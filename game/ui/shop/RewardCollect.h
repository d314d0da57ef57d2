#pragma once
// The reward collect window (29) and its widgets. It is shown with rewards that were granted already: each
// fills a slot, the coin, energy and item counters show their values before the grant, and a fixed
// four-second timeline runs: at 2 s the slots turn claimed and every icon flies into its counter while it
// shrinks, each counter jumps to its new total as its icon lands at 3 s, and at 4 s the window hides. It
// grants and saves nothing. A reward past the last slot, or an item without a counter, is logged and left
// out; the energy counter the show turned on is turned off again when the window hides.

#include "game/ui/windows/WindowBase.h"

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine
{
class GameObject;
class Sprite;
class Transform;
namespace UI
{
class Image;
}
} // namespace ZorvaEngine

namespace Zorva::Kits
{
class Sequence;
}

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class EnergyMeter;
class PlayerProfile;
class ProfileReward;

class RewardSlotView final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(RewardSlotView, ZorvaEngine::MonoBehaviour)

public:
    RewardSlotView() = default;

    ZorvaEngine::Transform* get_IconTransform();
    // The icon's place at start-up, kept once; the first SetUp keeps it too when the slot has not started
    // yet (its window woke hidden), so the icon is never moved home before home is known.
    void Start();
    // The icon back home at full size, the picture and text, unclaimed; then the slot shown or hidden.
    void SetUp(ZorvaEngine::Sprite* sprite, Tarvik::String* value, bool active);
    void SetClaimed(bool claimed);

    ZorvaEngine::UI::Image* icon = nullptr;
    ZorvaEngine::GameObject* unclaimedObject = nullptr;
    ZorvaEngine::GameObject* claimedObject = nullptr;
    Zorva::Text::RGX_TextBase* text = nullptr;
    ZorvaEngine::Vector3 home{};
};

class RewardCounterView : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(RewardCounterView, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kCompleteSound = "coin_collect";

    RewardCounterView() = default;

    ZorvaEngine::Transform* get_FlyTarget() const { return flyTarget; }
    int32_t get_ItemId() const { return itemId; }
    // Shows the value before the addition and keeps the total as the target.
    virtual void ShowPending(int32_t added, int32_t total, bool hideText);
    void SetIcon(ZorvaEngine::Sprite* sprite);
    // The target, the done object and the coin sound.
    void Complete();

    ZorvaEngine::GameObject* doneObject = nullptr;
    Zorva::Text::RGX_TextBase* text = nullptr;
    int32_t itemId = 0;
    ZorvaEngine::Transform* flyTarget = nullptr;
    ZorvaEngine::GameObject* extraObject = nullptr;
    ZorvaEngine::UI::Image* icon = nullptr;
    int32_t target = 0;
};

// An item counter that shows an idle face until something flies to it.
class SwitchingRewardCounterView final : public RewardCounterView
{
    TARVIK_CLASS(SwitchingRewardCounterView, RewardCounterView)

public:
    SwitchingRewardCounterView() = default;

    void ShowPending(int32_t added, int32_t total, bool hideText) override { Begin(added, total, hideText); }
    void Begin(int32_t added, int32_t total, bool hideText);
    void Reset();

    ZorvaEngine::GameObject* idleObject = nullptr;
    ZorvaEngine::GameObject* activeObject = nullptr;
};

class RewardCollectWindow final : public WindowBase
{
    TARVIK_CLASS(RewardCollectWindow, WindowBase)

public:
    static constexpr float kIdleSeconds = 2.0f;
    static constexpr float kFlightSeconds = 1.0f;
    static constexpr float kLandedSeconds = 1.0f;
    static constexpr int32_t kOutCubic = 9;
    static constexpr const char* kUnknownKindWarning = "Reward window: no counter for the reward %s";

    RewardCollectWindow() = default;

    int32_t get_Id() override { return WindowIds::kRewardCollectWindow; }
    bool get_BringToFront() override { return true; }

    void RevealClaimed();
    void FlyIcons();

    PlayerProfile* profile = nullptr;
    EnergyMeter* energy = nullptr;
    ZorvaEngine::GameObject* resourceRow = nullptr;
    ZorvaEngine::GameObject* itemRow = nullptr;
    RewardCounterView* coinCounter = nullptr;
    RewardCounterView* unlimitedEnergyCounter = nullptr;
    RewardCounterView* energyCounter = nullptr;
    Tarvik::List<SwitchingRewardCounterView*>* itemCounters = nullptr;
    Tarvik::List<RewardSlotView*>* slots = nullptr;
    Tarvik::Dictionary<RewardSlotView*, RewardCounterView*>* targets = nullptr;
    Tarvik::List<ProfileReward*>* rewards = nullptr;
    Zorva::Kits::Sequence* timeline = nullptr;

protected:
    // InvalidCastException for anything but a reward list.
    void OnBeforeShow(Tarvik::Object* args) override;
    void OnHiding() override { HideEnergyCounter(); }

private:
    // The unlimited-energy counter while unlimited energy runs, the energy counter otherwise.
    RewardCounterView* EnergyCounter();
    void ResetCounters();
    void PlayTimeline();
    void HideEnergyCounter();
    bool AnyOfKind(bool items);
};
} // namespace Game
