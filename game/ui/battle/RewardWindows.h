#pragma once
// The reward list and the two windows that show one. A reward list fills a window's reward parent with
// pooled reward views, made on demand from a prefab and only ever hidden. Window 4, the level start popup,
// shows a level's title, cost, earned stars, rewards and loadout slots and asks its owner to play it; window 7, the
// reward popup, shows a finished level's rewards highlighted, with a claim and a close choice; window 5, the level
// rewards window, shows one level's rewards and runs its opener's action from its button.

#include "game/ui/windows/WindowBase.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine
{
class GameObject;
class Material;
class Sprite;
class Transform;
namespace UI
{
class Button;
class Image;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class ButtonListeners;
class CharacterSkinView;
class EnergyPriceLabel;
class ItemSlotList;
class LevelResult;
class ProfileReward;
class SpriteToggle;
class ValueTable;

// A window that holds reward views.
class IRewardParent
{
    TARVIK_INTERFACE(IRewardParent)

public:
    virtual ZorvaEngine::Transform* get_RewardParent() = 0;

protected:
    ~IRewardParent() = default;
};

class RewardViewData final : public Tarvik::Object
{
    TARVIK_CLASS(RewardViewData, Tarvik::Object)

public:
    ZorvaEngine::Sprite* icon = nullptr;
    int32_t amount = 0;
    int32_t second = 0;
};

class RewardView final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(RewardView, ZorvaEngine::MonoBehaviour)

public:
    RewardView() = default;

    void Set(RewardViewData* data);
    void SetVisible(bool visible);
    // The label takes the highlight material, or its own again.
    void SetHighlighted(bool highlighted);

    ZorvaEngine::UI::Image* icon = nullptr;
    Zorva::Text::RGX_TextBase* amountText = nullptr;
    ZorvaEngine::Material* highlightMaterial = nullptr;
    ZorvaEngine::Material* normalMaterial = nullptr;
    bool highlighted = false;
};

class RewardListView final : public Tarvik::Object
{
    TARVIK_CLASS(RewardListView, Tarvik::Object)

public:
    static constexpr const char* kViewPath = "UI/RewardView";

    using RewardsOfLevel = Tarvik::Func<Tarvik::List<ProfileReward*>*, int32_t>;

    RewardListView() : pool(Tarvik::New<Tarvik::List<RewardView*>>()) {}

    // The level's rewards, loaded once per level id. Views of the shown rewards show and the rest of the
    // pool hides, also for a level without rewards.
    void ShowForLevel(IRewardParent* window, int32_t id);
    void Show(IRewardParent* window, Tarvik::List<ProfileReward*>* rewards);
    RewardView* GetView(int32_t index);
    void HideAll();
    // The characters the stored level unlocks: the unit colours that open when that level is reached.
    Tarvik::List<int32_t>* CollectUnlockIds();
    void SetAllHighlighted(bool flag);

    Tarvik::List<RewardView*>* pool = nullptr;
    // The level's rewards as the level list loads them.
    RewardsOfLevel* levelLoader = nullptr;
    Tarvik::List<ProfileReward*>* level = nullptr;
    int32_t levelId = 0;
    // Loaded from kViewPath on first need unless set.
    RewardView* prefab = nullptr;
};

// What the level list gives the level start popup.
class LevelStartArgs final : public Tarvik::Object
{
    TARVIK_CLASS(LevelStartArgs, Tarvik::Object)

public:
    int32_t levelId = 0;
    int32_t chapter = 0;
    int32_t value = 0;
    int32_t stars = 0;
    Tarvik::Object* name = nullptr;
};

class LevelStartRequest final : public Tarvik::Object
{
    TARVIK_CLASS(LevelStartRequest, Tarvik::Object)

public:
    int32_t levelId = 0;
    int32_t chapter = 0;
    int32_t value = 0;
};

class LevelStartPopup final : public WindowBase, public IRewardParent
{
    TARVIK_CLASS(LevelStartPopup, WindowBase)

public:
    static constexpr int32_t kId = 4;
    static constexpr const char* kTitleKey = "level.start.title";

    LevelStartPopup() : rewardList(Tarvik::New<RewardListView>()) {}

    int32_t get_Id() override { return kId; }
    ZorvaEngine::Transform* get_RewardParent() override { return rewardParent; }

    void OnContinue();

    Tarvik::Action<LevelStartRequest*>* PlayRequested = nullptr;
    // Kind 1's factor per character; a shown portrait's extra object shows when it is not 1.
    ValueTable* valueTable = nullptr;
    RewardListView* rewardList = nullptr;
    Tarvik::List<SpriteToggle*>* stars = nullptr;
    ZorvaEngine::UI::Button* playButton = nullptr;
    ZorvaEngine::UI::Button* closeButton = nullptr;
    Zorva::Text::RGX_TextBase* titleText = nullptr;
    EnergyPriceLabel* costLabel = nullptr;
    ZorvaEngine::Transform* rewardParent = nullptr;
    // The loadout; a popup without one binds none.
    ItemSlotList* itemSlots = nullptr;
    // One per character a level can unlock, each keeping its skin value; only those the level unlocks show.
    Tarvik::List<CharacterSkinView*>* portraits = nullptr;
    LevelStartArgs* args = nullptr;

protected:
    void OnBeforeShow(Tarvik::Object* argument) override;
    void OnHiding() override;

private:
    ButtonListeners* m_Listeners = nullptr;
};

class LevelRewardsWindow final : public WindowBase, public IRewardParent
{
    TARVIK_CLASS(LevelRewardsWindow, WindowBase)

public:
    static constexpr int32_t kId = 5;

    LevelRewardsWindow() : rewardList(Tarvik::New<RewardListView>()) {}

    int32_t get_Id() override { return kId; }
    // It opens and closes silently.
    Tarvik::String* get_ShowSound() override { return nullptr; }
    Tarvik::String* get_HideSound() override { return nullptr; }
    ZorvaEngine::Transform* get_RewardParent() override { return rewardParent; }
    ZorvaEngine::Object* get_LinkedObject() { return linkedObject; }

    void OnPlayClick();

    Tarvik::Action<>* onPlay = nullptr;
    RewardListView* rewardList = nullptr;
    ZorvaEngine::Object* linkedObject = nullptr;
    ZorvaEngine::UI::Button* playButton = nullptr;
    ZorvaEngine::Transform* rewardParent = nullptr;

protected:
    // The argument is the boxed level number; anything else is a cast error.
    void OnBeforeShow(Tarvik::Object* argument) override;
    void OnHiding() override;

private:
    ButtonListeners* m_Listeners = nullptr;
};

class RewardPopup final : public WindowBase, public IRewardParent
{
    TARVIK_CLASS(RewardPopup, WindowBase)

public:
    static constexpr int32_t kId = 7;
    static constexpr const char* kOpenSound = "reward_popup";
    static constexpr const char* kTitlePrefix = "Level ";

    RewardPopup() : rewardList(Tarvik::New<RewardListView>()) {}

    int32_t get_Id() override { return kId; }
    Tarvik::String* get_ShowSound() override { return Tarvik::String::New(kOpenSound); }
    ZorvaEngine::Transform* get_RewardParent() override { return rewardParent; }

    void add_Claimed(Tarvik::Action<>* h) { Tarvik::AddHandler(Claimed, h); }
    void remove_Claimed(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Claimed, h); }
    void add_Closed(Tarvik::Action<>* h) { Tarvik::AddHandler(Closed, h); }
    void remove_Closed(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Closed, h); }

    // Claim leaves the window shown: the owner hides it.
    void OnClaim();
    void OnClose();

    Tarvik::Action<>* Claimed = nullptr;
    Tarvik::Action<>* Closed = nullptr;
    Zorva::Text::RGX_TextBase* titleText = nullptr;
    EnergyPriceLabel* energyLabel = nullptr;
    ZorvaEngine::UI::Button* claimButton = nullptr;
    ZorvaEngine::UI::Button* closeButton = nullptr;
    ZorvaEngine::Transform* rewardParent = nullptr;
    RewardListView* rewardList = nullptr;

protected:
    void OnBeforeShow(Tarvik::Object* argument) override;
    void OnHiding() override;

private:
    ButtonListeners* m_Listeners = nullptr;
};
} // namespace Game
