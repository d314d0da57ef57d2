#pragma once
// ZorvaEngine.UI.Dropdown: a selectable that shows its chosen option in a caption and, when clicked or
// submitted, opens a list cloned from its hidden template (one toggle per option) on a sorting canvas of its
// own above an invisible blocker. Choosing a row or touching the blocker closes the list with a fade; the
// clone goes once the fade is over. Main thread only.

#include "packages/ui/Core/Tweens.h"
#include "packages/ui/Selectable.h"

#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/ZorvaEvent.h"

#include "Tarvik/Enumerator.h"
#include "Tarvik/List.h"

namespace ZorvaEngine::UI
{
class Text;
class Toggle;

class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler
{
    TARVIK_CLASS(Dropdown, Selectable)

public:
    class OptionEntry final : public Tarvik::Object
    {
        TARVIK_CLASS(OptionEntry, Tarvik::Object)

    public:
        OptionEntry() = default;
        explicit OptionEntry(Tarvik::String* text) : m_Text(text) {}
        explicit OptionEntry(Sprite* image) : m_Image(image) {}
        OptionEntry(Tarvik::String* text, Sprite* image) : m_Text(text), m_Image(image) {}

        Tarvik::String* get_text() { return m_Text; }
        void set_text(Tarvik::String* value) { m_Text = value; }
        Sprite* get_image() { return m_Image; }
        void set_image(Sprite* value) { m_Image = value; }

        Tarvik::String* m_Text = nullptr;
        Sprite* m_Image = nullptr;
    };

    class OptionList final : public Tarvik::Object
    {
        TARVIK_CLASS(OptionList, Tarvik::Object)

    public:
        OptionList() : m_Options(Tarvik::New<Tarvik::List<OptionEntry*>>()) {}
        explicit OptionList(Tarvik::List<OptionEntry*>* options) : m_Options(options) {}

        Tarvik::List<OptionEntry*>* get_options() { return m_Options; }
        void set_options(Tarvik::List<OptionEntry*>* value) { m_Options = value; }

        Tarvik::List<OptionEntry*>* m_Options;
    };

    class ValueChangedEvent final : public Events::ZorvaEventOf<int32_t>
    {
        TARVIK_CLASS(ValueChangedEvent, Events::ZorvaEventOf<int32_t>)

    public:
        ValueChangedEvent() = default;
    };

    // The behaviour on each row of an open list.
    class ListRow : public MonoBehaviour, public IPointerEnterHandler, public ICancelHandler
    {
        TARVIK_CLASS(ListRow, MonoBehaviour)

    public:
        Text* get_text() { return m_Text; }
        void set_text(Text* value) { m_Text = value; }
        Image* get_image() { return m_Image; }
        void set_image(Image* value) { m_Image = value; }
        RectTransform* get_rectTransform() { return m_RectTransform; }
        void set_rectTransform(RectTransform* value) { m_RectTransform = value; }
        Toggle* get_toggle() { return m_Toggle; }
        void set_toggle(Toggle* value) { m_Toggle = value; }

        void OnPointerEnter(PointerEventData* eventData) override;
        void OnCancel(BaseEventData* eventData) override;

        Text* m_Text = nullptr;
        Image* m_Image = nullptr;
        RectTransform* m_RectTransform = nullptr;
        Toggle* m_Toggle = nullptr;
    };

    Dropdown();

    RectTransform* get_template() { return m_Template; }
    void set_template(RectTransform* value);
    Text* get_captionText() { return m_CaptionText; }
    void set_captionText(Text* value);
    Image* get_captionImage() { return m_CaptionImage; }
    void set_captionImage(Image* value);
    Text* get_itemText() { return m_ItemText; }
    void set_itemText(Text* value);
    Image* get_itemImage() { return m_ItemImage; }
    void set_itemImage(Image* value);
    Tarvik::List<OptionEntry*>* get_options() { return m_Options->get_options(); }
    void set_options(Tarvik::List<OptionEntry*>* value);
    ValueChangedEvent* get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(ValueChangedEvent* value) { m_OnValueChanged = value; }
    float get_listFadeTime() { return m_ListFadeTime; }
    void set_listFadeTime(float value) { m_ListFadeTime = value; }
    int32_t get_value() { return m_Value; }
    void set_value(int32_t value) { SetValue(value, true); }

    void SetValueSilently(int32_t value) { SetValue(value, false); }
    void AddOptions(Tarvik::List<OptionEntry*>* options);
    void AddOptions(Tarvik::List<Tarvik::String*>* options);
    void AddOptions(Tarvik::List<Sprite*>* options);
    void ClearOptions();
    void RefreshCaption();
    void Show();
    void Hide();

    void OnPointerClick(PointerEventData* eventData) override;
    void OnSubmit(BaseEventData* eventData) override;
    void OnCancel(BaseEventData* eventData) override;

    void Awake() override;
    void Start() override;
    void OnDisable() override;

    // How the list's objects are made and destroyed; a subclass may pool them.
    virtual GameObject* CreateBlocker(Canvas* rootCanvas);
    virtual void DestroyBlocker(GameObject* blocker);
    virtual GameObject* CreateListObject(GameObject* templateObject);
    virtual void DestroyListObject(GameObject* list);
    virtual ListRow* CreateRow(ListRow* itemTemplate);
    virtual void DestroyRow(ListRow* /*item*/) {}

    RectTransform* m_Template = nullptr;
    Text* m_CaptionText = nullptr;
    Image* m_CaptionImage = nullptr;
    Text* m_ItemText = nullptr;
    Image* m_ItemImage = nullptr;
    int32_t m_Value = 0;
    OptionList* m_Options;
    ValueChangedEvent* m_OnValueChanged;
    float m_ListFadeTime = 0.15f;
    GameObject* m_ListObject = nullptr;
    GameObject* m_Blocker = nullptr;
    Tarvik::List<ListRow*>* m_Rows;
    TweenRunner<FloatTween>* m_FadeTweenRunner = nullptr;
    bool m_ValidTemplate = false;

    static OptionEntry* s_EmptyOption;

private:
    // What the shared list steps (DropdownListFlow.h) use of this control.
    struct ListParts;

    void SetValue(int32_t value, bool sendCallback);
    void ValidateTemplate();
    void FadeList(float duration, float target);
    void FadeList(float duration, float start, float target);
    void SetListAlpha(float alpha);
    Tarvik::Enumerator DelayedDestroyList(float delay);
    void DestroyListNow();
    void OnItemToggled(Toggle* toggle);
};
} // namespace ZorvaEngine::UI
