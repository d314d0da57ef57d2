/*
 * Declares a drop-down control along with the option records, events, fade tween and list-item
 * component it is built from. Both ways of changing the value end in SetValue and differ only in
 * the notify flag they pass. The open list, its blocker and its items are held by the control
 * itself. A fade travels as an RGX_FloatTween passed by value to the runner, and each step comes
 * back through TweenValue and Apply to the event in the record. The virtual create and destroy
 * methods let a subclass supply its own blocker, list and items.
 */
#pragma once
// RGX_Dropdown: the text package's drop-down list, a selectable whose caption shows the chosen option with a
// text component and, when pressed or submitted, opens a list cloned from its hidden template (one toggle per
// option) above an invisible blocker, fading it in and out. The list's set-up is the UI package's dropdown
// list helpers; the fade is the UI package's tween routine driven by the records below. Main thread only.

#include "packages/text/core/TextImage.h"
#include "packages/ui/Core/Tweens.h"
#include "packages/ui/Selectable.h"

#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/ZorvaEvent.h"

#include "Tarvik/Enumerator.h"
#include "Tarvik/List.h"

namespace ZorvaEngine
{
// Forward declarations are enough here because Canvas, Toggle and RGX_TextBase are used only
// through pointers; code that calls into them must include their headers.
class Canvas;
}
namespace ZorvaEngine::UI
{
class Toggle;
}

namespace Zorva::Text
{
class RGX_TextBase;

// Text and image are each optional, and either may be null. The two one-argument constructors
// differ only in pointer type, so a bare nullptr is ambiguous and needs a cast.
class RGX_DropdownOption final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_DropdownOption, Tarvik::Object)

public:
    RGX_DropdownOption() = default;
    explicit RGX_DropdownOption(Tarvik::String* text) : m_text(text) {}
    explicit RGX_DropdownOption(ZorvaEngine::Sprite* image) : m_image(image) {}
    RGX_DropdownOption(Tarvik::String* text, ZorvaEngine::Sprite* image) : m_text(text), m_image(image) {}

    Tarvik::String* get_text() { return m_text; }
    void set_text(Tarvik::String* value) { m_text = value; }
    ZorvaEngine::Sprite* get_image() { return m_image; }
    void set_image(ZorvaEngine::Sprite* value) { m_image = value; }

    Tarvik::String* m_text = nullptr;
    ZorvaEngine::Sprite* m_image = nullptr;
};

class RGX_DropdownOptionList final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_DropdownOptionList, Tarvik::Object)

public:
    // The list is created with the holder, so a new holder has an empty list rather than null. The
    // setter replaces the pointer without a check.
    RGX_DropdownOptionList() : m_options(Tarvik::New<Tarvik::List<RGX_DropdownOption*>>()) {}

    Tarvik::List<RGX_DropdownOption*>* get_options() { return m_options; }
    void set_options(Tarvik::List<RGX_DropdownOption*>* value) { m_options = value; }

    Tarvik::List<RGX_DropdownOption*>* m_options;
};

class RGX_DropdownEvent final : public ZorvaEngine::Events::ZorvaEventOf<int32_t>
{
    TARVIK_CLASS(RGX_DropdownEvent, ZorvaEngine::Events::ZorvaEventOf<int32_t>)

public:
    RGX_DropdownEvent() = default;
};

class RGX_FloatTweenEvent final : public ZorvaEngine::Events::ZorvaEventOf<float>
{
    TARVIK_CLASS(RGX_FloatTweenEvent, ZorvaEngine::Events::ZorvaEventOf<float>)

public:
    RGX_FloatTweenEvent() = default;
};

// One fade: from, to, how long and on which clock; its steps go to the listeners.
struct RGX_FloatTween
{
    TARVIK_STRUCT(RGX_FloatTween)

    using Callback = RGX_FloatTweenEvent::Callback;

    void AddListener(Callback* callback);
    // Tests the event object, not how many callbacks it holds. A default record has no event, so
    // ValidTarget is false until m_callback is set.
    bool HasListener() const { return m_callback != nullptr; }
    void Apply(float fraction) const;

    // What the UI package's tween routine asks of a tween.
    bool ValidTarget() const { return HasListener(); }
    float GetDuration() const { return m_duration; }
    bool GetIgnoreTimescale() const { return m_unscaled; }
    void TweenValue(float fraction) const { Apply(fraction); }

    // Copying the record copies this pointer and not the event, so a copy handed to the runner
    // still reports to the same listeners.
    RGX_FloatTweenEvent* m_callback = nullptr;
    float m_from = 0.0f;
    float m_to = 0.0f;
    float m_duration = 0.0f;
    bool m_unscaled = false;
};

// Runs one fade at a time as a routine on its owner.
class RGX_TweenRunner final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_TweenRunner, Tarvik::Object)

public:
    RGX_TweenRunner() = default;

    // Only stores the owner. It is null before this call, so Attach has to come before Start,
    // which needs an owner to run the routine on.
    void Attach(ZorvaEngine::MonoBehaviour* owner) { m_owner = owner; }
    void Stop();
    // The tween is taken by value, so the caller can build it on the stack and let it go after the
    // call.
    void Start(RGX_FloatTween tween);

    ZorvaEngine::MonoBehaviour* m_owner = nullptr;
    // There is a single slot, so the runner can keep track of one routine at a time.
    Tarvik::IEnumerator* m_running = nullptr;
};

// The component on each item of a shown list.
class RGX_DropdownItem final : public ZorvaEngine::MonoBehaviour,
                               public ZorvaEngine::UI::IPointerEnterHandler,
                               public ZorvaEngine::UI::ICancelHandler
{
    TARVIK_CLASS(RGX_DropdownItem, ZorvaEngine::MonoBehaviour)

public:
    RGX_TextBase* get_label() { return m_label; }
    void set_label(RGX_TextBase* value) { m_label = value; }
    ZorvaEngine::UI::Image* get_icon() { return m_icon; }
    void set_icon(ZorvaEngine::UI::Image* value) { m_icon = value; }
    ZorvaEngine::RectTransform* get_rectTransform() { return m_rectTransform; }
    void set_rectTransform(ZorvaEngine::RectTransform* value) { m_rectTransform = value; }
    ZorvaEngine::UI::Toggle* get_toggle() { return m_toggle; }
    void set_toggle(ZorvaEngine::UI::Toggle* value) { m_toggle = value; }

    void OnPointerEnter(ZorvaEngine::UI::PointerEventData* eventData) override;
    void OnCancel(ZorvaEngine::UI::BaseEventData* eventData) override;

    RGX_TextBase* m_label = nullptr;
    ZorvaEngine::UI::Image* m_icon = nullptr;
    ZorvaEngine::RectTransform* m_rectTransform = nullptr;
    ZorvaEngine::UI::Toggle* m_toggle = nullptr;
};

class RGX_Dropdown : public ZorvaEngine::UI::Selectable,
                     public ZorvaEngine::UI::IPointerClickHandler,
                     public ZorvaEngine::UI::ISubmitHandler,
                     public ZorvaEngine::UI::ICancelHandler
{
    TARVIK_CLASS(RGX_Dropdown, ZorvaEngine::UI::Selectable)

public:
    RGX_Dropdown();

    ZorvaEngine::RectTransform* get_template() { return m_template; }
    void set_template(ZorvaEngine::RectTransform* value);
    RGX_TextBase* get_captionLabel() { return m_captionLabel; }
    void set_captionLabel(RGX_TextBase* value);
    ZorvaEngine::UI::Image* get_captionIcon() { return m_captionIcon; }
    void set_captionIcon(ZorvaEngine::UI::Image* value);
    RGX_TextBase* get_itemLabel() { return m_itemLabel; }
    void set_itemLabel(RGX_TextBase* value);
    ZorvaEngine::UI::Image* get_itemIcon() { return m_itemIcon; }
    void set_itemIcon(ZorvaEngine::UI::Image* value);
    // Returns the live list inside the holder, so m_options must not be null. Edits made to that
    // list run no code of this class, so the caption does not follow them by itself.
    Tarvik::List<RGX_DropdownOption*>* get_options() { return m_options->m_options; }
    void set_options(Tarvik::List<RGX_DropdownOption*>* value);
    RGX_DropdownEvent* get_onValueChanged() { return m_onValueChanged; }
    void set_onValueChanged(RGX_DropdownEvent* value) { m_onValueChanged = value; }
    int32_t get_value() { return m_value; }
    // set_value(2) passes true and SetValueWithoutNotify(2) passes false to the same SetValue, so
    // a rule added there holds for both.
    void set_value(int32_t value) { SetValue(value, true); }
    bool get_isExpanded();

    void SetValueWithoutNotify(int32_t value) { SetValue(value, false); }
    void SetValue(int32_t value, bool notify);
    // The overloads are chosen by the list's element type, so a bare nullptr argument does not
    // compile without a cast.
    void AddOptions(Tarvik::List<RGX_DropdownOption*>* options);
    void AddOptions(Tarvik::List<Tarvik::String*>* options);
    void AddOptions(Tarvik::List<ZorvaEngine::Sprite*>* options);
    void ClearOptions();
    void RefreshShownValue();
    void Show();
    void Hide();

    void OnPointerClick(ZorvaEngine::UI::PointerEventData* eventData) override;
    void OnSubmit(ZorvaEngine::UI::BaseEventData* eventData) override;
    void OnCancel(ZorvaEngine::UI::BaseEventData* eventData) override;

    void Awake() override;
    void Start() override;
    void OnDisable() override;

    // Creation and destruction come in pairs. A subclass that takes objects from elsewhere, such
    // as a pool, should override both halves so that each object goes back where it came from.
    virtual ZorvaEngine::GameObject* CreateBlocker(ZorvaEngine::Canvas* rootCanvas);
    virtual void DestroyBlocker(ZorvaEngine::GameObject* blocker);
    virtual ZorvaEngine::GameObject* CreateListInstance(ZorvaEngine::GameObject* templateObject);
    virtual void DestroyListInstance(ZorvaEngine::GameObject* list);
    virtual RGX_DropdownItem* CreateItem(RGX_DropdownItem* itemTemplate);
    // Does nothing by default; it is the place to give back whatever an overridden CreateItem
    // obtained.
    virtual void DestroyItem(RGX_DropdownItem* /*item*/) {}

    ZorvaEngine::RectTransform* m_template = nullptr;
    RGX_TextBase* m_captionLabel = nullptr;
    ZorvaEngine::UI::Image* m_captionIcon = nullptr;
    RGX_TextBase* m_itemLabel = nullptr;
    ZorvaEngine::UI::Image* m_itemIcon = nullptr;
    int32_t m_value = 0;
    // This holder, m_onValueChanged and m_items have no initializer here, so the constructor has
    // to set them before get_options can dereference the holder.
    RGX_DropdownOptionList* m_options;
    RGX_DropdownEvent* m_onValueChanged;
    ZorvaEngine::GameObject* m_list = nullptr;
    ZorvaEngine::GameObject* m_blocker = nullptr;
    Tarvik::List<RGX_DropdownItem*>* m_items;
    // Starts null, so the runner must be created and attached before the first fade.
    RGX_TweenRunner* m_fadeRunner = nullptr;
    bool m_templateValid = false;

    // One instance is shared by all dropdowns. Treat it as read-only, since a text or image set on
    // it would reach each control that uses it.
    static RGX_DropdownOption* s_emptyOption;

private:
    // What the UI package's shared list steps (DropdownListFlow.h) use of this control.
    struct ListParts;

    void ValidateTemplate();
    void FadeList(float duration, float alpha);
    void FadeList(float duration, float from, float to);
    void SetListAlpha(float alpha);
    Tarvik::Enumerator DestroyListAfterDelay(float delay);
    void DestroyListNow();
    void OnItemToggled(ZorvaEngine::UI::Toggle* toggle);
};
} // namespace Zorva::Text
