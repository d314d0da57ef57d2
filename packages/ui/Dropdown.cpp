#include "packages/ui/Dropdown.h"

#include "packages/ui/Core/Text.h"
#include "packages/ui/DropdownList.h"
#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/EventSystem.h"
#include "packages/ui/Image.h"
#include "packages/ui/Toggle.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/UI/RectTransformUtility.h"

#include "Tarvik/Registration.h"

#include <algorithm>

namespace ZorvaEngine::UI
{
Dropdown::OptionEntry* Dropdown::s_EmptyOption = nullptr;

void Dropdown::ListRow::OnPointerEnter(PointerEventData* /*eventData*/)
{
    EventSystem::get_current()->SetSelectedGameObject(get_gameObject());
}

void Dropdown::ListRow::OnCancel(BaseEventData* /*eventData*/)
{
    auto* dropdown = GetComponentInParent<Dropdown>();
    if (Object::op_Implicit(dropdown))
        dropdown->Hide();
}

Dropdown::Dropdown()
    : m_Options(Tarvik::New<OptionList>()), m_OnValueChanged(Tarvik::New<ValueChangedEvent>()),
      m_Rows(Tarvik::New<Tarvik::List<ListRow*>>())
{
    if (s_EmptyOption == nullptr)
        s_EmptyOption = Tarvik::New<OptionEntry>();
}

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
    m_Options->set_options(value);
    RefreshCaption();
}

void Dropdown::SetValue(int32_t value, bool sendCallback)
{
    const int32_t count = get_options()->Count();
    if (Application::get_isPlaying() && (value == m_Value || count == 0))
        return;
    m_Value = std::clamp(value, 0, std::max(count - 1, 0));
    RefreshCaption();
    if (sendCallback)
    {
        UISystemProfilerApi::AddMarker(Tarvik::String::New(DropdownList::kValueMarker), this);
        m_OnValueChanged->Invoke(m_Value);
    }
}

void Dropdown::AddOptions(Tarvik::List<OptionEntry*>* options)
{
    for (OptionEntry* option : *options)
        get_options()->Add(option);
    RefreshCaption();
}

void Dropdown::AddOptions(Tarvik::List<Tarvik::String*>* options)
{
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
    m_Value = 0;
    RefreshCaption();
}

void Dropdown::RefreshCaption()
{
    Tarvik::List<OptionEntry*>* options = get_options();
    OptionEntry* data = s_EmptyOption;
    if (options->Count() > 0)
        data = (*options)[std::clamp(m_Value, 0, options->Count() - 1)];
    if (Object::op_Implicit(m_CaptionText))
        m_CaptionText->set_text(data != nullptr && data->m_Text != nullptr ? data->m_Text : Tarvik::String::Empty());
    if (Object::op_Implicit(m_CaptionImage))
        DropdownList::ShowSprite(m_CaptionImage, data != nullptr ? data->m_Image : nullptr);
}

void Dropdown::ValidateTemplate()
{
    m_ValidTemplate = false;
    Toggle* toggle = DropdownList::CheckTemplate(this, m_Template, m_ItemText, m_ItemImage);
    if (toggle == nullptr)
        return;
    auto* row = toggle->get_gameObject()->AddComponent<ListRow>();
    row->m_Text = m_ItemText;
    row->m_Image = m_ItemImage;
    row->m_Toggle = toggle;
    row->m_RectTransform = Tarvik::Cast<RectTransform>(toggle->get_transform());
    DropdownList::PrepareTemplate(m_Template->get_gameObject());
    m_ValidTemplate = true;
}

void Dropdown::Show()
{
    if (!IsActive() || !IsInteractable() || m_ListObject != nullptr)
        return;
    Canvas* rootCanvas = DropdownList::FindRootCanvas(this);
    if (rootCanvas == nullptr)
        return;
    if (!m_ValidTemplate)
    {
        ValidateTemplate();
        if (!m_ValidTemplate)
            return;
    }

    GameObject* templateObject = m_Template->get_gameObject();
    templateObject->SetActive(true);
    templateObject->GetComponent<Canvas>()->set_sortingLayerID(rootCanvas->get_sortingLayerID());

    m_ListObject = CreateListObject(templateObject);
    m_ListObject->set_name(Tarvik::String::New(DropdownList::kListName));
    m_ListObject->SetActive(true);
    auto* listRect = Tarvik::Cast<RectTransform>(m_ListObject->get_transform());
    listRect->SetParent(m_Template->get_transform()->get_parent(), false);

    auto* itemTemplate = m_ListObject->GetComponentInChildren<ListRow>();
    auto* content = Tarvik::Cast<RectTransform>(itemTemplate->m_RectTransform->get_parent());
    itemTemplate->get_gameObject()->SetActive(true);
    const DropdownList::RowMetrics metrics = DropdownList::MeasureRows(content, itemTemplate->m_RectTransform);

    m_Rows->Clear();
    Toggle* previous = nullptr;
    Tarvik::List<OptionEntry*>* options = get_options();
    for (int32_t i = 0; i < options->Count(); ++i)
    {
        ListRow* item = AddRow((*options)[i], itemTemplate, m_Rows);
        if (item == nullptr)
            continue;
        Toggle* toggle = item->m_Toggle;
        toggle->set_isOn(i == m_Value);
        toggle->onValueChanged->AddListener(Toggle::ToggleEvent::Callback::FromLambda<Toggle::ToggleEvent::Callback>(
            [this, toggle](bool) { OnItemToggled(toggle); }));
        if (toggle->get_isOn())
            toggle->Select();
        if (previous != nullptr)
            DropdownList::LinkRows(previous, toggle);
        previous = toggle;
    }

    DropdownList::FitList(listRect, content, metrics, m_Rows->Count());
    DropdownList::KeepOnCanvas(listRect, rootCanvas);
    for (int32_t i = 0; i < m_Rows->Count(); ++i)
        DropdownList::PlaceRow((*m_Rows)[i]->m_RectTransform, metrics, i, m_Rows->Count());

    FadeList(m_ListFadeTime, 0.0f, 1.0f);
    templateObject->SetActive(false);
    itemTemplate->get_gameObject()->SetActive(false);
    m_Blocker = CreateBlocker(rootCanvas);
}

Dropdown::ListRow* Dropdown::AddRow(OptionEntry* data, ListRow* itemTemplate, Tarvik::List<ListRow*>* items)
{
    ListRow* item = CreateRow(itemTemplate);
    item->m_RectTransform->SetParent(itemTemplate->m_RectTransform->get_parent(), false);
    item->get_gameObject()->SetActive(true);
    item->get_gameObject()->set_name(DropdownList::RowName(items->Count(), data->m_Text));
    if (Object::op_Implicit(item->m_Toggle))
        item->m_Toggle->set_isOn(false);
    if (Object::op_Implicit(item->m_Text))
        item->m_Text->set_text(data->m_Text);
    if (Object::op_Implicit(item->m_Image))
        DropdownList::ShowSprite(item->m_Image, data->m_Image);
    items->Add(item);
    return item;
}

void Dropdown::Hide()
{
    if (m_ListObject != nullptr)
    {
        FadeList(m_ListFadeTime, 0.0f);
        if (IsActive())
            StartCoroutine(static_cast<Tarvik::IEnumerator*>(DelayedDestroyList(m_ListFadeTime)));
    }
    if (m_Blocker != nullptr)
        DestroyBlocker(m_Blocker);
    m_Blocker = nullptr;
    Select();
}

void Dropdown::FadeList(float duration, float target)
{
    auto* group = m_ListObject->GetComponent<CanvasGroup>();
    FadeList(duration, group->get_alpha(), target);
}

void Dropdown::FadeList(float duration, float start, float target)
{
    if (target == start)
        return;
    FloatTween tween;
    tween.m_Duration = duration;
    tween.m_StartValue = start;
    tween.m_TargetValue = target;
    tween.AddOnChangedCallback(FloatTween::FloatTweenCallback::Create(this, &Dropdown::SetListAlpha));
    tween.m_IgnoreTimeScale = true;
    m_FadeTweenRunner->StartTween(tween);
}

void Dropdown::SetListAlpha(float alpha)
{
    if (Object::op_Implicit(m_ListObject))
        m_ListObject->GetComponent<CanvasGroup>()->set_alpha(alpha);
}

Tarvik::Enumerator Dropdown::DelayedDestroyList(float delay)
{
    co_yield Tarvik::New<WaitForSecondsRealtime>(delay);
    DestroyListNow();
}

void Dropdown::DestroyListNow()
{
    for (ListRow* row : *m_Rows)
        if (Object::op_Implicit(row))
            DestroyRow(row);
    m_Rows->Clear();
    if (Object::op_Implicit(m_ListObject))
        DestroyListObject(m_ListObject);
    m_ListObject = nullptr;
}

void Dropdown::OnItemToggled(Toggle* toggle)
{
    if (!toggle->get_isOn())
        toggle->set_isOn(true);
    const int32_t index = DropdownList::OptionIndexOf(toggle);
    if (index < 0)
        return;
    SetValue(index, true);
    Hide();
}

GameObject* Dropdown::CreateBlocker(Canvas* rootCanvas)
{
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
    m_FadeTweenRunner = Tarvik::New<TweenRunner<FloatTween>>();
    m_FadeTweenRunner->Init(this);
    if (Object::op_Implicit(m_CaptionImage))
        m_CaptionImage->set_enabled(Object::op_Implicit(m_CaptionImage->get_sprite()));
    if (Object::op_Implicit(m_Template))
        m_Template->get_gameObject()->SetActive(false);
}

void Dropdown::Start()
{
    Selectable::Start();
    RefreshCaption();
}

void Dropdown::OnDisable()
{
    DestroyListNow();
    if (m_Blocker != nullptr)
        DestroyBlocker(m_Blocker);
    m_Blocker = nullptr;
    Selectable::OnDisable();
}
} // namespace ZorvaEngine::UI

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
    r.Field("m_Template", &Dropdown::m_Template).Attribute<SerializeField>();
    r.Field("m_CaptionText", &Dropdown::m_CaptionText).Attribute<SerializeField>();
    r.Field("m_CaptionImage", &Dropdown::m_CaptionImage).Attribute<SerializeField>();
    r.Field("m_ItemText", &Dropdown::m_ItemText).Attribute<SerializeField>();
    r.Field("m_ItemImage", &Dropdown::m_ItemImage).Attribute<SerializeField>();
    r.Field("m_Value", &Dropdown::m_Value).Attribute<SerializeField>();
    r.Field("m_Options", &Dropdown::m_Options).Attribute<SerializeField>();
    r.Field("m_OnValueChanged", &Dropdown::m_OnValueChanged).Attribute<SerializeField>();
    r.Field("m_ListFadeTime", &Dropdown::m_ListFadeTime).Attribute<SerializeField>();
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
