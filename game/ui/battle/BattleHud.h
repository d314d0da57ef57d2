#pragma once
// The battle HUD (window 3), over the board while a level is played: the moves left and the level's goals,
// a dim overlay that follows the board's state, the counter panel, the item info panel, the booster charge
// button it hosts and forwards to, and the avatar character that the reaction controller animates. It
// follows the board's records on the signal bus while shown and raises records of its own for its buttons.

#include "game/board/config/GameSignals.h"
#include "game/ui/windows/WindowBase.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"

#include <cstdint>
#include <iterator>

namespace ZorvaEngine
{
class Animator;
class GameObject;
class Sprite;
class Transform;
namespace Events
{
class EventCallback;
}
namespace UI
{
class Button;
class Graphic;
class Image;
class Selectable;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Kits
{
class SignalBus;
class Tweener;
namespace Skeletons
{
class SkeletonGraphic;
class TrackEntry;
} // namespace Skeletons
} // namespace Zorva::Kits

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class AvatarCatalogue;
class BoosterChargeButton;
class GameItem;
class ItemCatalog;
class ItemSignal;
class ItemSlotList;
class LevelData;
class PlayerProfile;
class TypedHandler;

// The board's hint: whether the first action may be used, whether the hint is to be ignored, and the item
// it points at (shown in the info panel).
class HintStateSignal final : public SignalBase
{
    TARVIK_CLASS(HintStateSignal, SignalBase)

public:
    bool First = false;
    bool Ignore = false;
    Tarvik::Object* Item = nullptr;
};

// The counter panel opens with its first value; later values count on from the shown one.
class CounterShownSignal final : public SignalBase
{
    TARVIK_CLASS(CounterShownSignal, SignalBase)

public:
    int32_t Value = 0;
};

class CounterChangedSignal final : public SignalBase
{
    TARVIK_CLASS(CounterChangedSignal, SignalBase)

public:
    int32_t Value = 0;
};

// The HUD's flag object.
class HudFlagSignal final : public SignalBase
{
    TARVIK_CLASS(HudFlagSignal, SignalBase)

public:
    bool Flag = false;
};

// True hides the booster charge marker.
class BoosterMarkerSignal final : public SignalBase
{
    TARVIK_CLASS(BoosterMarkerSignal, SignalBase)

public:
    bool Flag = false;
};

// The HUD's three signal buttons.
class HudFirstSignal final : public SignalBase
{
    TARVIK_CLASS(HudFirstSignal, SignalBase)
};

class HudSecondSignal final : public SignalBase
{
    TARVIK_CLASS(HudSecondSignal, SignalBase)
};

class HudThirdSignal final : public SignalBase
{
    TARVIK_CLASS(HudThirdSignal, SignalBase)
};

// One goal of the level: its icon and what is left of it.
class GoalView final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(GoalView, ZorvaEngine::MonoBehaviour)

public:
    GoalView() = default;

    // A null sprite keeps the prefab's icon.
    void Setup(ZorvaEngine::Sprite* sprite, Tarvik::String* text);
    // The goal's change event.
    void OnProgress(Tarvik::String* text);

    ZorvaEngine::UI::Image* icon = nullptr;
    Zorva::Text::RGX_TextBase* label = nullptr;
};

class BattleHud : public WindowBase
{
    TARVIK_CLASS(BattleHud, WindowBase)

public:
    // The character's animations by reaction index; only the rest pose loops.
    static constexpr const char* kCharacterAnimations[] = {"happy", "cheer", "idle",    "rest", "worried",
                                                           "laugh", "sad",   "victory", "wave"};
    static constexpr int32_t kRestAnimation = 3;
    static constexpr const char* kCounterPanelParameter = "counter";
    static constexpr const char* kItemPanelParameter = "item";
    static constexpr float kOverlayAlpha = 0.8f;
    static constexpr float kOverlaySeconds = 1.0f;
    static constexpr float kCounterSeconds = 0.5f;

    BattleHud() = default;

    int32_t get_Id() override { return WindowIds::kBattleHud; }
    Tarvik::String* get_ShowSound() override { return nullptr; }
    Tarvik::String* get_HideSound() override { return nullptr; }
    ItemSlotList* get_ItemList() { return itemList; }

    void add_BoosterChargeClicked(Tarvik::Action<>* h) { Tarvik::AddHandler(BoosterChargeClicked, h); }
    void remove_BoosterChargeClicked(Tarvik::Action<>* h) { Tarvik::RemoveHandler(BoosterChargeClicked, h); }

    void SetBoosterChargeProgress(int32_t target, float current);
    void PlayBoosterChargeReveal(float delay);
    void SetBoosterChargeReady(bool value);
    void SetBoosterChargeMarker(bool active);

    // The moves left; a flash replays the moves flash (switched off first so that its animation restarts).
    void SetMoves(int32_t moves, bool flash);
    void SetFirstButtonInteractable(bool value);
    void SetSecondButtonInteractable(bool value);
    void SetTopButtonVisible(bool value);

    void FillLevel(LevelData* level);
    // The avatar of that id from the catalogue, under avatarParent; the previous one is destroyed first.
    void SpawnAvatar(int32_t avatarId);
    void ClearGoals();
    void BuildGoals(Tarvik::List<TypedHandler*>* goals);
    void SetOverlayAlpha(float alpha);
    void SetCounterValue(float value);

    // The bus records followed while shown.
    void OnBoardState(BoardStateSignal* signal);
    void OnHintState(HintStateSignal* signal);
    void OnItemSignal(ItemSignal* signal);
    void OnCounterShown(CounterShownSignal* signal);
    void OnCounterChanged(CounterChangedSignal* signal);
    void OnFlagSignal(HudFlagSignal* signal);
    void OnBoosterMarkerSignal(BoosterMarkerSignal* signal);

    // Buttons.
    void OnFirstSignalButton();
    void OnSecondSignalButton();
    void OnThirdSignalButton();
    void OnUseItem();
    void OnItemAction();
    void OnCloseCounter();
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
    AvatarCatalogue* avatarCatalogue = nullptr;
    ZorvaEngine::UI::Button* optionalButton = nullptr;
    ZorvaEngine::Transform* avatarParent = nullptr;
    Zorva::Kits::Skeletons::SkeletonGraphic* avatar = nullptr;
    Zorva::Text::RGX_TextBase* movesText = nullptr;
    ZorvaEngine::UI::Button* buttonA = nullptr;
    ZorvaEngine::UI::Button* buttonB = nullptr;
    ZorvaEngine::Transform* goalParent = nullptr;
    GoalView* goalPrefab = nullptr;
    ItemSlotList* itemList = nullptr;
    BoosterChargeButton* boosterCharge = nullptr;
    ZorvaEngine::UI::Button* counterButton = nullptr;
    ZorvaEngine::UI::Button* stateButton = nullptr;
    ZorvaEngine::Animator* animator = nullptr;
    ZorvaEngine::GameObject* stateObject = nullptr;
    Zorva::Text::RGX_TextBase* infoText = nullptr;
    ZorvaEngine::UI::Selectable* firstActionButton = nullptr;
    ZorvaEngine::UI::Selectable* secondActionButton = nullptr;
    ZorvaEngine::UI::Graphic* overlay = nullptr;
    ZorvaEngine::GameObject* movesFlash = nullptr;
    ZorvaEngine::GameObject* flagObject = nullptr;
    ZorvaEngine::GameObject* counterFlash = nullptr;
    ZorvaEngine::GameObject* counterPanel = nullptr;
    Zorva::Text::RGX_TextBase* counterText = nullptr;
    Zorva::Kits::SignalBus* signalBus = nullptr;
    PlayerProfile* profile = nullptr;
    ItemCatalog* itemCatalog = nullptr;
    GameItem* selectedItem = nullptr;
    Tarvik::Object* hintItem = nullptr;
    bool overlayClear = true;
    int32_t counterValue = 0;
    Zorva::Kits::Tweener* counterTween = nullptr;

protected:
    // The show argument: a level fills the moves, goals and item list.
    void OnBeforeShow(Tarvik::Object* args) override;
    void OnBeforeShow() override { OnBeforeShow(nullptr); }
    void OnHiding() override;

private:
    void Subscribe(bool on);
    void SetAnimatorBool(const char* name, bool value);
    void SetCounterRaycast(bool on);
    void DestroyAvatar();
    static void Restart(ZorvaEngine::GameObject* flash);

    bool m_Enabled = false;
    bool m_Subscribed = false;
    Tarvik::Action<>* m_BoosterClick = nullptr;
    Tarvik::Action<BoardStateSignal*>* m_OnBoardState = nullptr;
    Tarvik::Action<HintStateSignal*>* m_OnHintState = nullptr;
    Tarvik::Action<ItemSignal*>* m_OnItemSignal = nullptr;
    Tarvik::Action<CounterShownSignal*>* m_OnCounterShown = nullptr;
    Tarvik::Action<CounterChangedSignal*>* m_OnCounterChanged = nullptr;
    Tarvik::Action<HudFlagSignal*>* m_OnFlag = nullptr;
    Tarvik::Action<BoosterMarkerSignal*>* m_OnBoosterMarker = nullptr;
    Tarvik::List<Tarvik::Object*>* m_GoalHandlers = nullptr;
};
} // namespace Game
