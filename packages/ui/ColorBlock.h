/*
 * Defines one value type and one heap object that together describe how a control looks in each of
 * its five states. ColorBlock is copied when read or assigned, so changing a control's colours
 * means taking a copy, editing it and setting it back. AnimationTriggers is a runtime object
 * reached by pointer, so an edit is seen by every holder of that pointer. Accessors in both types
 * read and write the public fields directly, without checks.
 */
#pragma once
// ZorvaEngine.UI.ColorBlock and ZorvaEngine.UI.AnimationTriggers: the two settings a selectable reads for its
// state transitions. The colour block holds the tint of each state, a multiplier and the fade duration (which
// also times a button's submit feedback); the triggers name the animator trigger of each state.

#include "packages/ui/Core/UIBehaviour.h"

#include "ScriptAPI/Core/Color.h"

#include "Tarvik/String.h"

namespace ZorvaEngine::UI
{
// No field has an initialiser. Start from get_defaultColorBlock and change what differs, instead
// of filling in a bare ColorBlock by hand.
struct ColorBlock
{
    TARVIK_STRUCT(ColorBlock)

    Color m_NormalColor;
    Color m_HighlightedColor;
    Color m_PressedColor;
    Color m_SelectedColor;
    Color m_DisabledColor;
    // The default is 1, which leaves a colour unchanged when multiplied by it.
    float m_ColorMultiplier;
    float m_FadeDuration;

    static ColorBlock get_defaultColorBlock();

    Color get_normalColor() const { return m_NormalColor; }
    void set_normalColor(Color value) { m_NormalColor = value; }
    Color get_highlightedColor() const { return m_HighlightedColor; }
    void set_highlightedColor(Color value) { m_HighlightedColor = value; }
    Color get_pressedColor() const { return m_PressedColor; }
    void set_pressedColor(Color value) { m_PressedColor = value; }
    Color get_selectedColor() const { return m_SelectedColor; }
    void set_selectedColor(Color value) { m_SelectedColor = value; }
    Color get_disabledColor() const { return m_DisabledColor; }
    void set_disabledColor(Color value) { m_DisabledColor = value; }
    float get_colorMultiplier() const { return m_ColorMultiplier; }
    void set_colorMultiplier(float value) { m_ColorMultiplier = value; }
    float get_fadeDuration() const { return m_FadeDuration; }
    void set_fadeDuration(float value) { m_FadeDuration = value; }

    // Colours under the engine's approximate colour equality; multiplier and duration exactly.
    bool Equals(const ColorBlock& other) const;
    // Returns false for null and for an object of another class, and otherwise defers to the typed
    // overload.
    bool Equals(Tarvik::Object* other) const;
    int32_t GetHashCode() const;
};

// Both operators go through the typed Equals, so the two always give opposite answers and inherit
// its tolerance for colours.
inline bool operator==(const ColorBlock& a, const ColorBlock& b)
{
    return a.Equals(b);
}
inline bool operator!=(const ColorBlock& a, const ColorBlock& b)
{
    return !a.Equals(b);
}

class AnimationTriggers final : public Tarvik::Object
{
    TARVIK_CLASS(AnimationTriggers, Tarvik::Object)

public:
    AnimationTriggers();

    Tarvik::String* get_normalTrigger() { return m_NormalTrigger; }
    // The setters keep the pointer they are given and copy no text, so null is stored as null.
    void set_normalTrigger(Tarvik::String* value) { m_NormalTrigger = value; }
    Tarvik::String* get_highlightedTrigger() { return m_HighlightedTrigger; }
    void set_highlightedTrigger(Tarvik::String* value) { m_HighlightedTrigger = value; }
    Tarvik::String* get_pressedTrigger() { return m_PressedTrigger; }
    void set_pressedTrigger(Tarvik::String* value) { m_PressedTrigger = value; }
    Tarvik::String* get_selectedTrigger() { return m_SelectedTrigger; }
    void set_selectedTrigger(Tarvik::String* value) { m_SelectedTrigger = value; }
    Tarvik::String* get_disabledTrigger() { return m_DisabledTrigger; }
    void set_disabledTrigger(Tarvik::String* value) { m_DisabledTrigger = value; }

    // Members are initialised in the order declared here, which the constructor's initialiser list
    // follows. Keep the two in step when adding a state.
    Tarvik::String* m_NormalTrigger;
    Tarvik::String* m_HighlightedTrigger;
    Tarvik::String* m_PressedTrigger;
    Tarvik::String* m_SelectedTrigger;
    Tarvik::String* m_DisabledTrigger;
};
} // namespace ZorvaEngine::UI
