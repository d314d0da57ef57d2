/*
 * Declares the control base class and the two value structs it stores. OnSetProperty joins the
 * parts: it takes the current selection state and hands it to the virtual DoStateTransition, so a
 * derived control can change the look without touching the input handlers. Usability is a separate
 * question, answered by IsInteractable from two flags. The neighbour finders are virtual as well,
 * and the registry is static, so one copy is shared by all controls.
 */
#pragma once
// ZorvaEngine.UI.Selectable: the base of every interactive control. It derives the control's visual state
// (normal, highlighted, pressed, selected, disabled) from its flags and shows it by tinting the target graphic,
// swapping the target image's sprite or triggering an animator; it combines its own interactable flag with the
// canvas groups above it; it finds navigation neighbours explicitly or by a geometric search; and it keeps the
// class-wide registry of enabled selectables that the search walks. Main thread only.

#include "packages/ui/ColorBlock.h"
#include "packages/ui/EventSystem/EventInterfaces.h"

#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/UI/Canvas.h"

#include "Tarvik/Array.h"
#include "Tarvik/List.h"

namespace ZorvaEngine
{
class Animator;
class RectTransform;
}

namespace ZorvaEngine::UI
{
class Graphic;
class Image;
// Navigation points to Selectable while Selectable holds a Navigation by value, so the class is
// only announced here and the struct has to be complete before the class body.
class Selectable;
class AxisEventData;

struct Navigation
{
    TARVIK_STRUCT(Navigation)

    enum class Mode : int32_t
    {
        None = 0,
        Horizontal = 1,
        Vertical = 2,
        // 3 has the bits of both Horizontal (1) and Vertical (2), and Explicit (4) shares neither.
        // An equality test against Automatic, as Slider makes, therefore does not match the
        // single-axis modes.
        Automatic = 3,
        Explicit = 4,
    };

    Mode m_Mode;
    Selectable* m_SelectOnUp;
    Selectable* m_SelectOnDown;
    Selectable* m_SelectOnLeft;
    Selectable* m_SelectOnRight;

    static Navigation get_defaultNavigation();
    Mode get_mode() const { return m_Mode; }
    void set_mode(Mode value) { m_Mode = value; }
    Selectable* get_selectOnUp() const { return m_SelectOnUp; }
    void set_selectOnUp(Selectable* value) { m_SelectOnUp = value; }
    Selectable* get_selectOnDown() const { return m_SelectOnDown; }
    void set_selectOnDown(Selectable* value) { m_SelectOnDown = value; }
    Selectable* get_selectOnLeft() const { return m_SelectOnLeft; }
    void set_selectOnLeft(Selectable* value) { m_SelectOnLeft = value; }
    Selectable* get_selectOnRight() const { return m_SelectOnRight; }
    void set_selectOnRight(Selectable* value) { m_SelectOnRight = value; }
    bool Equals(const Navigation& other) const;
};

struct SpriteState
{
    TARVIK_STRUCT(SpriteState)

    Sprite* m_HighlightedSprite;
    Sprite* m_PressedSprite;
    Sprite* m_SelectedSprite;
    Sprite* m_DisabledSprite;

    Sprite* get_highlightedSprite() const { return m_HighlightedSprite; }
    void set_highlightedSprite(Sprite* value) { m_HighlightedSprite = value; }
    Sprite* get_pressedSprite() const { return m_PressedSprite; }
    void set_pressedSprite(Sprite* value) { m_PressedSprite = value; }
    Sprite* get_selectedSprite() const { return m_SelectedSprite; }
    void set_selectedSprite(Sprite* value) { m_SelectedSprite = value; }
    Sprite* get_disabledSprite() const { return m_DisabledSprite; }
    void set_disabledSprite(Sprite* value) { m_DisabledSprite = value; }
    bool Equals(const SpriteState& other) const;
};

class Selectable : public UIBehaviour,
                   public IMoveHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler
{
    TARVIK_CLASS(Selectable, UIBehaviour)

public:
    enum class Transition : int32_t
    {
        None = 0,
        ColorTint = 1,
        SpriteSwap = 2,
        Animation = 3,
    };
    enum class SelectionState : int32_t
    {
        Normal = 0,
        Highlighted = 1,
        Pressed = 2,
        Selected = 3,
        Disabled = 4,
    };

    Selectable();

    // The registry: entries 0 to count-1 after a compaction are the enabled selectables.
    static Tarvik::Array<Selectable*>* s_Selectables;
    static int32_t s_SelectableCount;
    static bool s_IsDirty;
    static Tarvik::Array<Selectable*>* get_allSelectablesArray();
    // Returns the counter as it stands and starts no compaction, so calling it does not by itself
    // establish that the counted entries are enabled.
    static int32_t get_allSelectableCount() { return s_SelectableCount; }
    [[deprecated(
        "Replaced with allSelectablesArray to have better performance when disabling a element")]] static Tarvik::
        List<Selectable*>*
        get_allSelectables();
    static int32_t AllSelectablesNoAlloc(Tarvik::Array<Selectable*>* selectables);
    static void RemoveDisabledSelectables();

    Navigation get_navigation() { return m_Navigation; }
    void set_navigation(Navigation value);
    Transition get_transition() { return m_Transition; }
    void set_transition(Transition value);
    // Hands out a copy, as the navigation and sprite state getters do: changing m_FadeDuration in
    // the result does nothing to the control until set_colors receives the block.
    ColorBlock get_colors() { return m_Colors; }
    void set_colors(ColorBlock value);
    SpriteState get_spriteState() { return m_SpriteState; }
    void set_spriteState(SpriteState value);
    // Unlike the struct getters this returns the control's own object, so an edit through the
    // pointer reaches it without set_animationTriggers running.
    AnimationTriggers* get_animationTriggers() { return m_AnimationTriggers; }
    void set_animationTriggers(AnimationTriggers* value);
    Graphic* get_targetGraphic() { return m_TargetGraphic; }
    void set_targetGraphic(Graphic* value);
    // Only the control's own flag. Under a canvas group that blocks interaction this can be true
    // while IsInteractable() is false, so input code should ask the latter.
    bool get_interactable() { return m_Interactable; }
    void set_interactable(bool value);
    Image* get_image();
    void set_image(Image* value);
    // The Animator on the control's object, or null.
    Animator* get_animator();
    bool get_isPointerInside() { return isPointerInside; }
    // Stores the flag and starts no transition; the setters of isPointerDown and hasSelection work
    // the same way.
    void set_isPointerInside(bool value) { isPointerInside = value; }
    bool get_isPointerDown() { return isPointerDown; }
    void set_isPointerDown(bool value) { isPointerDown = value; }
    bool get_hasSelection() { return hasSelection; }
    void set_hasSelection(bool value) { hasSelection = value; }

    // Both flags must be true, so re-enabling the control does not override a group that still
    // blocks it.
    virtual bool IsInteractable() { return m_GroupsAllowInteraction && m_Interactable; }
    virtual void InstantClearState();
    virtual void DoStateTransition(SelectionState state, bool instant);
    // Virtual so that a control can keep a direction for its own use: Slider returns null along
    // its axis in Automatic mode and then treats the move as a value step.
    virtual Selectable* FindSelectableOnLeft();
    virtual Selectable* FindSelectableOnRight();
    virtual Selectable* FindSelectableOnUp();
    virtual Selectable* FindSelectableOnDown();

    SelectionState get_currentSelectionState();
    bool IsHighlighted();
    bool IsPressed();
    // Reapplies the state the control is already in, so a changed colour or sprite can show
    // although the state itself is the same. Passing false asks for a transition that is not
    // instant.
    void OnSetProperty() { DoStateTransition(get_currentSelectionState(), false); }
    void EvaluateAndTransitionToSelectionState();
    Selectable* FindSelectable(Vector3 dir);
    static Vector3 GetPointOnRectEdge(RectTransform* rect, Vector2 dir);
    static void Navigate(AxisEventData* eventData, Selectable* sel);

    void OnMove(AxisEventData* eventData) override;
    void OnPointerDown(PointerEventData* eventData) override;
    void OnPointerUp(PointerEventData* eventData) override;
    void OnPointerEnter(PointerEventData* eventData) override;
    void OnPointerExit(PointerEventData* eventData) override;
    void OnSelect(BaseEventData* eventData) override;
    void OnDeselect(BaseEventData* eventData) override;
    virtual void Select();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCanvasGroupChanged() override;
    // An animation can write fields without going through the setters, so the state is applied
    // again afterwards.
    void OnDidApplyAnimationProperties() override { OnSetProperty(); }

    Navigation m_Navigation;
    Transition m_Transition = Transition::ColorTint;
    ColorBlock m_Colors;
    // The empty braces start the sprite pointers at null, since SpriteState gives them no
    // initialisers.
    SpriteState m_SpriteState{};
    AnimationTriggers* m_AnimationTriggers;
    bool m_Interactable = true;
    Graphic* m_TargetGraphic = nullptr;
    // Starts true so that a control is not blocked before its canvas groups have been looked at.
    bool m_GroupsAllowInteraction = true;
    bool m_PendingRemoval = false;
    bool isPointerInside = false;
    bool isPointerDown = false;
    bool hasSelection = false;
    Tarvik::List<Component*>* m_CanvasGroupCache;

protected:
    // These helpers are protected: outside code changes the look through the public properties and
    // DoStateTransition.
    void StartColorTween(Color targetColor, bool instant);
    void DoSpriteSwap(Sprite* newSprite);
    void TriggerAnimation(Tarvik::String* triggername);
};
} // namespace ZorvaEngine::UI

TARVIK_DECLARE_ENUM(ZorvaEngine::UI::Navigation::Mode)
TARVIK_DECLARE_ENUM(ZorvaEngine::UI::Selectable::Transition)
TARVIK_DECLARE_ENUM(ZorvaEngine::UI::Selectable::SelectionState)
