/*
 * Implements the dropdown control: its options and value, its caption, and the popup list with a
 * blocker behind it. The steps of showing, hiding, choosing and refreshing are left to the
 * DropdownList functions, which get a ListParts view of the control and call back through it to
 * create, fade and destroy objects. A click or submit leads to Show; cancel, or the callback given
 * to the blocker, leads to Hide. Fades run on a FloatTween runner made in Awake, and delayed
 * removal runs as a coroutine on the control. OnDisable removes the list and blocker directly.
 */
#include "packages/ui/Dropdown.h"

#include "packages/ui/Core/Text.h"
#include "packages/ui/DropdownList.h"
#include "packages/ui/DropdownListFlow.h"
#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/EventSystem.h"
#include "packages/ui/Image.h"
#include "packages/ui/Toggle.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::UI
{
Dropdown::OptionEntry* Dropdown::s_EmptyOption = nullptr;

// A view that opens the control's private state to the DropdownList functions. It holds one
// pointer and no state, so a temporary made for each call is enough, and copies all act on the
// same control.
struct Dropdown::ListParts
{
    using Row = ListRow;
    using Option = OptionEntry;

    Dropdown* control;

    // The list, blocker, value and template flag come back as references: assigning through them
    // changes the control itself. The accessors from Rows to ItemIcon return plain pointers, so
    // they cannot replace the control's own.
    GameObject*& List() const { return control->m_ListObject; }
    GameObject*& Blocker() const { return control->m_Blocker; }
    int32_t& Value() const { return control->m_Value; }
    bool& TemplateValid() const { return control->m_ValidTemplate; }
    Tarvik::List<ListRow*>* Rows() const { return control->m_Rows; }
    Tarvik::List<OptionEntry*>* Options() const { return control->get_options(); }
    RectTransform* Template() const { return control->m_Template; }
    ValueChangedEvent* ValueChanged() const { return control->m_OnValueChanged; }
    // One entry shared by every dropdown, so it must be treated as read-only.
    OptionEntry* EmptyOption() const { return s_EmptyOption; }
    Text* CaptionLabel() const { return control->m_CaptionText; }
    Image* CaptionIcon() const { return control->m_CaptionImage; }
    Text* ItemLabel() const { return control->m_ItemText; }
    Image* ItemIcon() const { return control->m_ItemImage; }
    GameObject* CreateList(GameObject* templateObject) const { return control->CreateListObject(templateObject); }
    void DestroyList(GameObject* list) const { control->DestroyListObject(list); }
    ListRow* CreateRow(ListRow* itemTemplate) const { return control->CreateRow(itemTemplate); }
    void DestroyRow(ListRow* row) const { control->DestroyRow(row); }
    GameObject* CreateBlocker(Canvas* rootCanvas) const { return control->CreateBlocker(rootCanvas); }
    void DestroyBlocker(GameObject* blocker) const { control->DestroyBlocker(blocker); }
    float FadeTime() const { return control->m_ListFadeTime; }
    // Fade starts from a given alpha, FadeTo from whatever alpha the list has at that moment.
    void Fade(float duration, float from, float to) const { control->FadeList(duration, from, to); }
    void FadeTo(float duration, float to) const { control->FadeList(duration, to); }
    // Returns at once; the wait happens in a coroutine hosted by the control, not by the list that
    // is to be destroyed.
    void DestroyAfter(float delay) const
    {
        control->StartCoroutine(static_cast<Tarvik::IEnumerator*>(control->DelayedDestroyList(delay)));
    }
    void Refresh() const { control->RefreshCaption(); }
    void ValidateTemplate() const { control->ValidateTemplate(); }
    void OnItemToggled(Toggle* toggle) const { control->OnItemToggled(toggle); }

    // The row accessors return references so that a row's parts can be assigned, while the option
    // accessors below only read.
    static RectTransform*& RowRect(ListRow* row) { return row->m_RectTransform; }
    static Toggle*& RowToggle(ListRow* row) { return row->m_Toggle; }
    static Text*& RowLabel(ListRow* row) { return row->m_Text; }
    static Image*& RowIcon(ListRow* row) { return row->m_Image; }
    static Tarvik::String* OptionText(OptionEntry* option) { return option->m_Text; }
    static Sprite* OptionImage(OptionEntry* option) { return option->m_Image; }
};

void Dropdown::ListRow::OnPointerEnter(PointerEventData* /*eventData*/)
{
    // Hovering moves the event system's selection to this row, so pointer and keyboard navigation
    // work from the same row. A current event system must exist.
    EventSystem::get_current()->SetSelectedGameObject(get_gameObject());
}

void Dropdown::ListRow::OnCancel(BaseEventData* /*eventData*/)
{
    // The row stores no link to its dropdown and finds it among its parents, so the list has to
    // sit below the dropdown in the hierarchy.
    auto* dropdown = GetComponentInParent<Dropdown>();
    // The engine's own test also rejects a dropdown whose native object is gone, which a plain
    // null test would miss.
    if (Object::op_Implicit(dropdown))
        dropdown->Hide();
}

// Creates the option list, event and row list up front, so they are not null on a new control.
Dropdown::Dropdown()
    : m_Options(Tarvik::New<OptionList>()), m_OnValueChanged(Tarvik::New<ValueChangedEvent>()),
      m_Rows(Tarvik::New<Tarvik::List<ListRow*>>())
{
    // The first dropdown constructed makes the shared entry; later ones reuse it.
    if (s_EmptyOption == nullptr)
        s_EmptyOption = Tarvik::New<OptionEntry>();
}

// Like the setters below, stores the new reference first and then refreshes, because the refresh
// reads the fields through ListParts.
void Dropdown::set_template(RectTransform* value)
{
    m_Template = value;
    RefreshCaption();
}

void Dropdown::set_captionText(Text* value)
{
    m_CaptionText = value;
    RefreshCaption();
}

void Dropdown::set_captionImage(Image* value)
{
    m_CaptionImage = value;
    RefreshCaption();
}

void Dropdown::set_itemText(Text* value)
{
    m_ItemText = value;
    RefreshCaption();
}

void Dropdown::set_itemImage(Image* value)
{
    m_ItemImage = value;
    RefreshCaption();
}

void Dropdown::set_options(Tarvik::List<OptionEntry*>* value)
{
    // The entries live in the OptionList wrapper, which stays the same object while its inner list
    // is set.
    m_Options->set_options(value);
    RefreshCaption();
}

// The flag decides whether the change is to be announced to listeners; value and flag go on
// unchanged to the shared code.
void Dropdown::SetValue(int32_t value, bool sendCallback)
{
    DropdownList::SetValue(ListParts{this}, value, sendCallback);
}

// Adds the caller's entry objects themselves, not copies, so a later edit to an entry shows in
// both lists. The argument must not be null.
void Dropdown::AddOptions(Tarvik::List<OptionEntry*>* options)
{
    for (OptionEntry* option : *options)
        get_options()->Add(option);
    // Refreshes once after the loop, not once per option.
    RefreshCaption();
}

void Dropdown::AddOptions(Tarvik::List<Tarvik::String*>* options)
{
    // Each string is wrapped in a new entry of its own, so repeated texts still become separate
    // options.
    for (Tarvik::String* text : *options)
        get_options()->Add(Tarvik::New<OptionEntry>(text));
    RefreshCaption();
}

void Dropdown::AddOptions(Tarvik::List<Sprite*>* options)
{
    for (Sprite* image : *options)
        get_options()->Add(Tarvik::New<OptionEntry>(image));
    RefreshCaption();
}

void Dropdown::ClearOptions()
{
    get_options()->Clear();
    // Written directly, so listeners get no event. Zero keeps the value from pointing at an entry
    // of the old, longer list.
    m_Value = 0;
    RefreshCaption();
}

void Dropdown::RefreshCaption()
{
    DropdownList::RefreshCaption(ListParts{this});
}

void Dropdown::ValidateTemplate()
{
    DropdownList::ValidateTemplate(ListParts{this});
}

void Dropdown::Show()
{
    DropdownList::ShowList(ListParts{this});
}

void Dropdown::Hide()
{
    DropdownList::HideList(ListParts{this});
}

void Dropdown::FadeList(float duration, float target)
{
    auto* group = m_ListObject->GetComponent<CanvasGroup>();
    FadeList(duration, group->get_alpha(), target);
}

void Dropdown::FadeList(float duration, float start, float target)
{
    // Nothing to animate: no tween is started and a running one is left alone.
    if (target == start)
        return;
    FloatTween tween;
    tween.m_Duration = duration;
    tween.m_StartValue = start;
    tween.m_TargetValue = target;
    tween.AddOnChangedCallback(FloatTween::FloatTweenCallback::Create(this, &Dropdown::SetListAlpha));
    // Uses unscaled time, so the list still fades while the game is paused with a time scale of 0.
    tween.m_IgnoreTimeScale = true;
    // The runner stops any earlier fade first, so two fades never compete for the alpha. It exists
    // only after Awake.
    m_FadeTweenRunner->StartTween(tween);
}

void Dropdown::SetListAlpha(float alpha)
{
    // The list can be destroyed while a fade is still running, so each step tests it again.
    if (Object::op_Implicit(m_ListObject))
        m_ListObject->GetComponent<CanvasGroup>()->set_alpha(alpha);
}

Tarvik::Enumerator Dropdown::DelayedDestroyList(float delay)
{
    // Waits in real time to match the fade, which ignores the time scale too; a scaled wait would
    // never end while the game is paused.
    co_yield Tarvik::New<WaitForSecondsRealtime>(delay);
    DestroyListNow();
}

// Reached from the delayed coroutine and from OnDisable, so it can be called when no list is open.
void Dropdown::DestroyListNow()
{
    DropdownList::DestroyListNow(ListParts{this});
}

void Dropdown::OnItemToggled(Toggle* toggle)
{
    DropdownList::ChooseRow(ListParts{this}, toggle);
}

GameObject* Dropdown::CreateBlocker(Canvas* rootCanvas)
{
    // The callback is bound to this control, so activating the blocker closes the list.
    // m_ListObject is read here, so the list has to be created before its blocker.
    return DropdownList::NewBlocker(rootCanvas, m_ListObject, Events::EventCallback::Create<Events::EventCallback>(this, &Dropdown::Hide));
}

void Dropdown::DestroyBlocker(GameObject* blocker)
{
    Object::Destroy(blocker);
}

GameObject* Dropdown::CreateListObject(GameObject* templateObject)
{
    return Tarvik::Cast<GameObject>(Object::Instantiate(templateObject));
}

void Dropdown::DestroyListObject(GameObject* list)
{
    Object::Destroy(list);
}

// Clones the row component, so the result is already the new row's ListRow and needs no lookup.
Dropdown::ListRow* Dropdown::CreateRow(ListRow* itemTemplate)
{
    return Tarvik::Cast<ListRow>(Object::Instantiate(itemTemplate));
}

void Dropdown::OnPointerClick(PointerEventData* /*eventData*/)
{
    Show();
}

void Dropdown::OnSubmit(BaseEventData* /*eventData*/)
{
    Show();
}

void Dropdown::OnCancel(BaseEventData* /*eventData*/)
{
    Hide();
}

void Dropdown::Awake()
{
    Selectable::Awake();
    // Made here and not in the constructor, after the base class has woken; Init gives the runner
    // this control as its coroutine host.
    m_FadeTweenRunner = Tarvik::New<TweenRunner<FloatTween>>();
    m_FadeTweenRunner->Init(this);
    // An image without a sprite would draw as a plain block, so it is switched off until it has
    // one.
    if (Object::op_Implicit(m_CaptionImage))
        m_CaptionImage->set_enabled(Object::op_Implicit(m_CaptionImage->get_sprite()));
    // The template serves only as the pattern that lists are cloned from, so it stays hidden
    // itself.
    if (Object::op_Implicit(m_Template))
        m_Template->get_gameObject()->SetActive(false);
}

void Dropdown::Start()
{
    Selectable::Start();
    RefreshCaption();
}

// Cleans up before calling the base, the reverse of Awake and Start, so the popup is dealt with
// while the base is still enabled.
void Dropdown::OnDisable()
{
    DestroyListNow();
    if (m_Blocker != nullptr)
        DestroyBlocker(m_Blocker);
    // Forgets the blocker, so disabling again does not destroy the same object twice.
    m_Blocker = nullptr;
    Selectable::OnDisable();
}
} // namespace ZorvaEngine::UI

// Nested types are registered under the outer name, a slash and their own name. The Serializable
// flag and the SerializeField marks let the entries be stored with the control.
TARVIK_REGISTER_NESTED(ZorvaEngine::UI::Dropdown::OptionEntry, ZorvaEngine::UI::Dropdown, ZorvaEngine::UI::kUIImage,
                       "Dropdown/OptionEntry")
{
    using Entry = ZorvaEngine::UI::Dropdown::OptionEntry;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
    r.Field("m_Text", &Entry::m_Text).Attribute<ZorvaEngine::SerializeField>();
    r.Field("m_Image", &Entry::m_Image).Attribute<ZorvaEngine::SerializeField>();
    r.Method("get_text", &Entry::get_text);
    r.Method("set_text", &Entry::set_text);
    r.Method("get_image", &Entry::get_image);
    r.Method("set_image", &Entry::set_image);
}

TARVIK_REGISTER_NESTED(ZorvaEngine::UI::Dropdown::OptionList, ZorvaEngine::UI::Dropdown, ZorvaEngine::UI::kUIImage,
                       "Dropdown/OptionList")
{
    using List = ZorvaEngine::UI::Dropdown::OptionList;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
    r.Field("m_Options", &List::m_Options).Attribute<ZorvaEngine::SerializeField>();
    r.Method("get_options", &List::get_options);
    r.Method("set_options", &List::set_options);
}

// Adds no members of its own here; it gives the event a named, serializable type.
TARVIK_REGISTER_NESTED(ZorvaEngine::UI::Dropdown::ValueChangedEvent, ZorvaEngine::UI::Dropdown,
                       ZorvaEngine::UI::kUIImage, "Dropdown/ValueChangedEvent")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
}

TARVIK_REGISTER_NESTED(ZorvaEngine::UI::Dropdown::ListRow, ZorvaEngine::UI::Dropdown, ZorvaEngine::UI::kUIImage,
                       "Dropdown/ListRow")
{
    using ZorvaEngine::SerializeField;
    using Row = ZorvaEngine::UI::Dropdown::ListRow;
    r.Constructor<>();
    // These interfaces tell the event system which messages the row takes; OnPointerEnter and
    // OnCancel are the matching handlers.
    r.Implements<ZorvaEngine::UI::IPointerEnterHandler>();
    r.Implements<ZorvaEngine::UI::ICancelHandler>();
    r.Implements<ZorvaEngine::UI::IEventSystemHandler>();
    r.Field("m_Text", &Row::m_Text).Attribute<SerializeField>();
    r.Field("m_Image", &Row::m_Image).Attribute<SerializeField>();
    r.Field("m_RectTransform", &Row::m_RectTransform).Attribute<SerializeField>();
    r.Field("m_Toggle", &Row::m_Toggle).Attribute<SerializeField>();
    r.Method("get_text", &Row::get_text);
    r.Method("set_text", &Row::set_text);
    r.Method("get_image", &Row::get_image);
    r.Method("set_image", &Row::set_image);
    r.Method("get_rectTransform", &Row::get_rectTransform);
    r.Method("set_rectTransform", &Row::set_rectTransform);
    r.Method("get_toggle", &Row::get_toggle);
    r.Method("set_toggle", &Row::set_toggle);
    r.Method("OnPointerEnter", &Row::OnPointerEnter);
    r.Method("OnCancel", &Row::OnCancel);
}

TARVIK_REGISTER(ZorvaEngine::UI::Dropdown, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "Dropdown")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::Dropdown;
    r.Constructor<>();
    r.Implements<ZorvaEngine::UI::IPointerClickHandler>();
    r.Implements<ZorvaEngine::UI::ISubmitHandler>();
    r.Implements<ZorvaEngine::UI::ICancelHandler>();
    // The fields marked SerializeField are the control's saved setup, the value and options
    // included.
    r.Field("m_Template", &Dropdown::m_Template).Attribute<SerializeField>();
    r.Field("m_CaptionText", &Dropdown::m_CaptionText).Attribute<SerializeField>();
    r.Field("m_CaptionImage", &Dropdown::m_CaptionImage).Attribute<SerializeField>();
    r.Field("m_ItemText", &Dropdown::m_ItemText).Attribute<SerializeField>();
    r.Field("m_ItemImage", &Dropdown::m_ItemImage).Attribute<SerializeField>();
    r.Field("m_Value", &Dropdown::m_Value).Attribute<SerializeField>();
    r.Field("m_Options", &Dropdown::m_Options).Attribute<SerializeField>();
    r.Field("m_OnValueChanged", &Dropdown::m_OnValueChanged).Attribute<SerializeField>();
    r.Field("m_ListFadeTime", &Dropdown::m_ListFadeTime).Attribute<SerializeField>();
    // From here on the fields are working state, such as the open list and its rows. They are
    // marked private and carry no SerializeField, as they are rebuilt at run time.
    r.Field("m_ListObject", &Dropdown::m_ListObject).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Blocker", &Dropdown::m_Blocker).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Rows", &Dropdown::m_Rows).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_FadeTweenRunner", &Dropdown::m_FadeTweenRunner).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_ValidTemplate", &Dropdown::m_ValidTemplate).Flags(Tarvik::FieldAttributes::Private);
    r.StaticField("s_EmptyOption", &Dropdown::s_EmptyOption)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Method("get_template", &Dropdown::get_template);
    r.Method("set_template", &Dropdown::set_template);
    r.Method("get_captionText", &Dropdown::get_captionText);
    r.Method("set_captionText", &Dropdown::set_captionText);
    r.Method("get_captionImage", &Dropdown::get_captionImage);
    r.Method("set_captionImage", &Dropdown::set_captionImage);
    r.Method("get_itemText", &Dropdown::get_itemText);
    r.Method("set_itemText", &Dropdown::set_itemText);
    r.Method("get_itemImage", &Dropdown::get_itemImage);
    r.Method("set_itemImage", &Dropdown::set_itemImage);
    r.Method("get_options", &Dropdown::get_options);
    r.Method("set_options", &Dropdown::set_options);
    r.Method("get_onValueChanged", &Dropdown::get_onValueChanged);
    r.Method("set_onValueChanged", &Dropdown::set_onValueChanged);
    r.Method("get_listFadeTime", &Dropdown::get_listFadeTime);
    r.Method("set_listFadeTime", &Dropdown::set_listFadeTime);
    r.Method("get_value", &Dropdown::get_value);
    r.Method("set_value", &Dropdown::set_value);
    r.Method("SetValueSilently", &Dropdown::SetValueSilently);
    r.Method("ClearOptions", &Dropdown::ClearOptions);
    r.Method("RefreshCaption", &Dropdown::RefreshCaption);
    r.Method("Show", &Dropdown::Show);
    r.Method("Hide", &Dropdown::Hide);
    r.Method("OnPointerClick", &Dropdown::OnPointerClick);
    r.Method("OnSubmit", &Dropdown::OnSubmit);
    r.Method("OnCancel", &Dropdown::OnCancel);
    r.Method("Awake", &Dropdown::Awake);
    r.Method("Start", &Dropdown::Start);
    r.Method("OnDisable", &Dropdown::OnDisable);
}
