/*
 * Keeps a shared registry of enabled controls, tracks pointer and selection flags on each one, and
 * turns them into a visual state. Pointer and selection handlers change a flag, then
 * EvaluateAndTransitionToSelectionState picks the state and DoStateTransition shows it as a tint,
 * a sprite or an animation trigger. A move event goes through OnMove to a neighbour, taken from an
 * explicit link or from a geometric search of the registry. OnEnable appends to the registry and
 * OnDisable only marks the entry, so code that walks the registry purges it first when it is
 * dirty. The closing blocks describe the types by name for reflection and serialization.
 */
#include "packages/ui/Selectable.h"

#include "packages/ui/Core/Graphic.h"
#include "packages/ui/Core/PropertySetters.h"
#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/EventSystem.h"
#include "packages/ui/Image.h"

#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "packages/ui/Core/FormerNames.h"

#include "Tarvik/Registration.h"

#include <limits>

namespace ZorvaEngine::UI
{
// Only the first s_SelectableCount slots are meaningful. Slots past that are spare capacity and
// may still hold pointers to entries that were removed, so loops must stop at the count and not at
// the array length.
Tarvik::Array<Selectable*>* Selectable::s_Selectables = nullptr;
int32_t Selectable::s_SelectableCount = 0;
// Set by OnDisable and cleared by the purge. While it is true, the counted part of the registry
// may contain disabled controls and the count may be too high.
bool Selectable::s_IsDirty = false;

namespace
{
// Creates the array on first use, so nothing is allocated during static initialization. The
// starting capacity must not be zero, because OnEnable grows the array by doubling its length.
Tarvik::Array<Selectable*>* Registry()
{
    if (Selectable::s_Selectables == nullptr)
        Selectable::s_Selectables = Tarvik::Array<Selectable*>::New(10);
    return Selectable::s_Selectables;
}

// Compares addresses only, without the op_Implicit check used elsewhere, so a reference to an
// object that fails that check still differs from null.
bool SameObject(Object* a, Object* b)
{
    return a == b;
}
} // namespace

// The constructor starts each control with this value, so a new control finds its neighbours by
// mode and not through links.
Navigation Navigation::get_defaultNavigation()
{
    Navigation navigation{};
    navigation.m_Mode = Mode::Automatic;
    return navigation;
}

// Compares the links even when the mode does not use them: two Automatic values with different up
// links are unequal.
bool Navigation::Equals(const Navigation& other) const
{
    return m_Mode == other.m_Mode && SameObject(m_SelectOnUp, other.m_SelectOnUp) &&
           SameObject(m_SelectOnDown, other.m_SelectOnDown) && SameObject(m_SelectOnLeft, other.m_SelectOnLeft) &&
           SameObject(m_SelectOnRight, other.m_SelectOnRight);
}

bool SpriteState::Equals(const SpriteState& other) const
{
    return m_HighlightedSprite == other.m_HighlightedSprite && m_PressedSprite == other.m_PressedSprite &&
           m_SelectedSprite == other.m_SelectedSprite && m_DisabledSprite == other.m_DisabledSprite;
}

// Each control gets its own trigger set, so editing one does not affect another, and its own list
// that OnCanvasGroupChanged refills instead of allocating a new one per call.
Selectable::Selectable()
    : m_Navigation(Navigation::get_defaultNavigation()), m_Colors(ColorBlock::get_defaultColorBlock()),
      m_AnimationTriggers(Tarvik::New<AnimationTriggers>()), m_CanvasGroupCache(Tarvik::New<Tarvik::List<Component*>>())
{
}

// Returns a snapshot sized exactly to the live entries. The caller may reorder or keep it;
// controls enabled or disabled later do not show up in it.
Tarvik::Array<Selectable*>* Selectable::get_allSelectablesArray()
{
    // Must come before the copy is sized, since the purge lowers s_SelectableCount.
    if (s_IsDirty)
        RemoveDisabledSelectables();
    auto* copy = Tarvik::Array<Selectable*>::New(s_SelectableCount);
    for (int32_t i = 0; i < s_SelectableCount; ++i)
        (*copy)[i] = (*Registry())[i];
    return copy;
}

Tarvik::List<Selectable*>* Selectable::get_allSelectables()
{
    Tarvik::Array<Selectable*>* all = get_allSelectablesArray();
    auto* list = Tarvik::New<Tarvik::List<Selectable*>>();
    for (Selectable* selectable : *all)
        list->Add(selectable);
    return list;
}

// Fills the caller's array and returns how many slots were written. With 8 live controls, an array
// of 3 receives 3, while an array of 10 receives 8 and keeps whatever was in its last two slots,
// so callers must rely on the returned count.
int32_t Selectable::AllSelectablesNoAlloc(Tarvik::Array<Selectable*>* selectables)
{
    if (s_IsDirty)
        RemoveDisabledSelectables();
    const int32_t count = std::min(selectables->Length(), s_SelectableCount);
    for (int32_t i = 0; i < count; ++i)
        (*selectables)[i] = (*Registry())[i];
    return count;
}

// Compacts the registry in place. Survivors can change position, so nothing may depend on registry
// order or hold an index across a purge.
void Selectable::RemoveDisabledSelectables()
{
    Tarvik::Array<Selectable*>& registry = *Registry();
    // Walking backwards means the entry moved down from the end has already been checked. With A,
    // B, C, D where B and D are disabled: D is dropped at index 3, C is kept, B at index 1 is
    // overwritten by C, and A, C remain with a count of 2.
    for (int32_t i = s_SelectableCount - 1; i >= 0; --i)
    {
        Selectable* entry = registry[i];
        // The object check comes first so that the flag is not read through an entry that fails
        // it.
        if (!Object::op_Implicit(entry) || entry->m_PendingRemoval)
        {
            --s_SelectableCount;
            // Swapping the last survivor down keeps the cost at one move per removal.
            registry[i] = registry[s_SelectableCount];
        }
    }
    s_IsDirty = false;
}

// The helper's result tells whether the value differed, and OnSetProperty runs only then, so
// assigning an equal value triggers no visual update. The other setters built on the helper follow
// the same pattern.
void Selectable::set_navigation(Navigation value)
{
    if (SetPropertyUtility::SetStruct(m_Navigation, value))
        OnSetProperty();
}

void Selectable::set_transition(Transition value)
{
    if (SetPropertyUtility::SetStruct(m_Transition, value))
        OnSetProperty();
}

void Selectable::set_colors(ColorBlock value)
{
    if (SetPropertyUtility::SetStruct(m_Colors, value))
        OnSetProperty();
}

void Selectable::set_spriteState(SpriteState value)
{
    if (SetPropertyUtility::SetStruct(m_SpriteState, value))
        OnSetProperty();
}

void Selectable::set_animationTriggers(AnimationTriggers* value)
{
    if (SetPropertyUtility::SetClass(m_AnimationTriggers, value))
        OnSetProperty();
}

void Selectable::set_targetGraphic(Graphic* value)
{
    if (SetPropertyUtility::SetClass(m_TargetGraphic, value))
        OnSetProperty();
}

void Selectable::set_interactable(bool value)
{
    if (!SetPropertyUtility::SetStruct(m_Interactable, value))
        return;
    EventSystem* eventSystem = EventSystem::get_current();
    // m_Interactable already holds the new value here. A control that was just switched off gives
    // up the selection, otherwise the event system would go on naming a control that cannot be
    // used.
    if (!m_Interactable && Object::op_Implicit(eventSystem) &&
        eventSystem->get_currentSelectedGameObject() == get_gameObject())
        eventSystem->SetSelectedGameObject(nullptr);
    OnSetProperty();
}

// Yields null when the target graphic is some other kind of graphic, in which case DoSpriteSwap
// does nothing.
Image* Selectable::get_image()
{
    return Tarvik::As<Image>(static_cast<Tarvik::Object*>(m_TargetGraphic));
}

// Looked up on each call and not cached, so an animator added or removed later is picked up.
Animator* Selectable::get_animator()
{
    return GetComponent<Animator>();
}

// Writes the same field as set_targetGraphic but without OnSetProperty, so the new image does not
// take on the current state's look until the next transition.
void Selectable::set_image(Image* value)
{
    m_TargetGraphic = value;
}

// The order of the tests is the priority, since several flags can be true at once. A selected
// control under the pointer is Selected and not Highlighted, and holding the button on it makes it
// Pressed.
Selectable::SelectionState Selectable::get_currentSelectionState()
{
    if (!IsInteractable())
        return SelectionState::Disabled;
    if (isPointerDown)
        return SelectionState::Pressed;
    if (hasSelection)
        return SelectionState::Selected;
    if (isPointerInside)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

bool Selectable::IsHighlighted()
{
    if (!IsActive() || !IsInteractable())
        return false;
    return isPointerInside && !isPointerDown && !hasSelection;
}

bool Selectable::IsPressed()
{
    if (!IsActive() || !IsInteractable())
        return false;
    return isPointerDown;
}

// The handlers store their flag before calling this, so the flag stays correct even when the early
// return skips the visual change. Because of that return, this path does not apply the Disabled
// look.
void Selectable::EvaluateAndTransitionToSelectionState()
{
    if (!IsActive() || !IsInteractable())
        return;
    DoStateTransition(get_currentSelectionState(), false);
}

// Drops the flags and then neutralizes whichever effect is in use: a white tint with no fade, no
// override sprite, or the normal trigger. It calls the effect methods directly because
// DoStateTransition returns early for an object inactive in the hierarchy, as it can be when
// OnDisable calls this.
void Selectable::InstantClearState()
{
    isPointerInside = false;
    isPointerDown = false;
    hasSelection = false;
    switch (m_Transition)
    {
    case Transition::ColorTint:
        StartColorTween(Color::get_white(), true);
        break;
    case Transition::SpriteSwap:
        DoSpriteSwap(nullptr);
        break;
    case Transition::Animation:
        TriggerAnimation(m_AnimationTriggers != nullptr ? m_AnimationTriggers->m_NormalTrigger : nullptr);
        break;
    default:
        break;
    }
}

// Collects the colour, sprite and trigger for the state first, then lets m_Transition choose which
// one is applied. The values that the chosen effect does not need are simply dropped.
void Selectable::DoStateTransition(SelectionState state, bool instant)
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    // These starting values survive only for a state outside the five cases below.
    Color tintColor = Color::get_black();
    Sprite* transitionSprite = nullptr;
    Tarvik::String* triggerName = Tarvik::String::New("");
    AnimationTriggers* triggers = m_AnimationTriggers;
    switch (state)
    {
    case SelectionState::Normal:
        tintColor = m_Colors.m_NormalColor;
        // Without a trigger set the name becomes null, which TriggerAnimation rejects before it
        // touches m_AnimationTriggers.
        triggerName = triggers != nullptr ? triggers->m_NormalTrigger : nullptr;
        break;
    case SelectionState::Highlighted:
        tintColor = m_Colors.m_HighlightedColor;
        transitionSprite = m_SpriteState.m_HighlightedSprite;
        triggerName = triggers != nullptr ? triggers->m_HighlightedTrigger : nullptr;
        break;
    case SelectionState::Pressed:
        tintColor = m_Colors.m_PressedColor;
        transitionSprite = m_SpriteState.m_PressedSprite;
        triggerName = triggers != nullptr ? triggers->m_PressedTrigger : nullptr;
        break;
    case SelectionState::Selected:
        tintColor = m_Colors.m_SelectedColor;
        transitionSprite = m_SpriteState.m_SelectedSprite;
        triggerName = triggers != nullptr ? triggers->m_SelectedTrigger : nullptr;
        break;
    case SelectionState::Disabled:
        tintColor = m_Colors.m_DisabledColor;
        transitionSprite = m_SpriteState.m_DisabledSprite;
        triggerName = triggers != nullptr ? triggers->m_DisabledTrigger : nullptr;
        break;
    }
    switch (m_Transition)
    {
    case Transition::ColorTint:
        // The multiplier lets a tint exceed the stored colour: a channel of 0.5 with a multiplier
        // of 2 reaches 1.0.
        StartColorTween(tintColor * m_Colors.m_ColorMultiplier, instant);
        break;
    case Transition::SpriteSwap:
        // Normal assigns no sprite, so returning to it passes null and clears the override left by
        // the previous state.
        DoSpriteSwap(transitionSprite);
        break;
    case Transition::Animation:
        TriggerAnimation(triggerName);
        break;
    default:
        break;
    }
}

void Selectable::StartColorTween(Color targetColor, bool instant)
{
    if (!Object::op_Implicit(m_TargetGraphic))
        return;
    m_TargetGraphic->CrossFadeColor(targetColor, instant ? 0.0f : m_Colors.m_FadeDuration, true, true);
}

void Selectable::DoSpriteSwap(Sprite* newSprite)
{
    Image* image = get_image();
    if (!Object::op_Implicit(image))
        return;
    image->set_overrideSprite(newSprite);
}

void Selectable::TriggerAnimation(Tarvik::String* triggername)
{
    Animator* animator = get_animator();
    // A non-null name also protects the resets below: both callers here take the name from
    // m_AnimationTriggers, so a name implies that the set exists.
    if (m_Transition != Transition::Animation || !Object::op_Implicit(animator) ||
        !animator->get_isActiveAndEnabled() || !animator->get_hasBoundPlayables() || triggername == nullptr ||
        triggername->Length() == 0)
        return;
    // An animator trigger stays set until a transition consumes it. Clearing all five first keeps
    // a leftover, such as Highlighted after a quick move to Pressed, from firing later and pulling
    // the animation into an old state.
    animator->ResetTrigger(m_AnimationTriggers->get_normalTrigger());
    animator->ResetTrigger(m_AnimationTriggers->get_highlightedTrigger());
    animator->ResetTrigger(m_AnimationTriggers->get_pressedTrigger());
    animator->ResetTrigger(m_AnimationTriggers->get_selectedTrigger());
    animator->ResetTrigger(m_AnimationTriggers->get_disabledTrigger());
    animator->SetTrigger(triggername);
}

// Climbs from this object towards the root and works out whether the canvas groups on the way
// allow interaction. One group that forbids it is enough, unless a nearer group cuts the climb
// short by ignoring its parents.
void Selectable::OnCanvasGroupChanged()
{
    bool groupAllowInteraction = true;
    Transform* t = get_transform();
    while (t != nullptr)
    {
        t->GetComponents(Tarvik::TypeOf<CanvasGroup>(), m_CanvasGroupCache);
        bool shouldBreak = false;
        for (int32_t i = 0; i < m_CanvasGroupCache->Count(); ++i)
        {
            // The cast holds because the list was filled by asking for CanvasGroup only.
            auto* group = static_cast<CanvasGroup*>((*m_CanvasGroupCache)[i]);
            if (!group->get_interactable())
            {
                groupAllowInteraction = false;
                shouldBreak = true;
            }
            // Ends the climb after this level, but the other groups on the same object are still
            // examined. If this object's group allows interaction and ignores its parents, a
            // parent group that forbids it has no effect.
            if (group->get_ignoreParentGroups())
                shouldBreak = true;
        }
        if (shouldBreak)
            break;
        t = t->get_parent();
    }
    // Groups can change without affecting the outcome, so the visual update runs only when the
    // combined answer flips.
    if (groupAllowInteraction != m_GroupsAllowInteraction)
    {
        m_GroupsAllowInteraction = groupAllowInteraction;
        OnSetProperty();
    }
}

// Explicit mode returns its link as it is, even null, with no fallback to the search. Otherwise
// bit 1 of the mode enables horizontal search and bit 2 vertical, so a mode with both bits passes
// both tests. The direction turns with the control: after a quarter turn counter-clockwise, left
// searches downwards in world space.
Selectable* Selectable::FindSelectableOnLeft()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Explicit)
        return m_Navigation.m_SelectOnLeft;
    if ((static_cast<int32_t>(m_Navigation.m_Mode) & 1) != 0)
        return FindSelectable(get_transform()->get_rotation() * Vector3(-1, 0, 0));
    return nullptr;
}

Selectable* Selectable::FindSelectableOnRight()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Explicit)
        return m_Navigation.m_SelectOnRight;
    if ((static_cast<int32_t>(m_Navigation.m_Mode) & 1) != 0)
        return FindSelectable(get_transform()->get_rotation() * Vector3(1, 0, 0));
    return nullptr;
}

Selectable* Selectable::FindSelectableOnUp()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Explicit)
        return m_Navigation.m_SelectOnUp;
    // Up and down test bit 2, so a mode with only the horizontal bit finds nothing here and the
    // selection stays where it is.
    if ((static_cast<int32_t>(m_Navigation.m_Mode) & 2) != 0)
        return FindSelectable(get_transform()->get_rotation() * Vector3(0, 1, 0));
    return nullptr;
}

Selectable* Selectable::FindSelectableOnDown()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Explicit)
        return m_Navigation.m_SelectOnDown;
    if ((static_cast<int32_t>(m_Navigation.m_Mode) & 2) != 0)
        return FindSelectable(get_transform()->get_rotation() * Vector3(0, -1, 0));
    return nullptr;
}

// Returns a point on the rectangle's border, in its local space, lying towards dir. A null rect
// yields the origin.
Vector3 Selectable::GetPointOnRectEdge(RectTransform* rect, Vector2 dir)
{
    if (rect == nullptr)
        return Vector3(0, 0, 0);
    // Dividing by the longer component stretches the direction until it touches the border. For a
    // 200 by 100 rectangle centred on the origin, (0.6, 0.8) becomes (0.75, 1) and gives (75, 50).
    // A zero direction skips the division and yields the centre.
    if (dir != Vector2(0, 0))
    {
        const float longer = std::max(std::abs(dir.x), std::abs(dir.y));
        dir = Vector2(dir.x / longer, dir.y / longer);
    }
    const Rect r = rect->get_rect();
    const Vector2 center = r.get_center();
    const Vector2 size = r.get_size();
    return Vector3(center.x + size.x * dir.x * 0.5f, center.y + size.y * dir.y * 0.5f, 0.0f);
}

// Picks the best control lying in a world-space direction. Distances are measured from the edge of
// this control that faces the direction, to the centre of each candidate.
Selectable* Selectable::FindSelectable(Vector3 dir)
{
    dir = dir.get_normalized();
    Transform* own = get_transform();
    // The edge helper works in local space, so the direction is rotated back into it and the
    // resulting point is transformed out to world space again.
    const Vector3 localDir3 = Quaternion::Inverse(own->get_rotation()) * dir;
    const Vector2 localDir(localDir3.x, localDir3.y);
    const Vector3 pos = own->TransformPoint(GetPointOnRectEdge(Tarvik::As<RectTransform>(own), localDir));
    if (s_IsDirty)
        RemoveDisabledSelectables();
    float maxScore = -std::numeric_limits<float>::infinity();
    Selectable* bestPick = nullptr;
    for (int32_t i = 0; i < s_SelectableCount; ++i)
    {
        Selectable* sel = (*Registry())[i];
        // Mode None works both ways: such a control does not search by itself and is not offered
        // as a target to others.
        if (sel == this || !sel->IsInteractable() || sel->m_Navigation.m_Mode == Navigation::Mode::None)
            continue;
        Transform* selTransform = sel->get_transform();
        auto* selRect = Tarvik::As<RectTransform>(selTransform);
        const Vector2 center = selRect != nullptr ? selRect->get_rect().get_center() : Vector2(0, 0);
        const Vector3 myVector = selTransform->TransformPoint(Vector3(center.x, center.y, 0.0f)) - pos;
        const float dot = Vector3::Dot(dir, myVector);
        // Discards candidates behind the edge or exactly sideways from it. It also rules out a
        // zero vector, so the division below cannot be by zero.
        if (dot <= 0.0f)
            continue;
        // This equals the cosine of the angle divided by the distance, so near and well-aligned
        // candidates win. One 100 units straight ahead scores 100 / 10000 = 0.01, the same as one
        // 50 ahead and 50 to the side, 50 / 5000. On a tie the earlier registry entry stays.
        const float score = dot / myVector.get_sqrMagnitude();
        if (score > maxScore)
        {
            maxScore = score;
            bestPick = sel;
        }
    }
    return bestPick;
}

// A null neighbour leaves the selection unchanged. The active check matters for explicit links,
// which are returned without any test of their target.
void Selectable::Navigate(AxisEventData* eventData, Selectable* sel)
{
    if (sel != nullptr && sel->IsActive())
        eventData->set_selectedObject(sel->get_gameObject());
}

// The lookups are virtual, so a derived control such as Scrollbar can change which neighbour a
// direction leads to without replacing this switch.
void Selectable::OnMove(AxisEventData* eventData)
{
    switch (eventData->get_moveDir())
    {
    case MoveDirection::Left:
        Navigate(eventData, FindSelectableOnLeft());
        break;
    case MoveDirection::Up:
        Navigate(eventData, FindSelectableOnUp());
        break;
    case MoveDirection::Right:
        Navigate(eventData, FindSelectableOnRight());
        break;
    case MoveDirection::Down:
        Navigate(eventData, FindSelectableOnDown());
        break;
    default:
        break;
    }
}

void Selectable::OnPointerDown(PointerEventData* eventData)
{
    if (eventData->get_button() != InputButton::Left)
        return;
    EventSystem* eventSystem = EventSystem::get_current();
    // Selection is requested before the pressed flag is set, so the evaluation at the end sees
    // both and Pressed wins. With mode None a press still shows as pressed but does not select the
    // control.
    if (IsInteractable() && m_Navigation.m_Mode != Navigation::Mode::None && Object::op_Implicit(eventSystem))
        eventSystem->SetSelectedGameObject(get_gameObject(), eventData);
    isPointerDown = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerUp(PointerEventData* eventData)
{
    if (eventData->get_button() != InputButton::Left)
        return;
    // If the press also selected the control, releasing it settles on Selected and not on Normal
    // or Highlighted.
    isPointerDown = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerEnter(PointerEventData* /*eventData*/)
{
    // Recorded even while the control is selected and looks no different. When it is deselected
    // with the pointer still over it, the flag makes it fall back to Highlighted.
    isPointerInside = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerExit(PointerEventData* /*eventData*/)
{
    isPointerInside = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnSelect(BaseEventData* /*eventData*/)
{
    hasSelection = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnDeselect(BaseEventData* /*eventData*/)
{
    hasSelection = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::Select()
{
    EventSystem* eventSystem = EventSystem::get_current();
    // Prevents starting a new selection change from inside one that is still in progress, for
    // example from a select handler.
    if (!Object::op_Implicit(eventSystem) || eventSystem->get_alreadySelecting())
        return;
    eventSystem->SetSelectedGameObject(get_gameObject());
}

void Selectable::Awake()
{
    UIBehaviour::Awake();
    // Falls back to a graphic on the same object only when none was assigned.
    if (m_TargetGraphic == nullptr)
        m_TargetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable()
{
    UIBehaviour::OnEnable();
    // Must run before m_PendingRemoval is cleared. A control disabled and enabled again may still
    // have its old entry, and the flag is what gets that entry purged; clearing it first would
    // leave the control registered twice.
    if (s_IsDirty)
        RemoveDisabledSelectables();
    m_PendingRemoval = false;
    Tarvik::Array<Selectable*>* registry = Registry();
    // The purge above may already have freed slots, so growth happens only when live entries fill
    // the array. Capacity then goes from 10 to 20 to 40.
    if (s_SelectableCount == registry->Length())
    {
        auto* grown = Tarvik::Array<Selectable*>::New(registry->Length() * 2);
        for (int32_t i = 0; i < registry->Length(); ++i)
            (*grown)[i] = (*registry)[i];
        s_Selectables = registry = grown;
    }
    (*registry)[s_SelectableCount++] = this;
    isPointerDown = false;
    // Calls DoStateTransition directly because the evaluating method skips controls that are not
    // interactable, and those need the Disabled look on enable. The instant flag avoids a fade
    // from the previous look.
    DoStateTransition(get_currentSelectionState(), true);
}

// Only marks the entry, which keeps disabling cheap and leaves the registry's order and count
// alone until the next purge.
void Selectable::OnDisable()
{
    m_PendingRemoval = true;
    s_IsDirty = true;
    InstantClearState();
    UIBehaviour::OnDisable();
}
} // namespace ZorvaEngine::UI

namespace
{
// Each line defines a former name that a field registration below attaches, so that data stored
// under that name still reaches the field.
ZORVA_UI_FORMER_NAME(FormerlyNavigation, "navigation")
ZORVA_UI_FORMER_NAME(FormerlyTransition, "transition")
ZORVA_UI_FORMER_NAME(FormerlyColors, "colors")
ZORVA_UI_FORMER_NAME(FormerlySpriteState, "spriteState")
ZORVA_UI_FORMER_NAME(FormerlyAnimationTriggers, "animationTriggers")
ZORVA_UI_FORMER_NAME(FormerlyHighlightGraphic, "highlightGraphic")
ZORVA_UI_FORMER_NAME(FormerlyHighlightedSprite, "m_HighlightedSprite")
} // namespace

TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::Navigation::Mode, ZorvaEngine::UI::Navigation, ZorvaEngine::UI::kUIImage,
                            "Navigation/Mode");
TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::Selectable::Transition, ZorvaEngine::UI::Selectable,
                            ZorvaEngine::UI::kUIImage, "Selectable/Transition");
TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::Selectable::SelectionState, ZorvaEngine::UI::Selectable,
                            ZorvaEngine::UI::kUIImage, "Selectable/SelectionState");

// The strings are the names that reflection and stored data go by. Renaming a C++ member does not
// change them, while changing the string of a serialized field cuts it off from existing data
// unless the old name is attached as a former one.
TARVIK_REGISTER(ZorvaEngine::UI::Navigation, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "Navigation")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::Navigation;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("m_Mode", &Navigation::m_Mode).Attribute<SerializeField>();
    r.Field("m_SelectOnUp", &Navigation::m_SelectOnUp).Attribute<SerializeField>();
    r.Field("m_SelectOnDown", &Navigation::m_SelectOnDown).Attribute<SerializeField>();
    r.Field("m_SelectOnLeft", &Navigation::m_SelectOnLeft).Attribute<SerializeField>();
    r.Field("m_SelectOnRight", &Navigation::m_SelectOnRight).Attribute<SerializeField>();
    r.Method("get_defaultNavigation", &Navigation::get_defaultNavigation);
    r.Method("get_mode", &Navigation::get_mode);
    r.Method("set_mode", &Navigation::set_mode);
    r.Method("get_selectOnUp", &Navigation::get_selectOnUp);
    r.Method("set_selectOnUp", &Navigation::set_selectOnUp);
    r.Method("get_selectOnDown", &Navigation::get_selectOnDown);
    r.Method("set_selectOnDown", &Navigation::set_selectOnDown);
    r.Method("get_selectOnLeft", &Navigation::get_selectOnLeft);
    r.Method("set_selectOnLeft", &Navigation::set_selectOnLeft);
    r.Method("get_selectOnRight", &Navigation::get_selectOnRight);
    r.Method("set_selectOnRight", &Navigation::set_selectOnRight);
    r.Method("Equals", &Navigation::Equals);
}

TARVIK_REGISTER(ZorvaEngine::UI::SpriteState, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "SpriteState")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::SpriteState;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("m_HighlightedSprite", &SpriteState::m_HighlightedSprite).Attribute<SerializeField>();
    r.Field("m_PressedSprite", &SpriteState::m_PressedSprite).Attribute<SerializeField>();
    // Accepts a former name that is also the current name of another field in this struct, so one
    // stored highlighted sprite can supply both the highlighted and the selected sprite.
    r.Field("m_SelectedSprite", &SpriteState::m_SelectedSprite)
        .Attribute<SerializeField>()
        .Attribute<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(&FormerlyHighlightedSprite);
    r.Field("m_DisabledSprite", &SpriteState::m_DisabledSprite).Attribute<SerializeField>();
    r.Method("get_highlightedSprite", &SpriteState::get_highlightedSprite);
    r.Method("set_highlightedSprite", &SpriteState::set_highlightedSprite);
    r.Method("get_pressedSprite", &SpriteState::get_pressedSprite);
    r.Method("set_pressedSprite", &SpriteState::set_pressedSprite);
    r.Method("get_selectedSprite", &SpriteState::get_selectedSprite);
    r.Method("set_selectedSprite", &SpriteState::set_selectedSprite);
    r.Method("get_disabledSprite", &SpriteState::get_disabledSprite);
    r.Method("set_disabledSprite", &SpriteState::set_disabledSprite);
    r.Method("Equals", &SpriteState::Equals);
}

TARVIK_REGISTER(ZorvaEngine::UI::Selectable, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "Selectable")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::Selectable;
    using FormerName = ZorvaEngine::Serialization::FormerlySerializedAsAttribute;
    // The C++ members are reachable from here, but the metadata marks them private, so code that
    // inspects the type by reflection sees them as internal.
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    constexpr uint32_t kPrivateStatic = Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static;
    r.Constructor<>();
    r.Implements<ZorvaEngine::UI::IEventSystemHandler>();
    r.Implements<ZorvaEngine::UI::IMoveHandler>();
    r.Implements<ZorvaEngine::UI::IPointerDownHandler>();
    r.Implements<ZorvaEngine::UI::IPointerUpHandler>();
    r.Implements<ZorvaEngine::UI::IPointerEnterHandler>();
    r.Implements<ZorvaEngine::UI::IPointerExitHandler>();
    r.Implements<ZorvaEngine::UI::ISelectHandler>();
    r.Implements<ZorvaEngine::UI::IDeselectHandler>();
    r.StaticField("s_Selectables", &Selectable::s_Selectables).Flags(kPrivateStatic);
    r.StaticField("s_SelectableCount", &Selectable::s_SelectableCount).Flags(kPrivateStatic);
    r.StaticField("s_IsDirty", &Selectable::s_IsDirty).Flags(kPrivateStatic);
    r.Field("m_Navigation", &Selectable::m_Navigation)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyNavigation);
    r.Field("m_Transition", &Selectable::m_Transition)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyTransition);
    r.Field("m_Colors", &Selectable::m_Colors).Attribute<SerializeField>().Attribute<FormerName>(&FormerlyColors);
    r.Field("m_SpriteState", &Selectable::m_SpriteState)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlySpriteState);
    r.Field("m_AnimationTriggers", &Selectable::m_AnimationTriggers)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyAnimationTriggers);
    r.Field("m_Interactable", &Selectable::m_Interactable).Attribute<SerializeField>();
    r.Field("m_TargetGraphic", &Selectable::m_TargetGraphic)
        .Attribute<SerializeField>()
        .Attribute<FormerName>(&FormerlyHighlightGraphic);
    // From here to the cache, the fields carry no SerializeField: they are run-time state that the
    // handlers and OnEnable set up again, not settings to be stored.
    r.Field("m_GroupsAllowInteraction", &Selectable::m_GroupsAllowInteraction).Flags(kPrivate);
    r.Field("m_PendingRemoval", &Selectable::m_PendingRemoval).Flags(kPrivate);
    r.Field("isPointerInside", &Selectable::isPointerInside).Flags(kPrivate);
    r.Field("isPointerDown", &Selectable::isPointerDown).Flags(kPrivate);
    r.Field("hasSelection", &Selectable::hasSelection).Flags(kPrivate);
    r.Field("m_CanvasGroupCache", &Selectable::m_CanvasGroupCache).Flags(kPrivate);
    r.Method("get_allSelectablesArray", &Selectable::get_allSelectablesArray);
    r.Method("get_allSelectableCount", &Selectable::get_allSelectableCount);
    r.Method("AllSelectablesNoAlloc", &Selectable::AllSelectablesNoAlloc);
    r.Method("RemoveDisabledSelectables", &Selectable::RemoveDisabledSelectables);
    r.Method("get_navigation", &Selectable::get_navigation);
    r.Method("set_navigation", &Selectable::set_navigation);
    r.Method("get_transition", &Selectable::get_transition);
    r.Method("set_transition", &Selectable::set_transition);
    r.Method("get_colors", &Selectable::get_colors);
    r.Method("set_colors", &Selectable::set_colors);
    r.Method("get_spriteState", &Selectable::get_spriteState);
    r.Method("set_spriteState", &Selectable::set_spriteState);
    r.Method("get_animationTriggers", &Selectable::get_animationTriggers);
    r.Method("set_animationTriggers", &Selectable::set_animationTriggers);
    r.Method("get_targetGraphic", &Selectable::get_targetGraphic);
    r.Method("set_targetGraphic", &Selectable::set_targetGraphic);
    r.Method("get_interactable", &Selectable::get_interactable);
    r.Method("set_interactable", &Selectable::set_interactable);
    r.Method("get_image", &Selectable::get_image);
    r.Method("get_animator", &Selectable::get_animator);
    r.Method("set_image", &Selectable::set_image);
    r.Method("IsInteractable", &Selectable::IsInteractable);
    r.Method("InstantClearState", &Selectable::InstantClearState);
    r.Method("DoStateTransition", &Selectable::DoStateTransition);
    // These lookups are virtual, and a call through a member pointer still dispatches to the
    // override, so invoking one by name on a Scrollbar runs the Scrollbar version.
    r.Method("FindSelectableOnLeft", &Selectable::FindSelectableOnLeft);
    r.Method("FindSelectableOnRight", &Selectable::FindSelectableOnRight);
    r.Method("FindSelectableOnUp", &Selectable::FindSelectableOnUp);
    r.Method("FindSelectableOnDown", &Selectable::FindSelectableOnDown);
    r.Method("get_currentSelectionState", &Selectable::get_currentSelectionState);
    r.Method("IsHighlighted", &Selectable::IsHighlighted);
    r.Method("IsPressed", &Selectable::IsPressed);
    r.Method("OnSetProperty", &Selectable::OnSetProperty);
    r.Method("EvaluateAndTransitionToSelectionState", &Selectable::EvaluateAndTransitionToSelectionState);
    r.Method("FindSelectable", &Selectable::FindSelectable);
    r.Method("GetPointOnRectEdge", &Selectable::GetPointOnRectEdge);
    r.Method("Navigate", &Selectable::Navigate);
    r.Method("OnMove", &Selectable::OnMove);
    r.Method("OnPointerDown", &Selectable::OnPointerDown);
    r.Method("OnPointerUp", &Selectable::OnPointerUp);
    r.Method("OnPointerEnter", &Selectable::OnPointerEnter);
    r.Method("OnPointerExit", &Selectable::OnPointerExit);
    r.Method("OnSelect", &Selectable::OnSelect);
    r.Method("OnDeselect", &Selectable::OnDeselect);
    r.Method("Select", &Selectable::Select);
    r.Method("Awake", &Selectable::Awake);
    r.Method("OnEnable", &Selectable::OnEnable);
    r.Method("OnDisable", &Selectable::OnDisable);
    r.Method("OnCanvasGroupChanged", &Selectable::OnCanvasGroupChanged);
    r.Method("OnDidApplyAnimationProperties", &Selectable::OnDidApplyAnimationProperties);
}
