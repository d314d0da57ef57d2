#pragma once
// The two windows that list a reward's rows and report its claim. The reveal window (20) serves the level,
// daily, timed, chest and quest rewards: it tints its frame, skins and plays its three skeletons (an opening
// then a looping idle; the count skeleton's names carry the row count), fills its pre-placed rows and pops
// its claim button in once the opening has played. The item reward window (38) serves the chapter reward;
// with seven rows or more it moves the rows around the prefab's gap. Each raises Claimed with (source id,
// source): the reveal window before it hides, the item window after, so a listener showing another window
// finds it hidden.

#include "game/meta/quests/QuestScreenEvents.h"
#include "game/ui/windows/WindowBase.h"

#include "ScriptAPI/Core/Color.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
namespace Events
{
class EventCallback;
}
namespace UI
{
class Button;
class Graphic;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Kits::Skeletons
{
class SkeletonGraphic;
class TrackEntry;
} // namespace Zorva::Kits::Skeletons

namespace Game
{
class RewardArgs;
class RewardItemView;

// The five skins of the reward skeletons.
class SkinNames final : public Tarvik::Object
{
    TARVIK_CLASS(SkinNames, Tarvik::Object)

public:
    static constexpr int32_t kCount = 5;
    static constexpr const char* kNames[kCount] = {"default", "silver", "gold", "quest", "event"};

    // ArgumentOutOfRangeException outside 0..4.
    static Tarvik::String* Get(int32_t index);
};

class RewardRevealWindow final : public WindowBase, public IQuestScreenEvents, public IQuestScreenValues
{
    TARVIK_CLASS(RewardRevealWindow, WindowBase)

public:
    static constexpr const char* kOpenAnimation = "open";
    static constexpr const char* kIdleAnimation = "idle";
    static constexpr float kPopStep = 0.05f;
    static constexpr float kPopSeconds = 1.0f;

    RewardRevealWindow();

    int32_t get_Id() override { return WindowIds::kRewardRevealWindow; }
    void add_Opened(Tarvik::Action<>* h) { Tarvik::AddHandler(Opened, h); }
    void remove_Opened(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Opened, h); }
    void add_Claimed(Tarvik::Action<int32_t, int32_t>* h) { Tarvik::AddHandler(Claimed, h); }
    void remove_Claimed(Tarvik::Action<int32_t, int32_t>* h) { Tarvik::RemoveHandler(Claimed, h); }
    // Raised by the claim button after Claimed, with the source id alone.
    void add_Second(Tarvik::Action<int32_t>* h) { Tarvik::AddHandler(Second, h); }
    void remove_Second(Tarvik::Action<int32_t>* h) { Tarvik::RemoveHandler(Second, h); }
    // The quests' action is Opened, their value Second.
    void add_QuestAction(Tarvik::Action<>* h) override { add_Opened(h); }
    void remove_QuestAction(Tarvik::Action<>* h) override { remove_Opened(h); }
    void add_QuestValue(Tarvik::Action<int32_t>* h) override { add_Second(h); }
    void remove_QuestValue(Tarvik::Action<int32_t>* h) override { remove_Second(h); }

    void OnClaimClicked();
    void SetItemsShown(bool shown);
    // The skin both skinned skeletons take at their next initialisation.
    void SetSkin(Tarvik::String* skin);
    void OnOpenAnimationComplete(Zorva::Kits::Skeletons::TrackEntry* entry);
    // Grows the claim button by a step a frame to full size, for at most a second of frames, then gives it
    // its animator back.
    Tarvik::Enumerator PopInClaimButton();

    Tarvik::Action<>* Opened = nullptr;
    Tarvik::Action<int32_t, int32_t>* Claimed = nullptr;
    Tarvik::Action<int32_t>* Second = nullptr;
    Zorva::Kits::Skeletons::SkeletonGraphic* skinnedGraphicA = nullptr;
    Zorva::Kits::Skeletons::SkeletonGraphic* countGraphic = nullptr;
    Zorva::Kits::Skeletons::SkeletonGraphic* skinnedGraphicB = nullptr;
    ZorvaEngine::UI::Button* claimButton = nullptr;
    ZorvaEngine::UI::Graphic* tintTarget = nullptr;
    Tarvik::List<RewardItemView*>* itemViews = nullptr;
    Tarvik::List<ZorvaEngine::Color>* colours = nullptr;
    RewardArgs* args = nullptr;
    Tarvik::String* openAnimation = nullptr;
    Tarvik::String* idleAnimation = nullptr;

protected:
    void OnBeforeShow(Tarvik::Object* value) override;
    void OnHiding() override;

private:
    void PlayOpenThenIdle(Zorva::Kits::Skeletons::SkeletonGraphic* graphic, bool overwrite, Tarvik::String* open,
                          Tarvik::String* idle);
    void SetClaimAnimatorEnabled(bool enabled);

    ZorvaEngine::Events::EventCallback* m_ClaimCall = nullptr;
    Tarvik::Action<Zorva::Kits::Skeletons::TrackEntry*>* m_OpenedHandler = nullptr;
};

class ItemRewardWindow final : public WindowBase
{
    TARVIK_CLASS(ItemRewardWindow, WindowBase)

public:
    // From this many rows on, the rows past the prefab's gap are moved to the last rows.
    static constexpr int32_t kSplitRows = 7;
    static constexpr int32_t kGapRow = 5;

    ItemRewardWindow();

    int32_t get_Id() override { return WindowIds::kItemRewardWindow; }
    void add_Claimed(Tarvik::Action<int32_t, int32_t>* h) { Tarvik::AddHandler(Claimed, h); }
    void remove_Claimed(Tarvik::Action<int32_t, int32_t>* h) { Tarvik::RemoveHandler(Claimed, h); }
    void Claim();

    RewardArgs* args = nullptr;
    ZorvaEngine::UI::Button* claimButton = nullptr;
    Tarvik::List<RewardItemView*>* rows = nullptr;
    Tarvik::Action<int32_t, int32_t>* Claimed = nullptr;

protected:
    void OnBeforeShow() override;
    void OnBeforeShow(Tarvik::Object* value) override;
    void OnHiding() override;

private:
    void ListenToClaim();

    ZorvaEngine::Events::EventCallback* m_ClaimCall = nullptr;
    bool m_Listening = false;
};
} // namespace Game
