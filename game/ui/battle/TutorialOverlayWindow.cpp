/*
 * Runs the tutorial overlay: it shows a step's text in the mentor panel, switches a coloured shade
 * on and off, and lifts or copies interface elements so that a frame and a hand can point at them.
 * Elements are borrowed, not owned: Lift notes an element's place in the lifted list before it
 * moves, CloneGroup notes its copies in clones, and RestoreLifted undoes both. ShowMessage can run
 * that restore too, so a step shows its text first and lifts afterwards. Input travels the other
 * way: button clicks and shade taps arrive through the calls hooked up in OnEnable and leave as
 * ContinueClicked and TargetTapped.
 */
#include "game/ui/battle/TutorialOverlayWindow.h"

#include "game/boot/content/GameContent.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/ui/battle/PanelSwitcher.h"
#include "game/ui/battle/TutorialShade.h"
#include "game/ui/map/ChapterMapController.h"
#include "game/ui/map/ChapterMapView.h"
#include "game/ui/map/LevelButton.h"
#include "game/ui/map/MapAnchorPoint.h"
#include "game/ui/map/MapChestView.h"
#include "game/ui/map/PlayerMarkerController.h"
#include "game/ui/shop/GameItem.h"
#include "game/ui/shop/ItemSlots.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Canvas.h"
#include "packages/ui/Button.h"

#include "Tarvik/Registration.h"

using ZorvaEngine::Component;
using ZorvaEngine::GameObject;
using ZorvaEngine::Transform;
using ZorvaEngine::Vector3;

namespace Game
{
namespace
{

Tarvik::String* Layer(const char* name)
{
    return Tarvik::String::New(name);
}

Tarvik::Ref<GameObject> ObjectOf(Component* component)
{
    return Tarvik::Ref<GameObject>(Tarvik::Ref<Component>(component)->get_gameObject());
}

Transform* TransformOf(Component* component)
{
    return Tarvik::Ref<Component>(component)->get_transform();
}

Transform* TransformOf(GameObject* object)
{
    return Tarvik::Ref<GameObject>(object)->get_transform();
}

// The booster kind each item step puts into the loadout; 0 for a type that is not one.
int32_t BoosterKindOf(int32_t type)
{
    // The types are not a continuous range: 17 and 20 lie between the item steps but fall to the
    // default and give 0, which PlaceBoosterItem takes as nothing to do.
    switch (type)
    {
    case 16:
        return 1;
    case 18:
        return 2;
    case 19:
        return 3;
    case 21:
        return 4;
    default:
        return 0;
    }
}
} // namespace

// The lists exist from construction on, so a restore or a group search that comes before any step
// works on an empty list and not on null.
TutorialOverlayWindow::TutorialOverlayWindow()
    : targetGroups(Tarvik::New<Tarvik::List<TargetGroup>>()), lifted(Tarvik::New<Tarvik::List<LiftedState>>()),
      clones(Tarvik::New<Tarvik::List<Transform*>>())
{
}

// Sets up the parts that refer to each other: the hand's home is this window's transform, while
// the frame's home is the shade's transform. The hand starts disarmed until SetHandArmed is
// called.
void TutorialOverlayWindow::Initialize()
{
    Tarvik::Ref<PanelSwitcher>(mentor)->Init();
    Tarvik::Ref<TutorialShade> checkedShade(shade);
    checkedShade->SetHandHome(get_transform());
    checkedShade->SetHandArmed(false);
    Tarvik::Ref<TutorialFrame>(frame)->set_Home(checkedShade->get_transform());
}

// Brings the mentor panel to state 0 with its highlight hidden, and ShowMessage shows the
// highlight again. Giving the hand its home here repeats what Initialize does, so the home is
// right even if it was changed in between.
void TutorialOverlayWindow::Prepare()
{
    Tarvik::Ref<PanelSwitcher> panel(mentor);
    panel->MoveHighlight(0, true);
    panel->HideHighlight();
    Tarvik::Ref<TutorialShade>(shade)->SetHandHome(get_transform());
}

// Returns the window itself so that calls can be chained.
TutorialOverlayWindow* TutorialOverlayWindow::SetCamera(ZorvaEngine::Camera* camera)
{
    Tarvik::Ref<TutorialShade>(shade)->set_Camera(camera);
    return this;
}

void TutorialOverlayWindow::OnEnable()
{
    // Both calls are made together and only once, so testing one of them covers the other. They
    // are kept as fields because OnDisable has to remove the same objects that were added here; a
    // new pair on each enable would lose track of the old ones.
    if (m_ContinueCall == nullptr)
    {
        m_ContinueCall = ZorvaEngine::Events::EventCallback::Create<ZorvaEngine::Events::EventCallback>(
            this, &TutorialOverlayWindow::OnContinueClick);
        m_TapCall = Tarvik::Action<bool>::Create(this, &TutorialOverlayWindow::OnShadeTapped);
    }
    Tarvik::Ref<ZorvaEngine::UI::Button>(continueButton)->get_onClick()->AddListener(m_ContinueCall);
    Tarvik::Ref<TutorialShade>(shade)->add_Tapped(m_TapCall);
}

void TutorialOverlayWindow::OnDisable()
{
    // No call object means OnEnable has never run, so there is nothing to unhook.
    if (m_ContinueCall == nullptr)
        return;
    // The button and the shade may already be destroyed when the window is disabled, for instance
    // while a whole scene goes down, so each is tested by itself and one being gone does not stop
    // the other from being unhooked.
    if (Alive(continueButton))
        continueButton->get_onClick()->RemoveListener(m_ContinueCall);
    if (Alive(shade))
        shade->remove_Tapped(m_TapCall);
}

void TutorialOverlayWindow::OnContinueClick()
{
    if (ContinueClicked != nullptr)
        ContinueClicked->Invoke();
}

// Passes the shade's hit flag on unchanged. With no subscriber the delegate is null and the tap is
// dropped.
void TutorialOverlayWindow::OnShadeTapped(bool hit)
{
    if (TargetTapped != nullptr)
        TargetTapped->Invoke(hit);
}

// Reads the button object's own active flag, so the answer can be true while a parent of the
// button is inactive.
bool TutorialOverlayWindow::get_ContinueVisible()
{
    return ObjectOf(continueButton)->get_activeSelf();
}

void TutorialOverlayWindow::SetHandArmed(bool armed)
{
    Tarvik::Ref<TutorialShade>(shade)->SetHandArmed(armed);
}

void TutorialOverlayWindow::MoveHighlight(int32_t state, bool animate)
{
    Tarvik::Ref<PanelSwitcher>(mentor)->MoveHighlight(state, animate);
}

void TutorialOverlayWindow::SetPanelState(int32_t state)
{
    Tarvik::Ref<PanelSwitcher>(mentor)->SetPanelState(state);
}

void TutorialOverlayWindow::SetHintVisible(bool visible)
{
    ObjectOf(hint)->SetActive(visible);
}

// Puts a text into the mentor panel and opens the message panel. A null or empty text returns
// before anything is touched, so a message that is already up stays as it was.
void TutorialOverlayWindow::ShowMessage(Tarvik::String* text)
{
    if (Tarvik::String::IsNullOrEmpty(text))
        return;
    Tarvik::Ref<PanelSwitcher> panel(mentor);
    panel->ShowHighlight();
    Tarvik::Ref<GameObject>(messagePanel)->SetActive(true);
    // The sound marks the start of a conversation, not each line: for three texts in a row it
    // plays once, before the first. HideMessage and ResetAll clear the flag, and the next text
    // sounds again.
    if (!messageShown)
        GameAudioManager::PlaySound(Tarvik::String::New(kMessageSound), 0, 1.0f);
    messageShown = true;
    // A new text ends the previous step's lifts when the window has target groups. Lifting before
    // the text would therefore be undone right here. With no groups set, lifted elements stay up
    // across texts.
    if (Tarvik::Ref<Tarvik::List<TargetGroup>>(targetGroups)->Count() > 0)
        RestoreLifted();
    panel->SetCaption(text);
}

// With keepWindow false the whole window is hidden and the message panel itself is not switched
// off. With true only the message panel and the shade's blocker go, and the window stays for a
// step that has no text.
void TutorialOverlayWindow::HideMessage(bool keepWindow)
{
    Tarvik::Ref<PanelSwitcher>(mentor)->HideHighlight();
    messageShown = false;
    if (!keepWindow)
    {
        Hide();
        return;
    }
    Tarvik::Ref<GameObject>(messagePanel)->SetActive(false);
    Tarvik::Ref<ZorvaEngine::Behaviour>(shadeBlocker)->set_enabled(false);
}

// Mode 0 takes the shade away and gives lifted elements back; any other value turns it on and
// leaves the lifts alone, so a step can change colour without losing its elements. Mode 1 picks
// shadeColour1, and every other non-zero value, such as 2, picks shadeColour2.
void TutorialOverlayWindow::SetShadeMode(int32_t mode)
{
    // This comes before the mode is looked at, so every call ends the step 11 display, whichever
    // mode is asked for.
    if (Alive(step11Object) && step11Object->get_activeSelf())
        step11Object->SetActive(false);
    Tarvik::Ref<TutorialShade> checkedShade(shade);
    Tarvik::Ref<GameObject> shadeObject(checkedShade->get_gameObject());
    // The hand is taken off its target while the shade is still active, before the mode 0 path
    // switches the shade object off.
    if (shadeObject->get_activeSelf())
        checkedShade->PointHandAt(nullptr, Layer(kOverlayLayer));
    Tarvik::Ref<ZorvaEngine::Behaviour> blocker(shadeBlocker);
    if (mode != 0)
    {
        blocker->set_enabled(true);
        shadeObject->SetActive(true);
        SetHintVisible(false);
        checkedShade->SetColor(mode == 1 ? shadeColour1 : shadeColour2);
        return;
    }
    blocker->set_enabled(false);
    shadeObject->SetActive(false);
    RestoreLifted();
}

// Returns the overlay to its idle state. SetShadeMode(0) restores a second time, which finds both
// lists empty and does nothing more. The hint and the hand are cleared here as well, because
// SetShadeMode hides the hint only for non-zero modes and releases the hand only while the shade
// is active.
void TutorialOverlayWindow::ResetAll()
{
    RestoreLifted();
    SetShadeMode(0);
    SetHintVisible(false);
    Tarvik::Ref<PanelSwitcher>(mentor)->Reset();
    messageShown = false;
    Tarvik::Ref<TutorialShade> checkedShade(shade);
    checkedShade->SetHandArmed(false);
    checkedShade->PointHandAt(nullptr, Layer(kOverlayLayer));
}

// Records where an element belongs, then moves it under newParent if there is one. With a null
// newParent it only records, and the caller does the move. The record must be taken before any
// change to parent, position or active flag, since RestoreLifted writes back exactly what was read
// here.
void TutorialOverlayWindow::Lift(Component* element, Component* newParent)
{
    if (!Alive(element))
        return;
    Transform* transform = element->get_transform();
    LiftedState state{};
    state.transform = transform;
    state.parent = transform->get_parent();
    state.siblingIndex = transform->GetSiblingIndex();
    state.localPosition = transform->get_localPosition();
    state.active = ObjectOf(transform)->get_activeSelf();
    Tarvik::Ref<Tarvik::List<LiftedState>>(lifted)->Add(state);
    if (!Alive(newParent))
        return;
    // The element keeps its world position under the new parent, which changes its local values;
    // the scale is then set to 1 explicitly.
    transform->SetParent(newParent->get_transform(), true);
    transform->set_localScale(Vector3(1, 1, 1));
}

// One container serves all lifts of a step. While it is alive the parent argument is ignored, and
// RestoreLifted drops it so that the next map step makes a new one under its own map.
void TutorialOverlayWindow::EnsureLiftContainer(Component* parent)
{
    if (Alive(liftContainer))
        return;
    liftContainer = Tarvik::Cast<Component>(ZorvaEngine::Object::Instantiate(
        Tarvik::Ref<Component>(liftContainerPrefab).operator->(), TransformOf(parent)));
}

// Undoes a step: destroys the copies, then puts each lifted element back. It can be called at any
// time, because both lists are cleared and a second call has nothing left to undo.
void TutorialOverlayWindow::RestoreLifted()
{
    Tarvik::Ref<Tarvik::List<Transform*>> copies(clones);
    for (int32_t i = copies->Count() - 1; i >= 0; --i)
        if (Alive((*copies)[i]))
            ZorvaEngine::Object::Destroy((*copies)[i]->get_gameObject());
    copies->Clear();
    Tarvik::Ref<Tarvik::List<LiftedState>> records(lifted);
    if (records->Count() == 0)
        return;
    // Runs backwards because each index was read after the earlier elements had left. Siblings at
    // 2 and 3 lifted in turn are recorded as 2 and 2: putting the second back at 2 and then the
    // first at 2 pushes the second to 3 again. An element lifted twice also ends at its oldest
    // record, the true home.
    for (int32_t i = records->Count() - 1; i >= 0; --i)
    {
        const LiftedState state = (*records)[i];
        // An element destroyed during the step has no place to go back to; its record is skipped
        // and dropped with the rest.
        if (!Alive(state.transform))
            continue;
        ObjectOf(state.transform)->SetActive(state.active);
        // The parent comes first: sibling index and local position mean something only under the
        // original parent, and a move that keeps the world position would overwrite a local
        // position set earlier.
        state.transform->SetParent(state.parent, true);
        state.transform->SetSiblingIndex(state.siblingIndex);
        state.transform->set_localScale(Vector3(1, 1, 1));
        state.transform->set_localPosition(state.localPosition);
    }
    records->Clear();
    if (Alive(liftContainer))
        ZorvaEngine::Object::Destroy(liftContainer->get_gameObject());
    // Destroying waits for the frame's end: a lift in the same frame must not land in the dying container.
    liftContainer = nullptr;
    Tarvik::Ref<TutorialFrame>(frame)->Attach(nullptr, true);
}

// Lifted elements sit under objects of this overlay, so they go back to their own parents here and
// do not vanish with it.
void TutorialOverlayWindow::OnHiding()
{
    RestoreLifted();
}

// Returns the list's own element, not a copy, so the pointer is for use before the list changes.
// If two groups share a key the first one wins.
TargetGroup* TutorialOverlayWindow::FindGroup(int32_t type)
{
    Tarvik::Ref<Tarvik::List<TargetGroup>> groups(targetGroups);
    for (int32_t i = 0; i < groups->Count(); ++i)
        if ((*groups)[i].key == type)
            return &(*groups)[i];
    return nullptr;
}

Transform* TutorialOverlayWindow::ShadeTransform()
{
    return Tarvik::Ref<TutorialShade>(shade)->get_transform();
}

// Moves a group's living targets under the shade's transform. True means only that the group
// exists: with all its targets destroyed it still returns true and lifts nothing, so callers check
// for themselves.
bool TutorialOverlayWindow::LiftGroupTargets(int32_t type)
{
    TargetGroup* group = FindGroup(type);
    if (group == nullptr)
        return false;
    Transform* above = ShadeTransform();
    Tarvik::Ref<Tarvik::Array<Transform*>> targets(group->targets);
    for (int32_t i = 0; i < targets->Length(); ++i)
    {
        Transform* target = (*targets)[i];
        if (!Alive(target))
            continue;
        // Recorded without a parent and moved by hand, so unlike a lift into the container the
        // scale is not set to 1 on the way up.
        Lift(target, nullptr);
        target->SetParent(above, true);
    }
    return true;
}

// Needs EnsureLiftContainer first: without a living container, Lift would record the element but
// leave it where it is.
void TutorialOverlayWindow::LiftIntoContainer(Component* element)
{
    Lift(element, liftContainer);
}

void TutorialOverlayWindow::FrameOn(Transform* target, bool moveHome)
{
    Tarvik::Ref<TutorialFrame>(frame)->Attach(target, moveHome);
}

void TutorialOverlayWindow::HandOn(Transform* target, const char* layer)
{
    Tarvik::Ref<TutorialShade>(shade)->PointHandAt(target, Layer(layer));
}

void TutorialOverlayWindow::PointAtMapElement(int32_t type, bool showHand)
{
    // Filters before the map is touched, so other types work even when no map is open. The list
    // must match the cases below; a new case has no effect until its type is added here.
    if (type != 8 && type != 9 && type != 15 && type != 26 && type != 31 && type != 32)
        return;
    Tarvik::Ref<ChapterMapController> controller(mapController);
    Tarvik::Ref<ChapterMapView> map(controller->get_CurrentMapView());
    // Steps 9 and 31 use chest 0, steps 26 and 32 use chest 1, so the latter two need a map with
    // at least two chests.
    auto chest = [&map](int32_t index)
    { return Tarvik::Ref<MapChestView>((*Tarvik::Ref(map->get_ChestViews()))[index]); };
    switch (type)
    {
    case 8:
    {
        // The level button and the player marker are lifted together, so the marker stays with its
        // level. The frame goes on the button.
        EnsureLiftContainer(map.operator->());
        LevelButton* first = (*Tarvik::Ref(map->get_LevelButtons()))[0];
        LiftIntoContainer(first);
        LiftIntoContainer(Tarvik::Ref<PlayerMarkerController>(markerController)->get_MarkerView());
        FrameOn(TransformOf(first), false);
        break;
    }
    case 9:
    {
        EnsureLiftContainer(map.operator->());
        Tarvik::Ref<MapChestView> first = chest(0);
        Transform* bar = TransformOf(first->get_BarObject());
        LiftIntoContainer(bar);
        FrameOn(bar, true);
        controller->FocusChest(first->get_ChestId());
        break;
    }
    case 15:
    {
        EnsureLiftContainer(map.operator->());
        MapAnchorPoint* anchor = map->get_HomeAnchor();
        LiftIntoContainer(anchor);
        // The whole anchor is lifted, but frame and hand go to its first child, so the anchor
        // needs at least one.
        Transform* mark = TransformOf(anchor)->GetChild(0);
        FrameOn(mark, true);
        if (showHand)
            HandOn(mark, kMapLayer);
        break;
    }
    case 26:
    {
        // This chest stays in its place on the map; only the frame and the hand come to it.
        Transform* second = TransformOf(chest(1).operator->());
        FrameOn(second, true);
        if (showHand)
            HandOn(second, kOverlayLayer);
        break;
    }
    case 31:
    {
        EnsureLiftContainer(map.operator->());
        Tarvik::Ref<MapChestView> first = chest(0);
        Transform* done = TransformOf(first->get_DoneObject());
        FrameOn(done, true);
        if (showHand)
            HandOn(done, kMapLayer);
        controller->FocusChest(first->get_ChestId());
        break;
    }
    case 32:
    {
        EnsureLiftContainer(map.operator->());
        Tarvik::Ref<MapChestView> second = chest(1);
        GameObject* stripObject = second->get_RewardStripObject();
        Transform* strip = TransformOf(stripObject);
        LiftIntoContainer(strip);
        FrameOn(strip, true);
        if (showHand)
            HandOn(strip, kMapLayer);
        controller->FocusChest(second->get_ChestId());
        // A strip without a canvas of its own skips this and keeps its place in the drawing order
        // of its parent.
        if (auto* canvas = stripObject->GetComponent<ZorvaEngine::Canvas>(); Alive(canvas))
            canvas->set_sortingOrder(kStripSortingOrder);
        break;
    }
    }
}

void TutorialOverlayWindow::LiftGroup(int32_t type, bool showHand, bool frameIt)
{
    // The count is tested as well because a group whose targets are all destroyed is still found,
    // and there would be no first record to read.
    if (!LiftGroupTargets(type) || lifted->Count() == 0)
        return;
    // The first record of the step, which is an earlier step's element while that one is still lifted.
    Transform* first = (*lifted)[0].transform;
    if (frameIt)
        FrameOn(first, true);
    if (showHand)
        HandOn(first, kOverlayLayer);
}

// Lifts the whole of group 29 but frames one child of its first target: childIndex 2 frames that
// target's third child. The index is not checked here, so the caller must pass one that exists.
void TutorialOverlayWindow::LiftGroupChild(int32_t childIndex)
{
    constexpr int32_t kChildGroup = 29;
    if (!LiftGroupTargets(kChildGroup))
        return;
    // The second search cannot come back null, since LiftGroupTargets has just found the same key.
    Tarvik::Ref<Tarvik::Array<Transform*>> targets(FindGroup(kChildGroup)->targets);
    if (targets->Length() == 0)
        return;
    FrameOn(Tarvik::Ref<Transform>((*targets)[0])->GetChild(childIndex), true);
}

// Shows copies above the shade while the originals stay where they are, so no place has to be
// recorded. The copies live until the next RestoreLifted.
void TutorialOverlayWindow::CloneGroup(int32_t type, bool showHand, bool frameIt)
{
    TargetGroup* group = FindGroup(type);
    if (group == nullptr)
        return;
    Transform* above = ShadeTransform();
    Tarvik::Ref<Tarvik::Array<Transform*>> targets(group->targets);
    for (int32_t i = 0; i < targets->Length(); ++i)
    {
        Transform* target = (*targets)[i];
        if (!Alive(target))
            continue;
        auto* copy = Tarvik::Cast<Transform>(ZorvaEngine::Object::Instantiate(target, above));
        // The copy has a different parent from its original, so the world position is carried over
        // to make it cover the original.
        copy->set_position(target->get_position());
        clones->Add(copy);
    }
    if (clones->Count() == 0)
        return;
    // This is the oldest copy still listed, which belongs to an earlier call if nothing was
    // restored in between.
    Transform* first = (*clones)[0];
    if (frameIt)
        FrameOn(first, true);
    if (showHand)
        HandOn(first, kOverlayLayer);
}

void TutorialOverlayWindow::LiftGroupToCorner()
{
    constexpr int32_t kCornerGroup = 20;
    TargetGroup* group = FindGroup(kCornerGroup);
    if (group == nullptr)
        return;
    Tarvik::Ref<Tarvik::Array<Transform*>> targets(group->targets);
    for (int32_t i = 0; i < targets->Length(); ++i)
    {
        Transform* target = (*targets)[i];
        if (!Alive(target))
            continue;
        Lift(target, nullptr);
        // A target may be inactive at home and is shown for the step. Lift has already noted the
        // old flag, so the restore hides it again.
        ObjectOf(target)->SetActive(true);
        // Set while the target is still under its old parent, so the corner is measured from
        // there; the move that follows keeps the resulting world position.
        target->set_localPosition(Vector3(kCornerX, kCornerY, 0));
        target->SetParent(get_transform(), true);
    }
    if (lifted->Count() > 0)
        FrameOn((*lifted)[0].transform, true);
}

// Puts one free level 1 booster into the loadout and points the hand at its slot. Type 19, for
// example, gives kind 3, so the item is created as (3, 1) and the slot is looked up with the same
// pair.
void TutorialOverlayWindow::PlaceBoosterItem(int32_t type)
{
    const int32_t kind = BoosterKindOf(type);
    if (kind == 0)
        return;
    GameItem* item = GameItem::Create(kind, 1);
    Tarvik::List<ItemDefinition*>* definitions = GameContent::Load()->get_ItemDefinitions();
    // Takes the first definition that matches both kind and level. If none does, the item is
    // placed without one being set here.
    for (int32_t i = 0; i < definitions->Count(); ++i)
    {
        ItemDefinition* definition = (*definitions)[i];
        if (definition->Kind == item->get_Kind() && definition->Level == item->get_Level())
        {
            item->SetDefinition(definition);
            break;
        }
    }
    item->set_IsFree(true);
    Tarvik::Ref<ItemSlotList> slots(slotList);
    slots->Place(item);
    Tarvik::Ref<ItemSlotView> slot(slots->FindSlot(item->get_Kind(), 1));
    Transform* target = TransformOf(slot.operator->())->GetChild(0);
    // Lift has to come before SetParent, or the shade would be recorded as the element's home.
    Lift(target, nullptr);
    target->SetParent(ShadeTransform(), true);
    HandOn(target, kOverlayLayer);
}

// Fires the click listeners of chest 0 directly, so the chest reacts as to a tap without any
// pointer input having to reach it.
void TutorialOverlayWindow::PressFirstChest()
{
    Tarvik::Ref<ChapterMapView> map(Tarvik::Ref<ChapterMapController>(mapController)->get_CurrentMapView());
    Tarvik::Ref<MapChestView> first((*Tarvik::Ref(map->get_ChestViews()))[0]);
    Tarvik::Ref<ZorvaEngine::UI::Button>(first->get_Button())->get_onClick()->Invoke();
}

// Call this after SetShadeMode, which switches this object off again in every mode.
void TutorialOverlayWindow::ShowStep11()
{
    SetHintVisible(false);
    Tarvik::Ref<GameObject>(step11Object)->SetActive(true);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(TargetGroup, kGameImage, "Game", "TargetGroup")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("key", &TargetGroup::key);
    r.Field("targets", &TargetGroup::targets);
}

// RestoreLifted works from these values. Scale is not among them and goes back to 1, so an element
// to be lifted should have scale 1 at home.
TARVIK_REGISTER(LiftedState, kGameImage, "Game", "LiftedState")
{
    r.Field("transform", &LiftedState::transform);
    r.Field("parent", &LiftedState::parent);
    r.Field("siblingIndex", &LiftedState::siblingIndex);
    r.Field("localPosition", &LiftedState::localPosition);
    r.Field("active", &LiftedState::active);
}

TARVIK_REGISTER(ITutorialOverlay, kGameImage, "Game", "ITutorialOverlay")
{
    r.Method("add_ContinueRequested", &ITutorialOverlay::add_ContinueRequested);
    r.Method("remove_ContinueRequested", &ITutorialOverlay::remove_ContinueRequested);
    r.Method("add_PointerTapped", &ITutorialOverlay::add_PointerTapped);
    r.Method("remove_PointerTapped", &ITutorialOverlay::remove_PointerTapped);
    r.Method("Prepare", &ITutorialOverlay::Prepare);
    r.Method("SetPointerCamera", &ITutorialOverlay::SetPointerCamera);
    r.Method("get_IsShowingText", &ITutorialOverlay::get_IsShowingText);
    r.Method("get_IsTapAreaActive", &ITutorialOverlay::get_IsTapAreaActive);
    r.Method("ShowText", &ITutorialOverlay::ShowText);
    r.Method("SetPanelAnchor", &ITutorialOverlay::SetPanelAnchor);
    r.Method("SetPortrait", &ITutorialOverlay::SetPortrait);
    r.Method("SetDimMode", &ITutorialOverlay::SetDimMode);
    r.Method("SetContinueVisible", &ITutorialOverlay::SetContinueVisible);
    r.Method("Hide", &ITutorialOverlay::Hide);
    r.Method("ClearView", &ITutorialOverlay::ClearView);
    r.Method("SetPointerVisible", &ITutorialOverlay::SetPointerVisible);
    r.Method("PressFocusedTarget", &ITutorialOverlay::PressFocusedTarget);
    r.Method("LiftTargets", &ITutorialOverlay::LiftTargets);
    r.Method("CopyTargets", &ITutorialOverlay::CopyTargets);
    r.Method("FocusGameObjects", &ITutorialOverlay::FocusGameObjects);
    r.Method("FocusBoosterSlot", &ITutorialOverlay::FocusBoosterSlot);
    r.Method("FocusPresetGroup", &ITutorialOverlay::FocusPresetGroup);
    r.Method("FocusSwipeGroup", &ITutorialOverlay::FocusSwipeGroup);
    r.Method("ShowSecondPanel", &ITutorialOverlay::ShowSecondPanel);
}

TARVIK_REGISTER(TutorialOverlayWindow, kGameImage, "Game", "TutorialOverlayWindow")
{
    r.Implements<ITutorialOverlay>();
    r.Method("Prepare", &TutorialOverlayWindow::Prepare);
    r.Field("messageShown", &TutorialOverlayWindow::messageShown);
    // Both controllers come in by injection. PointAtMapElement and PressFirstChest depend on the
    // map controller; the marker controller is needed for type 8 only.
    Zorva::Kits::InjectField(r, "mapController", &TutorialOverlayWindow::mapController);
    Zorva::Kits::InjectField(r, "markerController", &TutorialOverlayWindow::markerController);
    r.Field("frame", &TutorialOverlayWindow::frame);
    r.Field("liftContainerPrefab", &TutorialOverlayWindow::liftContainerPrefab);
    r.Field("hint", &TutorialOverlayWindow::hint);
    r.Field("mentor", &TutorialOverlayWindow::mentor);
    r.Field("targetGroups", &TutorialOverlayWindow::targetGroups);
    r.Field("continueButton", &TutorialOverlayWindow::continueButton);
    r.Field("messagePanel", &TutorialOverlayWindow::messagePanel);
    r.Field("shadeBlocker", &TutorialOverlayWindow::shadeBlocker);
    r.Field("shade", &TutorialOverlayWindow::shade);
    r.Field("slotList", &TutorialOverlayWindow::slotList);
    r.Field("shadeColour1", &TutorialOverlayWindow::shadeColour1);
    r.Field("shadeColour2", &TutorialOverlayWindow::shadeColour2);
    r.Field("step11Object", &TutorialOverlayWindow::step11Object);
    // This list, the copies and the container are the state of the running step, which
    // RestoreLifted clears.
    r.Field("lifted", &TutorialOverlayWindow::lifted);
    r.Field("clones", &TutorialOverlayWindow::clones);
    r.Field("liftContainer", &TutorialOverlayWindow::liftContainer);
    r.Field("ContinueClicked", &TutorialOverlayWindow::ContinueClicked);
    r.Field("TargetTapped", &TutorialOverlayWindow::TargetTapped);
    r.Method("get_Id", &TutorialOverlayWindow::get_Id);
    r.Method("get_ShowSound", &TutorialOverlayWindow::get_ShowSound);
    r.Method("get_HideSound", &TutorialOverlayWindow::get_HideSound);
    r.Method("Initialize", &TutorialOverlayWindow::Initialize);
    r.Method("SetCamera", &TutorialOverlayWindow::SetCamera);
    r.Method("OnEnable", &TutorialOverlayWindow::OnEnable);
    r.Method("OnDisable", &TutorialOverlayWindow::OnDisable);
    r.Method("OnContinueClick", &TutorialOverlayWindow::OnContinueClick);
    r.Method("OnShadeTapped", &TutorialOverlayWindow::OnShadeTapped);
    r.Method("add_ContinueClicked", &TutorialOverlayWindow::add_ContinueClicked);
    r.Method("remove_ContinueClicked", &TutorialOverlayWindow::remove_ContinueClicked);
    r.Method("add_TargetTapped", &TutorialOverlayWindow::add_TargetTapped);
    r.Method("remove_TargetTapped", &TutorialOverlayWindow::remove_TargetTapped);
    r.Method("get_ContinueVisible", &TutorialOverlayWindow::get_ContinueVisible);
    r.Method("get_MessageShown", &TutorialOverlayWindow::get_MessageShown);
    r.Method("set_MessageShown", &TutorialOverlayWindow::set_MessageShown);
    r.Method("SetHandArmed", &TutorialOverlayWindow::SetHandArmed);
    r.Method("MoveHighlight", &TutorialOverlayWindow::MoveHighlight);
    r.Method("SetPanelState", &TutorialOverlayWindow::SetPanelState);
    r.Method("SetHintVisible", &TutorialOverlayWindow::SetHintVisible);
    r.Method("ShowMessage", &TutorialOverlayWindow::ShowMessage);
    r.Method("HideMessage", &TutorialOverlayWindow::HideMessage);
    r.Method("SetShadeMode", &TutorialOverlayWindow::SetShadeMode);
    r.Method("ResetAll", &TutorialOverlayWindow::ResetAll);
    r.Method("Lift", &TutorialOverlayWindow::Lift);
    r.Method("EnsureLiftContainer", &TutorialOverlayWindow::EnsureLiftContainer);
    r.Method("RestoreLifted", &TutorialOverlayWindow::RestoreLifted);
    r.Method("PointAtMapElement", &TutorialOverlayWindow::PointAtMapElement);
    r.Method("LiftGroup", &TutorialOverlayWindow::LiftGroup);
    r.Method("LiftGroupChild", &TutorialOverlayWindow::LiftGroupChild);
    r.Method("CloneGroup", &TutorialOverlayWindow::CloneGroup);
    r.Method("LiftGroupToCorner", &TutorialOverlayWindow::LiftGroupToCorner);
    r.Method("PlaceBoosterItem", &TutorialOverlayWindow::PlaceBoosterItem);
    r.Method("PressFirstChest", &TutorialOverlayWindow::PressFirstChest);
    r.Method("ShowStep11", &TutorialOverlayWindow::ShowStep11);
}
