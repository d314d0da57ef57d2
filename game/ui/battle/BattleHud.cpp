/*
 * Drives the battle screen's HUD: signals from the bus change its labels, panels and overlay, and
 * its button clicks go out as signals, callbacks or item catalogue calls. OnEnable wires the
 * buttons once, while OnBeforeShow and OnHiding bracket each showing by resetting the view and
 * switching the bus subscriptions. FillLevel shows the turns and gives each goal a view, then
 * hands the same goals to the client counters. The handlers share state: selectedItem is what the
 * item buttons act on, hintItem decides who owns the info text, and counterValue is the number on
 * display.
 */
#include "game/ui/battle/BattleHud.h"

#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/MissionHandlers.h"
#include "game/ui/UiObjects.h"
#include "game/ui/battle/BoosterCharge.h"
#include "game/ui/shop/GameItem.h"
#include "game/ui/shop/ItemCatalog.h"
#include "game/ui/shop/ItemSlots.h"
#include "game/ui/shop/LevelProgressWindow.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Skeleton/AnimationState.h"
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"
#include "Platform/Kits/Tweening/Tween.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Button.h"
#include "packages/ui/Core/Graphic.h"
#include "packages/ui/Image.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cmath>
#include <string>

namespace Game
{
using Zorva::Kits::TweenKit;
using Zorva::Kits::Skeletons::AnimationState;
using Zorva::Kits::Skeletons::SkeletonGraphic;
using Zorva::Kits::Skeletons::TrackEntry;
using ZorvaEngine::Events::EventCallback;
using ZorvaEngine::UI::Button;

namespace
{
using UiObjects::SetActive;
using UiObjects::SetText;

} // namespace

// A goal as the client counters watch it: its progress text and its change event.
class WatchedGoal final : public Tarvik::Object, public IWatchedItem
{
    TARVIK_CLASS(WatchedGoal, Tarvik::Object)

public:
    explicit WatchedGoal(TypedHandler* goal) : m_Goal(goal) {}

    Tarvik::String* get_Text() override { return Tarvik::Ref<TypedHandler>(m_Goal)->get_ProgressText(); }
    void add_Changed(Tarvik::Action<>* handler) override
    {
        // The event carries the new text but a watcher's handler takes no argument, so a small
        // wrapper drops the text; the watcher reads it back through get_Text. The wrapper is a new
        // delegate on each call, so the handler itself is not what ProgressChanged holds.
        Tarvik::AddHandler(Tarvik::Ref<TypedHandler>(m_Goal)->ProgressChanged,
                           Tarvik::Action<Tarvik::String*>::FromLambda([handler](Tarvik::String*) { handler->Invoke(); }));
    }

    TypedHandler* m_Goal = nullptr;
};

void GoalView::Setup(ZorvaEngine::Sprite* sprite, Tarvik::String* text)
{
    // A null sprite keeps the icon the view already has; BuildGoals relies on this.
    if (sprite != nullptr)
        Tarvik::Ref<ZorvaEngine::UI::Image>(icon)->set_sprite(sprite);
    // The first text takes the same guarded path as later changes.
    OnProgress(text);
}

void GoalView::OnProgress(Tarvik::String* text)
{
    // The goal outlives a HUD that cleared its views.
    if (Alive(this) && Alive(label))
        label->set_text(text);
}

void BattleHud::SetBoosterChargeProgress(int32_t target, float current)
{
    Tarvik::Ref<BoosterChargeButton>(boosterCharge)->SetProgress(target, current);
}

void BattleHud::PlayBoosterChargeReveal(float delay)
{
    Tarvik::Ref<BoosterChargeButton>(boosterCharge)->PlayReveal(delay);
}

void BattleHud::SetBoosterChargeReady(bool value)
{
    Tarvik::Ref<BoosterChargeButton>(boosterCharge)->SetReady(value);
}

void BattleHud::SetBoosterChargeMarker(bool active)
{
    Tarvik::Ref<BoosterChargeButton>(boosterCharge)->SetMarkerActive(active);
}

void BattleHud::SetMoves(int32_t moves, bool flash)
{
    SetText(movesText, std::to_string(moves));
    if (!Alive(movesFlash))
        return;
    // A flash still showing from the last move is switched off first, so that switching it on
    // below starts it again. Without this, two quick moves would show one flash.
    if (flash && movesFlash->get_activeInHierarchy())
        movesFlash->SetActive(false);
    // With flash false this also ends a flash that is still on.
    movesFlash->SetActive(flash);
}

void BattleHud::SetFirstButtonInteractable(bool value)
{
    Tarvik::Ref<ZorvaEngine::UI::Selectable>(firstActionButton)->set_interactable(value);
}

void BattleHud::SetSecondButtonInteractable(bool value)
{
    Tarvik::Ref<ZorvaEngine::UI::Selectable>(secondActionButton)->set_interactable(value);
}

void BattleHud::SetTopButtonVisible(bool value)
{
    // The button shown or hidden here is the one that raises secondAction.
    SetActive(Tarvik::Ref<Button>(buttonB)->get_gameObject(), value);
}

void BattleHud::OnEnable()
{
    // Once: the listeners stay for the HUD's life.
    if (m_Enabled)
        return;
    m_Enabled = true;
    // One table pairs each button with its handler. The two action buttons are narrowed to Button
    // first, and the Alive test in the loop passes over an entry that has no usable button, so a
    // layout may leave some out.
    const std::pair<Button*, void (BattleHud::*)()> buttons[] = {
        {buttonA, &BattleHud::RaiseFirstAction},
        {buttonB, &BattleHud::RaiseSecondAction},
        {counterButton, &BattleHud::OnCloseCounter},
        {stateButton, &BattleHud::OnThirdSignalButton},
        {Tarvik::As<Button>(firstActionButton), &BattleHud::OnFirstSignalButton},
        {Tarvik::As<Button>(secondActionButton), &BattleHud::OnSecondSignalButton},
        {optionalButton, &BattleHud::OnUseItem},
    };
    for (auto [button, handler] : buttons)
        if (Alive(button))
            button->get_onClick()->AddListener(EventCallback::Create<EventCallback>(this, handler));
    if (Alive(boosterCharge))
    {
        m_BoosterClick = Tarvik::Action<>::Create(this, &BattleHud::OnBoosterChargeClicked);
        boosterCharge->add_Clicked(m_BoosterClick);
    }
}

// Resets what the last showing left behind before the level is filled in. The order matters: old
// goal views go before FillLevel, because BuildGoals only appends, and the panels are closed
// before Subscribe, so that a signal arriving afterwards is not undone by the reset.
void BattleHud::OnBeforeShow(Tarvik::Object* args)
{
    SetActive(counterPanel, false);
    SetCounterRaycast(false);
    ClearGoals();
    SetActive(flagObject, false);
    SpawnAvatar(Tarvik::Ref<PlayerProfile>(profile)->get_AvatarId());
    Subscribe(true);
    SetAnimatorBool(kCounterPanelParameter, false);
    SetAnimatorBool(kItemPanelParameter, false);
    // Arguments of another type, or none, still show the HUD, but with no goals and with the moves
    // text left as it was.
    if (auto* level = Tarvik::As<LevelData>(args))
    {
        FillLevel(level);
        // A HUD without a booster loadout has no list to bind.
        if (Alive(itemList))
            itemList->OnEnable();
    }
}

// Counterpart of OnBeforeShow: it ends the subscriptions, closes both panels and removes the
// character, which the next showing spawns afresh.
void BattleHud::OnHiding()
{
    SetOverlayAlpha(0.0f);
    Subscribe(false);
    SetAnimatorBool(kCounterPanelParameter, false);
    SetAnimatorBool(kItemPanelParameter, false);
    DestroyAvatar();
    if (Alive(itemList))
        itemList->OnDisable();
}

void BattleHud::DestroyAvatar()
{
    // The whole game object is destroyed, as destroying the component alone would leave the object
    // in the scene.
    if (Alive(avatar))
        ZorvaEngine::Object::Destroy(avatar->get_gameObject());
    // With the field cleared, PlayCharacterAnimation takes its path for a missing character from
    // here on.
    avatar = nullptr;
}

void BattleHud::SpawnAvatar(int32_t avatarId)
{
    // The old character goes before the search, so an id with no entry leaves the HUD with none
    // rather than with the previous one.
    DestroyAvatar();
    // No catalogue is as no entry: the HUD plays on without a character.
    if (avatarCatalogue == nullptr)
        return;
    for (AvatarEntry* entry : *Tarvik::Ref(Tarvik::Ref<AvatarCatalogue>(avatarCatalogue)->Entries))
    {
        if (Tarvik::Ref<AvatarEntry>(entry)->Id != avatarId)
            continue;
        // The catalogue's Character is only the pattern; the HUD owns the copy and destroys it in
        // DestroyAvatar.
        auto* copy = Tarvik::Cast<ZorvaEngine::GameObject>(ZorvaEngine::Object::Instantiate(entry->Character));
        avatar = Tarvik::Ref<ZorvaEngine::GameObject>(copy)->GetComponent<SkeletonGraphic>();
        ZorvaEngine::Transform* placed = copy->get_transform();
        // Reparenting can rewrite the local transform, so scale and position are set after it, not
        // before.
        placed->SetParent(avatarParent, true);
        placed->set_localScale(ZorvaEngine::Vector3(1, 1, 1));
        placed->set_localPosition(ZorvaEngine::Vector3(0, 0, 0));
        return;
    }
}

void BattleHud::FillLevel(LevelData* level)
{
    Tarvik::Ref<LevelData> shown(level);
    // A level without a turns record shows 0. Filling never flashes, since no move has been made.
    SetMoves(shown->Turns != nullptr ? shown->Turns->Turns : 0, false);
    BuildGoals(shown->get_ActiveMissions());
}

void BattleHud::ClearGoals()
{
    Tarvik::Ref<ZorvaEngine::Transform> parent(goalParent);
    // Counts down so that the indices still to come stay valid even if a child leaves the list:
    // three children are visited as 2, 1, 0.
    for (int32_t i = parent->get_childCount() - 1; i >= 0; --i)
        ZorvaEngine::Object::Destroy(parent->GetChild(i)->get_gameObject());
}

// Goes over the goals twice: first to give each a view that follows its text, then to wrap each
// for the client counters. A null list changes neither; an empty one makes no views but still
// passes an empty list to Watch.
void BattleHud::BuildGoals(Tarvik::List<TypedHandler*>* goals)
{
    if (goals == nullptr)
        return;
    for (TypedHandler* goal : *goals)
    {
        Tarvik::Ref<TypedHandler> shown(goal);
        auto* view = Tarvik::Cast<GoalView>(ZorvaEngine::Object::Instantiate(goalPrefab, goalParent));
        // The copy is switched on explicitly, so the prefab itself may be kept inactive.
        view->get_gameObject()->SetActive(true);
        // The current text is set here because the event below only reports later changes.
        view->Setup(nullptr, shown->get_ProgressText());
        // The goal keeps this handler after the view is destroyed, which is why OnProgress tests
        // that the view is alive.
        Tarvik::AddHandler(shown->ProgressChanged,
                           Tarvik::Action<Tarvik::String*>::Create(view, &GoalView::OnProgress));
    }
    auto* watched = Tarvik::New<Tarvik::List<IWatchedItem*>>();
    // Null goals have already failed in the loop above, so each wrapper here holds a real one.
    for (TypedHandler* goal : *goals)
        watched->Add(Tarvik::New<WatchedGoal>(goal));
    Tarvik::Ref<ClientCounters>(ClientState::get_Instance()->get_Counters())->Watch(watched);
}

// Changes alpha alone and writes the colour back, so the overlay keeps its tint. It is also the
// setter that the fade in OnBoardState calls at each step.
void BattleHud::SetOverlayAlpha(float alpha)
{
    Tarvik::Ref<ZorvaEngine::UI::Graphic> graphic(overlay);
    ZorvaEngine::Color colour = graphic->get_color();
    colour.a = alpha;
    graphic->set_color(colour);
}

void BattleHud::SetCounterValue(float value)
{
    // The fraction is cut off: while counting from 4 to 10, a step of 7.9 shows 7. Storing the
    // shown number at each step lets a new count start from where an interrupted one stopped.
    counterValue = int32_t(value);
    SetText(counterText, std::to_string(counterValue));
}

// Asking for the state already in force does nothing, so showing the HUD twice in a row does not
// make each handler run twice per signal.
void BattleHud::Subscribe(bool on)
{
    if (m_Subscribed == on)
        return;
    // A missing bus fails here, before m_Subscribed changes, so the flag does not claim a
    // subscription that was not made.
    Tarvik::Ref<Zorva::Kits::SignalBus> bus(signalBus);
    // The delegates are made once and kept, so that Unsubscribe receives the very objects
    // Subscribe was given. The first one stands for all seven in this test: a new signal needs its
    // delegate made in this block and a line in both branches below.
    if (m_OnBoardState == nullptr)
    {
        m_OnBoardState = Tarvik::Action<BoardStateSignal*>::Create(this, &BattleHud::OnBoardState);
        m_OnHintState = Tarvik::Action<HintStateSignal*>::Create(this, &BattleHud::OnHintState);
        m_OnItemSignal = Tarvik::Action<ItemSignal*>::Create(this, &BattleHud::OnItemSignal);
        m_OnCounterShown = Tarvik::Action<CounterShownSignal*>::Create(this, &BattleHud::OnCounterShown);
        m_OnCounterChanged = Tarvik::Action<CounterChangedSignal*>::Create(this, &BattleHud::OnCounterChanged);
        m_OnFlag = Tarvik::Action<HudFlagSignal*>::Create(this, &BattleHud::OnFlagSignal);
        m_OnBoosterMarker = Tarvik::Action<BoosterMarkerSignal*>::Create(this, &BattleHud::OnBoosterMarkerSignal);
    }
    m_Subscribed = on;
    if (on)
    {
        bus->Subscribe<BoardStateSignal>(m_OnBoardState);
        bus->Subscribe<HintStateSignal>(m_OnHintState);
        bus->Subscribe<ItemSignal>(m_OnItemSignal);
        bus->Subscribe<CounterShownSignal>(m_OnCounterShown);
        bus->Subscribe<CounterChangedSignal>(m_OnCounterChanged);
        bus->Subscribe<HudFlagSignal>(m_OnFlag);
        bus->Subscribe<BoosterMarkerSignal>(m_OnBoosterMarker);
    }
    else
    {
        bus->Unsubscribe<BoardStateSignal>(m_OnBoardState);
        bus->Unsubscribe<HintStateSignal>(m_OnHintState);
        bus->Unsubscribe<ItemSignal>(m_OnItemSignal);
        bus->Unsubscribe<CounterShownSignal>(m_OnCounterShown);
        bus->Unsubscribe<CounterChangedSignal>(m_OnCounterChanged);
        bus->Unsubscribe<HudFlagSignal>(m_OnFlag);
        bus->Unsubscribe<BoosterMarkerSignal>(m_OnBoosterMarker);
    }
}

void BattleHud::OnBoardState(BoardStateSignal* signal)
{
    const int32_t state = Tarvik::Ref<BoardStateSignal>(signal)->State;
    // The button shows in states 0 and 6 only, while state 5 alone hides stateObject and clears
    // the overlay.
    SetActive(Tarvik::Ref<Button>(stateButton)->get_gameObject(), state == 0 || state == 6);
    SetActive(stateObject, state != 5);
    const bool clear = state == 5;
    // Only a change between clear and not clear starts a fade: going from 0 to 6 leaves the
    // overlay alone, from 0 to 5 fades it out, and from 5 to 0 fades it back to kOverlayAlpha.
    if (clear == overlayClear)
        return;
    overlayClear = clear;
    auto* graphic = Tarvik::Ref<ZorvaEngine::UI::Graphic>(overlay).Get();
    // The getter reads the alpha the overlay has at that moment instead of assuming an end value,
    // so a fade reversed halfway need not jump.
    TweenKit::To(Tarvik::Func<float>::FromLambda([graphic] { return graphic->get_color().a; }),
                 Tarvik::Action<float>::Create(this, &BattleHud::SetOverlayAlpha), clear ? 0.0f : kOverlayAlpha,
                 kOverlaySeconds)
        ->SetTarget(graphic);
}

void BattleHud::OnHintState(HintStateSignal* signal)
{
    Tarvik::Ref<HintStateSignal> hint(signal);
    // An ignored hint leaves everything as it is, including hintItem and both buttons.
    if (hint->Ignore)
        return;
    SetSecondButtonInteractable(true);
    SetFirstButtonInteractable(hint->First);
    // The item's text appears only while the first button is disabled by the same signal; a hint
    // with First set drops the item.
    if (!hint->First && hint->Item != nullptr)
    {
        // While hintItem is set, OnItemSignal leaves the info text to the hint.
        hintItem = hint->Item;
        Tarvik::Ref<Zorva::Text::RGX_TextBase>(infoText)->set_text(hint->Item->ToString());
    }
    else
    {
        // The old text stays on the label until the next selected item writes its count over it.
        hintItem = nullptr;
    }
}

void BattleHud::OnItemSignal(ItemSignal* signal)
{
    Tarvik::Ref<ItemSignal> item(signal);
    // Any other kind just closes the item panel; selectedItem keeps its last value.
    if (item->get_Kind() != ItemSignal::kSelected)
    {
        SetAnimatorBool(kItemPanelParameter, false);
        return;
    }
    selectedItem = item->get_Item();
    // Shows how many the player has, such as "x3" for a count of 3, unless a hint holds the label.
    if (hintItem == nullptr)
        SetText(infoText, "x" + std::to_string(Tarvik::Ref<GameItem>(selectedItem)->get_Count()));
    SetAnimatorBool(kItemPanelParameter, true);
}

void BattleHud::OnCounterShown(CounterShownSignal* signal)
{
    const int32_t value = Tarvik::Ref<CounterShownSignal>(signal)->Value;
    // The flag object makes way for the counter.
    if (Alive(flagObject) && flagObject->get_activeSelf())
        flagObject->SetActive(false);
    Tarvik::Ref<ZorvaEngine::GameObject> panel(counterPanel);
    // Only a panel that was inactive takes the value at once. One already active keeps its number
    // and any running count, and gets new values through OnCounterChanged.
    if (!panel->get_activeSelf())
    {
        counterValue = value;
        SetText(counterText, std::to_string(value));
        SetActive(counterFlash, true);
    }
    panel->SetActive(true);
    SetCounterRaycast(true);
    SetAnimatorBool(kCounterPanelParameter, true);
}

void BattleHud::OnCounterChanged(CounterChangedSignal* signal)
{
    const int32_t value = Tarvik::Ref<CounterChangedSignal>(signal)->Value;
    // A count still running is stopped first, otherwise two tweens would write to the same label
    // in turn.
    if (counterTween != nullptr && counterTween->IsActive())
        counterTween->Kill();
    // The start is copied because SetCounterValue overwrites counterValue during the count. If a
    // count from 4 to 10 is cut off at 7, the next one starts at 7.
    const float from = float(counterValue);
    counterTween =
        TweenKit::To(Tarvik::Func<float>::FromLambda([from] { return from; }),
                     Tarvik::Action<float>::Create(this, &BattleHud::SetCounterValue), float(value), kCounterSeconds);
    Restart(counterFlash);
}

void BattleHud::OnFlagSignal(HudFlagSignal* signal)
{
    SetActive(flagObject, Tarvik::Ref<HudFlagSignal>(signal)->Flag);
}

void BattleHud::OnBoosterMarkerSignal(BoosterMarkerSignal* signal)
{
    // The signal's flag is inverted: true hides the marker and false shows it.
    SetBoosterChargeMarker(!Tarvik::Ref<BoosterMarkerSignal>(signal)->Flag);
}

// Unlike the other two signal buttons, this one also closes the counter panel.
void BattleHud::OnFirstSignalButton()
{
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Fire(Tarvik::New<HudFirstSignal>());
    SetAnimatorBool(kCounterPanelParameter, false);
}

void BattleHud::OnSecondSignalButton()
{
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Fire(Tarvik::New<HudSecondSignal>());
}

void BattleHud::OnThirdSignalButton()
{
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Fire(Tarvik::New<HudThirdSignal>());
}

void BattleHud::OnUseItem()
{
    // Acts on the item that OnItemSignal stored last. The field is not cleared afterwards; only
    // the panel closes.
    Tarvik::Ref<ItemCatalog>(itemCatalog)->UseItem(selectedItem);
    SetAnimatorBool(kItemPanelParameter, false);
}

// Works on the same stored item as OnUseItem, but has the catalogue publish it as shown instead of
// using it.
void BattleHud::OnItemAction()
{
    Tarvik::Ref<ItemCatalog>(itemCatalog)->PublishItemShown(selectedItem);
    SetAnimatorBool(kItemPanelParameter, false);
}

void BattleHud::OnCloseCounter()
{
    // Lowers only the animator's flag; the panel object's active state and the button's raycast
    // target are not touched here.
    SetAnimatorBool(kCounterPanelParameter, false);
}

void BattleHud::RaiseFirstAction()
{
    // With no callback set, the click has no effect.
    if (firstAction != nullptr)
        firstAction->Invoke();
}

void BattleHud::RaiseSecondAction()
{
    if (secondAction != nullptr)
        secondAction->Invoke();
}

void BattleHud::OnBoosterChargeClicked()
{
    if (BoosterChargeClicked != nullptr)
        BoosterChargeClicked->Invoke();
}

void BattleHud::SetAnimatorBool(const char* name, bool value)
{
    // A HUD without an animator skips the panel flags, and the rest of the calling handler still
    // runs.
    if (Alive(animator))
        animator->SetBool(Tarvik::String::New(name), value);
}

void BattleHud::SetCounterRaycast(bool on)
{
    // The raycast target decides whether the button's image catches clicks. It is off from
    // OnBeforeShow until the counter appears, so an unseen button does not take clicks meant for
    // what lies beneath it.
    Tarvik::Ref<ZorvaEngine::UI::Image>(Tarvik::Ref<Button>(counterButton)->get_image())->set_raycastTarget(on);
}

// Leaves the object active in every case, switching it off first if needed so that its effect
// starts over. SetMoves does the same for its own flash, but can also leave it off.
void BattleHud::Restart(ZorvaEngine::GameObject* flash)
{
    Tarvik::Ref<ZorvaEngine::GameObject> object(flash);
    if (object->get_activeSelf())
        object->SetActive(false);
    object->SetActive(true);
}

void BattleHud::PlayCharacterAnimation(int32_t index, Tarvik::Action<>* onComplete)
{
    // With no character or an index outside the table, the callback runs at once, before this
    // method returns. A caller waiting for the animation to end is thus not left hanging, but must
    // be ready for the immediate call.
    if (!Alive(avatar) || index < 0 || index >= int32_t(std::size(kCharacterAnimations)))
    {
        if (onComplete != nullptr)
            onComplete->Invoke();
        return;
    }
    TrackEntry* entry =
        Tarvik::Ref<AnimationState>(avatar->get_AnimationState())
            ->SetAnimation(0, Tarvik::String::New(kCharacterAnimations[index]), index == kRestAnimation);
    // The callback is attached to this one track entry, not to the animation state, so animations
    // started later do not call it.
    if (onComplete != nullptr)
        Tarvik::Ref<TrackEntry>(entry)->add_Complete(
            TrackEntry::CompleteHandler::FromLambda([onComplete](TrackEntry*) { onComplete->Invoke(); }));
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(WatchedGoal, kGameImage, "Game", "WatchedGoal")
{
    // Needed for the runtime to accept the wrapper as an IWatchedItem, the type of the list that
    // BuildGoals hands over.
    r.Implements<IWatchedItem>();
    r.Field("m_Goal", &WatchedGoal::m_Goal);
}

TARVIK_REGISTER(HintStateSignal, kGameImage, "Game", "HintStateSignal")
{
    r.Constructor<>();
    r.Field("First", &HintStateSignal::First);
    r.Field("Ignore", &HintStateSignal::Ignore);
    r.Field("Item", &HintStateSignal::Item);
}

// It has the same shape as CounterChangedSignal but is a type of its own, because the bus tells
// signals apart by type: this one opens the panel, the other counts to the new value.
TARVIK_REGISTER(CounterShownSignal, kGameImage, "Game", "CounterShownSignal")
{
    r.Constructor<>();
    r.Field("Value", &CounterShownSignal::Value);
}

TARVIK_REGISTER(CounterChangedSignal, kGameImage, "Game", "CounterChangedSignal")
{
    r.Constructor<>();
    r.Field("Value", &CounterChangedSignal::Value);
}

TARVIK_REGISTER(HudFlagSignal, kGameImage, "Game", "HudFlagSignal")
{
    r.Constructor<>();
    r.Field("Flag", &HudFlagSignal::Flag);
}

TARVIK_REGISTER(BoosterMarkerSignal, kGameImage, "Game", "BoosterMarkerSignal")
{
    r.Constructor<>();
    r.Field("Flag", &BoosterMarkerSignal::Flag);
}

// This signal and the two after it carry no data; the type alone tells a listener which button was
// pressed.
TARVIK_REGISTER(HudFirstSignal, kGameImage, "Game", "HudFirstSignal")
{
    r.Constructor<>();
}

TARVIK_REGISTER(HudSecondSignal, kGameImage, "Game", "HudSecondSignal")
{
    r.Constructor<>();
}

TARVIK_REGISTER(HudThirdSignal, kGameImage, "Game", "HudThirdSignal")
{
    r.Constructor<>();
}

TARVIK_REGISTER(GoalView, kGameImage, "Game", "GoalView")
{
    r.Field("icon", &GoalView::icon);
    r.Field("label", &GoalView::label);
    r.Method("Setup", &GoalView::Setup);
    r.Method("OnProgress", &GoalView::OnProgress);
}

// The strings are the names by which the runtime knows the members, so renaming a member in C++
// does not change them by itself.
TARVIK_REGISTER(BattleHud, kGameImage, "Game", "BattleHud")
{
    r.Field("firstAction", &BattleHud::firstAction);
    r.Field("secondAction", &BattleHud::secondAction);
    r.Field("BoosterChargeClicked", &BattleHud::BoosterChargeClicked);
    r.Field("avatarCatalogue", &BattleHud::avatarCatalogue);
    r.Field("optionalButton", &BattleHud::optionalButton);
    r.Field("avatarParent", &BattleHud::avatarParent);
    r.Field("avatar", &BattleHud::avatar);
    r.Field("movesText", &BattleHud::movesText);
    r.Field("buttonA", &BattleHud::buttonA);
    r.Field("buttonB", &BattleHud::buttonB);
    r.Field("goalParent", &BattleHud::goalParent);
    r.Field("goalPrefab", &BattleHud::goalPrefab);
    r.Field("itemList", &BattleHud::itemList);
    r.Field("boosterCharge", &BattleHud::boosterCharge);
    r.Field("counterButton", &BattleHud::counterButton);
    r.Field("stateButton", &BattleHud::stateButton);
    r.Field("animator", &BattleHud::animator);
    r.Field("stateObject", &BattleHud::stateObject);
    r.Field("infoText", &BattleHud::infoText);
    r.Field("firstActionButton", &BattleHud::firstActionButton);
    r.Field("secondActionButton", &BattleHud::secondActionButton);
    r.Field("overlay", &BattleHud::overlay);
    r.Field("movesFlash", &BattleHud::movesFlash);
    r.Field("flagObject", &BattleHud::flagObject);
    r.Field("counterFlash", &BattleHud::counterFlash);
    r.Field("counterPanel", &BattleHud::counterPanel);
    r.Field("counterText", &BattleHud::counterText);
    // The bus and the profile are registered for injection, unlike the plain fields around them.
    // Both must be filled in before the first OnBeforeShow, which reads the profile for the avatar
    // id and then subscribes to the bus.
    Zorva::Kits::InjectField(r, "signalBus", &BattleHud::signalBus);
    Zorva::Kits::InjectField(r, "profile", &BattleHud::profile);
    r.Field("itemCatalog", &BattleHud::itemCatalog);
    r.Field("selectedItem", &BattleHud::selectedItem);
    r.Field("hintItem", &BattleHud::hintItem);
    r.Field("overlayClear", &BattleHud::overlayClear);
    r.Field("counterValue", &BattleHud::counterValue);
    r.Field("counterTween", &BattleHud::counterTween);
    r.Method("get_Id", &BattleHud::get_Id);
    r.Method("get_ItemList", &BattleHud::get_ItemList);
    r.Method("add_BoosterChargeClicked", &BattleHud::add_BoosterChargeClicked);
    r.Method("remove_BoosterChargeClicked", &BattleHud::remove_BoosterChargeClicked);
    r.Method("SetBoosterChargeProgress", &BattleHud::SetBoosterChargeProgress);
    r.Method("PlayBoosterChargeReveal", &BattleHud::PlayBoosterChargeReveal);
    r.Method("SetBoosterChargeReady", &BattleHud::SetBoosterChargeReady);
    r.Method("SetBoosterChargeMarker", &BattleHud::SetBoosterChargeMarker);
    r.Method("SetMoves", &BattleHud::SetMoves);
    r.Method("SetFirstButtonInteractable", &BattleHud::SetFirstButtonInteractable);
    r.Method("SetSecondButtonInteractable", &BattleHud::SetSecondButtonInteractable);
    r.Method("SetTopButtonVisible", &BattleHud::SetTopButtonVisible);
    r.Method("FillLevel", &BattleHud::FillLevel);
    r.Method("SpawnAvatar", &BattleHud::SpawnAvatar);
    r.Method("ClearGoals", &BattleHud::ClearGoals);
    r.Method("BuildGoals", &BattleHud::BuildGoals);
    r.Method("SetOverlayAlpha", &BattleHud::SetOverlayAlpha);
    r.Method("SetCounterValue", &BattleHud::SetCounterValue);
    r.Method("OnBoardState", &BattleHud::OnBoardState);
    r.Method("OnHintState", &BattleHud::OnHintState);
    r.Method("OnItemSignal", &BattleHud::OnItemSignal);
    r.Method("OnCounterShown", &BattleHud::OnCounterShown);
    r.Method("OnCounterChanged", &BattleHud::OnCounterChanged);
    r.Method("OnFlagSignal", &BattleHud::OnFlagSignal);
    r.Method("OnBoosterMarkerSignal", &BattleHud::OnBoosterMarkerSignal);
    r.Method("OnFirstSignalButton", &BattleHud::OnFirstSignalButton);
    r.Method("OnSecondSignalButton", &BattleHud::OnSecondSignalButton);
    r.Method("OnThirdSignalButton", &BattleHud::OnThirdSignalButton);
    r.Method("OnUseItem", &BattleHud::OnUseItem);
    r.Method("OnItemAction", &BattleHud::OnItemAction);
    r.Method("OnCloseCounter", &BattleHud::OnCloseCounter);
    r.Method("RaiseFirstAction", &BattleHud::RaiseFirstAction);
    r.Method("RaiseSecondAction", &BattleHud::RaiseSecondAction);
    r.Method("OnBoosterChargeClicked", &BattleHud::OnBoosterChargeClicked);
    r.Method("PlayCharacterAnimation", &BattleHud::PlayCharacterAnimation);
    r.Method("OnEnable", &BattleHud::OnEnable);
}
