#include "packages/text/controls/RGX_Dropdown.h"

#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/DropdownList.h"
#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/EventSystem.h"
#include "packages/ui/Image.h"
#include "packages/ui/Toggle.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/UI/Canvas.h"
#include "ScriptAPI/UI/RectTransformUtility.h"

#include "Tarvik/Registration.h"

#include <algorithm>

namespace Zorva::Text
{
using namespace ZorvaEngine;
using namespace ZorvaEngine::UI;

RGX_DropdownOption* RGX_Dropdown::s_emptyOption = nullptr;

void RGX_FloatTween::AddListener(Callback* callback)
{
    if (m_callback == nullptr)
        m_callback = Tarvik::New<RGX_FloatTweenEvent>();
    m_callback->AddListener(callback);
}

void RGX_FloatTween::Apply(float fraction) const
{
    if (m_callback == nullptr)
        return;
    m_callback->Invoke(Mathf::Lerp(m_from, m_to, fraction));
}

void RGX_TweenRunner::Stop()
{
    if (m_running == nullptr)
        return;
    m_owner->StopCoroutine(m_running);
    m_running = nullptr;
}

void RGX_TweenRunner::Start(RGX_FloatTween tween)
{
    if (m_owner == nullptr)
    {
        Debug::LogWarning(Tarvik::String::New("A text fade was started without an owner to run it on; it is dropped."));
        return;
    }
    Stop();
    if (!m_owner->get_gameObject()->get_activeInHierarchy())
    {
        tween.Apply(1.0f);
        return;
    }
    Tarvik::Enumerator routine = TweenRunner<RGX_FloatTween>::Start(tween);
    m_running = routine;
    m_owner->StartCoroutine(static_cast<Tarvik::IEnumerator*>(routine));
}

void RGX_DropdownItem::OnPointerEnter(PointerEventData* /*eventData*/)
{
    EventSystem::get_current()->SetSelectedGameObject(get_gameObject());
}

void RGX_DropdownItem::OnCancel(BaseEventData* /*eventData*/)
{
    auto* dropdown = GetComponentInParent<RGX_Dropdown>();
    if (Object::op_Implicit(dropdown))
        dropdown->Hide();
}

RGX_Dropdown::RGX_Dropdown()
    : m_options(Tarvik::New<RGX_DropdownOptionList>()), m_onValueChanged(Tarvik::New<RGX_DropdownEvent>()),
      m_items(Tarvik::New<Tarvik::List<RGX_DropdownItem*>>())
{
    if (s_emptyOption == nullptr)
        s_emptyOption = Tarvik::New<RGX_DropdownOption>();
}

void RGX_Dropdown::set_template(RectTransform* value)
{
    m_template = value;
    RefreshShownValue();
}

void RGX_Dropdown::set_captionLabel(RGX_TextBase* value)
{
    m_captionLabel = value;
    RefreshShownValue();
}

void RGX_Dropdown::set_captionIcon(Image* value)
{
    m_captionIcon = value;
    RefreshShownValue();
}

void RGX_Dropdown::set_itemLabel(RGX_TextBase* value)
{
    m_itemLabel = value;
    RefreshShownValue();
}

void RGX_Dropdown::set_itemIcon(Image* value)
{
    m_itemIcon = value;
    RefreshShownValue();
}

void RGX_Dropdown::set_options(Tarvik::List<RGX_DropdownOption*>* value)
{
    m_options->m_options = value;
    RefreshShownValue();
}

bool RGX_Dropdown::get_isExpanded()
{
    return Object::op_Implicit(m_list);
}

void RGX_Dropdown::SetValue(int32_t value, bool notify)
{
    const int32_t count = get_options()->Count();
    if (Application::get_isPlaying() && (value == m_value || count == 0))
        return;
    m_value = std::clamp(value, 0, std::max(count - 1, 0));
    RefreshShownValue();
    if (notify)
    {
        UISystemProfilerApi::AddMarker(Tarvik::String::New(DropdownList::kValueMarker), this);
        m_onValueChanged->Invoke(m_value);
    }
}

void RGX_Dropdown::AddOptions(Tarvik::List<RGX_DropdownOption*>* options)
{
    for (RGX_DropdownOption* option : *options)
        get_options()->Add(option);
    RefreshShownValue();
}

void RGX_Dropdown::AddOptions(Tarvik::List<Tarvik::String*>* options)
{
    for (Tarvik::String* text : *options)
        get_options()->Add(Tarvik::New<RGX_DropdownOption>(text));
    RefreshShownValue();
}

void RGX_Dropdown::AddOptions(Tarvik::List<Sprite*>* options)
{
    for (Sprite* image : *options)
        get_options()->Add(Tarvik::New<RGX_DropdownOption>(image));
    RefreshShownValue();
}

void RGX_Dropdown::ClearOptions()
{
    get_options()->Clear();
    m_value = 0;
    RefreshShownValue();
}

void RGX_Dropdown::RefreshShownValue()
{
    Tarvik::List<RGX_DropdownOption*>* options = get_options();
    RGX_DropdownOption* option = s_emptyOption;
    if (options->Count() > 0)
        option = (*options)[std::clamp(m_value, 0, options->Count() - 1)];
    if (Object::op_Implicit(m_captionLabel))
        m_captionLabel->set_text(option != nullptr && option->m_text != nullptr ? option->m_text
                                                                                : Tarvik::String::Empty());
    if (Object::op_Implicit(m_captionIcon))
        DropdownList::ShowSprite(m_captionIcon, option != nullptr ? option->m_image : nullptr);
}

void RGX_Dropdown::ValidateTemplate()
{
    m_templateValid = false;
    Toggle* toggle = DropdownList::CheckTemplate(this, m_template, m_itemLabel, m_itemIcon);
    if (toggle == nullptr)
        return;
    auto* item = toggle->get_gameObject()->AddComponent<RGX_DropdownItem>();
    item->m_label = m_itemLabel;
    item->m_icon = m_itemIcon;
    item->m_toggle = toggle;
    item->m_rectTransform = Tarvik::Cast<RectTransform>(toggle->get_transform());
    DropdownList::PrepareTemplate(m_template->get_gameObject());
    m_templateValid = true;
}

void RGX_Dropdown::Show()
{
    if (!IsActive() || !IsInteractable() || m_list != nullptr)
        return;
    Canvas* rootCanvas = DropdownList::FindRootCanvas(this);
    if (rootCanvas == nullptr)
        return;
    if (!m_templateValid)
    {
        ValidateTemplate();
        if (!m_templateValid)
            return;
    }

    GameObject* templateObject = m_template->get_gameObject();
    templateObject->SetActive(true);
    templateObject->GetComponent<Canvas>()->set_sortingLayerID(rootCanvas->get_sortingLayerID());

    m_list = CreateListInstance(templateObject);
    m_list->set_name(Tarvik::String::New(DropdownList::kListName));
    m_list->SetActive(true);
    auto* listRect = Tarvik::Cast<RectTransform>(m_list->get_transform());
    listRect->SetParent(m_template->get_transform()->get_parent(), false);

    auto* itemTemplate = m_list->GetComponentInChildren<RGX_DropdownItem>();
    auto* content = Tarvik::Cast<RectTransform>(itemTemplate->m_rectTransform->get_parent());
    itemTemplate->get_gameObject()->SetActive(true);
    const DropdownList::RowMetrics metrics = DropdownList::MeasureRows(content, itemTemplate->m_rectTransform);

    m_items->Clear();
    Toggle* previous = nullptr;
    Tarvik::List<RGX_DropdownOption*>* options = get_options();
    for (int32_t j = 0; j < options->Count(); ++j)
    {
        RGX_DropdownItem* item = AddItem((*options)[j], itemTemplate, m_items);
        if (item == nullptr)
            continue;
        Toggle* toggle = item->m_toggle;
        toggle->set_isOn(j == m_value);
        toggle->onValueChanged->AddListener(Toggle::ToggleEvent::Callback::FromLambda<Toggle::ToggleEvent::Callback>(
            [this, toggle](bool) { OnItemToggled(toggle); }));
        if (toggle->get_isOn())
            toggle->Select();
        if (previous != nullptr)
            DropdownList::LinkRows(previous, toggle);
        previous = toggle;
    }

    DropdownList::FitList(listRect, content, metrics, m_items->Count());
    DropdownList::KeepOnCanvas(listRect, rootCanvas);
    for (int32_t i = 0; i < m_items->Count(); ++i)
        DropdownList::PlaceRow((*m_items)[i]->m_rectTransform, metrics, i, m_items->Count());

    FadeList(DropdownList::kFadeTime, 0.0f, 1.0f);
    templateObject->SetActive(false);
    itemTemplate->get_gameObject()->SetActive(false);
    m_blocker = CreateBlocker(rootCanvas);
}

RGX_DropdownItem* RGX_Dropdown::AddItem(RGX_DropdownOption* option, RGX_DropdownItem* itemTemplate,
                                        Tarvik::List<RGX_DropdownItem*>* items)
{
    RGX_DropdownItem* item = CreateItem(itemTemplate);
    item->m_rectTransform->SetParent(itemTemplate->m_rectTransform->get_parent(), false);
    item->get_gameObject()->SetActive(true);
    item->get_gameObject()->set_name(DropdownList::RowName(items->Count(), option->m_text));
    if (Object::op_Implicit(item->m_toggle))
        item->m_toggle->set_isOn(false);
    if (Object::op_Implicit(item->m_label))
        item->m_label->set_text(option->m_text);
    if (Object::op_Implicit(item->m_icon))
        DropdownList::ShowSprite(item->m_icon, option->m_image);
    items->Add(item);
    return item;
}

void RGX_Dropdown::Hide()
{
    if (m_list != nullptr)
    {
        FadeList(DropdownList::kFadeTime, 0.0f);
        if (IsActive())
            StartCoroutine(static_cast<Tarvik::IEnumerator*>(DestroyListAfterDelay(DropdownList::kFadeTime)));
    }
    if (m_blocker != nullptr)
        DestroyBlocker(m_blocker);
    m_blocker = nullptr;
    Select();
}

void RGX_Dropdown::FadeList(float duration, float alpha)
{
    FadeList(duration, m_list->GetComponent<CanvasGroup>()->get_alpha(), alpha);
}

void RGX_Dropdown::FadeList(float duration, float from, float to)
{
    if (to == from)
        return;
    RGX_FloatTween tween;
    tween.m_from = from;
    tween.m_to = to;
    tween.m_duration = duration;
    tween.m_unscaled = true;
    tween.AddListener(RGX_FloatTween::Callback::Create<RGX_FloatTween::Callback>(this, &RGX_Dropdown::SetListAlpha));
    m_fadeRunner->Start(tween);
}

void RGX_Dropdown::SetListAlpha(float alpha)
{
    if (Object::op_Implicit(m_list))
        m_list->GetComponent<CanvasGroup>()->set_alpha(alpha);
}

Tarvik::Enumerator RGX_Dropdown::DestroyListAfterDelay(float delay)
{
    co_yield Tarvik::New<WaitForSecondsRealtime>(delay);
    DestroyListNow();
}

void RGX_Dropdown::DestroyListNow()
{
    for (RGX_DropdownItem* item : *m_items)
        if (Object::op_Implicit(item))
            DestroyItem(item);
    m_items->Clear();
    if (Object::op_Implicit(m_list))
        DestroyListInstance(m_list);
    m_list = nullptr;
}

void RGX_Dropdown::OnItemToggled(Toggle* toggle)
{
    if (!toggle->get_isOn())
        toggle->set_isOn(true);
    const int32_t index = DropdownList::OptionIndexOf(toggle);
    if (index < 0)
        return;
    SetValue(index, true);
    Hide();
}

GameObject* RGX_Dropdown::CreateBlocker(Canvas* rootCanvas)
{
    return DropdownList::NewBlocker(rootCanvas, m_list,
                            Events::EventCallback::Create<Events::EventCallback>(this, &RGX_Dropdown::Hide));
}

void RGX_Dropdown::DestroyBlocker(GameObject* blocker)
{
    Object::Destroy(blocker);
}

GameObject* RGX_Dropdown::CreateListInstance(GameObject* templateObject)
{
    return Tarvik::Cast<GameObject>(Object::Instantiate(templateObject));
}

void RGX_Dropdown::DestroyListInstance(GameObject* list)
{
    Object::Destroy(list);
}

RGX_DropdownItem* RGX_Dropdown::CreateItem(RGX_DropdownItem* itemTemplate)
{
    return Tarvik::Cast<RGX_DropdownItem>(Object::Instantiate(itemTemplate));
}

void RGX_Dropdown::OnPointerClick(PointerEventData* /*eventData*/)
{
    Show();
}

void RGX_Dropdown::OnSubmit(BaseEventData* /*eventData*/)
{
    Show();
}

void RGX_Dropdown::OnCancel(BaseEventData* /*eventData*/)
{
    Hide();
}

void RGX_Dropdown::Awake()
{
    Selectable::Awake();
    m_fadeRunner = Tarvik::New<RGX_TweenRunner>();
    m_fadeRunner->Attach(this);
    if (Object::op_Implicit(m_captionIcon))
        m_captionIcon->set_enabled(Object::op_Implicit(m_captionIcon->get_sprite()));
    if (Object::op_Implicit(m_template))
        m_template->get_gameObject()->SetActive(false);
}

void RGX_Dropdown::Start()
{
    Selectable::Start();
    RefreshShownValue();
}

void RGX_Dropdown::OnDisable()
{
    DestroyListNow();
    if (m_blocker != nullptr)
        DestroyBlocker(m_blocker);
    m_blocker = nullptr;
    Selectable::OnDisable();
}
} // namespace Zorva::Text

using namespace Zorva::Text;

TARVIK_REGISTER(RGX_DropdownOption, kTextImage, "Zorva.Text", "RGX_DropdownOption")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
    r.Field("m_text", &RGX_DropdownOption::m_text).Attribute<ZorvaEngine::SerializeField>();
    r.Field("m_image", &RGX_DropdownOption::m_image).Attribute<ZorvaEngine::SerializeField>();
    r.Method("get_text", &RGX_DropdownOption::get_text);
    r.Method("set_text", &RGX_DropdownOption::set_text);
    r.Method("get_image", &RGX_DropdownOption::get_image);
    r.Method("set_image", &RGX_DropdownOption::set_image);
}

TARVIK_REGISTER(RGX_DropdownOptionList, kTextImage, "Zorva.Text", "RGX_DropdownOptionList")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
    r.Field("m_options", &RGX_DropdownOptionList::m_options).Attribute<ZorvaEngine::SerializeField>();
    r.Method("get_options", &RGX_DropdownOptionList::get_options);
    r.Method("set_options", &RGX_DropdownOptionList::set_options);
}

TARVIK_REGISTER(RGX_DropdownEvent, kTextImage, "Zorva.Text", "RGX_DropdownEvent")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
}

TARVIK_REGISTER(RGX_FloatTweenEvent, kTextImage, "Zorva.Text", "RGX_FloatTweenEvent")
{
    r.Constructor<>();
}

TARVIK_REGISTER(RGX_FloatTween, kTextImage, "Zorva.Text", "RGX_FloatTween")
{
    r.Field("m_callback", &RGX_FloatTween::m_callback).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_from", &RGX_FloatTween::m_from).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_to", &RGX_FloatTween::m_to).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_duration", &RGX_FloatTween::m_duration).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_unscaled", &RGX_FloatTween::m_unscaled).Flags(Tarvik::FieldAttributes::Private);
    r.Method("AddListener", &RGX_FloatTween::AddListener);
    r.Method("HasListener", &RGX_FloatTween::HasListener);
    r.Method("Apply", &RGX_FloatTween::Apply);
}

TARVIK_REGISTER(RGX_TweenRunner, kTextImage, "Zorva.Text", "RGX_TweenRunner")
{
    r.Constructor<>();
    r.Field("m_owner", &RGX_TweenRunner::m_owner).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_running", &RGX_TweenRunner::m_running).Flags(Tarvik::FieldAttributes::Private);
    r.Method("Attach", &RGX_TweenRunner::Attach);
    r.Method("Stop", &RGX_TweenRunner::Stop);
    r.Method("Start", &RGX_TweenRunner::Start);
}

TARVIK_REGISTER(RGX_DropdownItem, kTextImage, "Zorva.Text", "RGX_DropdownItem")
{
    using ZorvaEngine::SerializeField;
    r.Constructor<>();
    r.Implements<ZorvaEngine::UI::IPointerEnterHandler>();
    r.Implements<ZorvaEngine::UI::ICancelHandler>();
    r.Implements<ZorvaEngine::UI::IEventSystemHandler>();
    r.Field("m_label", &RGX_DropdownItem::m_label).Attribute<SerializeField>();
    r.Field("m_icon", &RGX_DropdownItem::m_icon).Attribute<SerializeField>();
    r.Field("m_rectTransform", &RGX_DropdownItem::m_rectTransform).Attribute<SerializeField>();
    r.Field("m_toggle", &RGX_DropdownItem::m_toggle).Attribute<SerializeField>();
    r.Method("get_label", &RGX_DropdownItem::get_label);
    r.Method("set_label", &RGX_DropdownItem::set_label);
    r.Method("get_icon", &RGX_DropdownItem::get_icon);
    r.Method("set_icon", &RGX_DropdownItem::set_icon);
    r.Method("get_rectTransform", &RGX_DropdownItem::get_rectTransform);
    r.Method("set_rectTransform", &RGX_DropdownItem::set_rectTransform);
    r.Method("get_toggle", &RGX_DropdownItem::get_toggle);
    r.Method("set_toggle", &RGX_DropdownItem::set_toggle);
    r.Method("OnPointerEnter", &RGX_DropdownItem::OnPointerEnter);
    r.Method("OnCancel", &RGX_DropdownItem::OnCancel);
}

TARVIK_REGISTER(RGX_Dropdown, kTextImage, "Zorva.Text", "RGX_Dropdown")
{
    using ZorvaEngine::SerializeField;
    r.Constructor<>();
    r.Implements<ZorvaEngine::UI::IPointerClickHandler>();
    r.Implements<ZorvaEngine::UI::ISubmitHandler>();
    r.Implements<ZorvaEngine::UI::ICancelHandler>();
    r.Field("m_template", &RGX_Dropdown::m_template).Attribute<SerializeField>();
    r.Field("m_captionLabel", &RGX_Dropdown::m_captionLabel).Attribute<SerializeField>();
    r.Field("m_captionIcon", &RGX_Dropdown::m_captionIcon).Attribute<SerializeField>();
    r.Field("m_itemLabel", &RGX_Dropdown::m_itemLabel).Attribute<SerializeField>();
    r.Field("m_itemIcon", &RGX_Dropdown::m_itemIcon).Attribute<SerializeField>();
    r.Field("m_value", &RGX_Dropdown::m_value).Attribute<SerializeField>();
    r.Field("m_options", &RGX_Dropdown::m_options).Attribute<SerializeField>();
    r.Field("m_onValueChanged", &RGX_Dropdown::m_onValueChanged).Attribute<SerializeField>();
    r.Field("m_list", &RGX_Dropdown::m_list).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_blocker", &RGX_Dropdown::m_blocker).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_items", &RGX_Dropdown::m_items).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_fadeRunner", &RGX_Dropdown::m_fadeRunner).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_templateValid", &RGX_Dropdown::m_templateValid).Flags(Tarvik::FieldAttributes::Private);
    r.StaticField("s_emptyOption", &RGX_Dropdown::s_emptyOption)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Method("get_template", &RGX_Dropdown::get_template);
    r.Method("set_template", &RGX_Dropdown::set_template);
    r.Method("get_captionLabel", &RGX_Dropdown::get_captionLabel);
    r.Method("set_captionLabel", &RGX_Dropdown::set_captionLabel);
    r.Method("get_captionIcon", &RGX_Dropdown::get_captionIcon);
    r.Method("set_captionIcon", &RGX_Dropdown::set_captionIcon);
    r.Method("get_itemLabel", &RGX_Dropdown::get_itemLabel);
    r.Method("set_itemLabel", &RGX_Dropdown::set_itemLabel);
    r.Method("get_itemIcon", &RGX_Dropdown::get_itemIcon);
    r.Method("set_itemIcon", &RGX_Dropdown::set_itemIcon);
    r.Method("get_options", &RGX_Dropdown::get_options);
    r.Method("set_options", &RGX_Dropdown::set_options);
    r.Method("get_onValueChanged", &RGX_Dropdown::get_onValueChanged);
    r.Method("set_onValueChanged", &RGX_Dropdown::set_onValueChanged);
    r.Method("get_value", &RGX_Dropdown::get_value);
    r.Method("set_value", &RGX_Dropdown::set_value);
    r.Method("get_isExpanded", &RGX_Dropdown::get_isExpanded);
    r.Method("SetValueWithoutNotify", &RGX_Dropdown::SetValueWithoutNotify);
    r.Method("SetValue", &RGX_Dropdown::SetValue);
    r.Method("ClearOptions", &RGX_Dropdown::ClearOptions);
    r.Method("RefreshShownValue", &RGX_Dropdown::RefreshShownValue);
    r.Method("Show", &RGX_Dropdown::Show);
    r.Method("Hide", &RGX_Dropdown::Hide);
    r.Method("OnPointerClick", &RGX_Dropdown::OnPointerClick);
    r.Method("OnSubmit", &RGX_Dropdown::OnSubmit);
    r.Method("OnCancel", &RGX_Dropdown::OnCancel);
    r.Method("Awake", &RGX_Dropdown::Awake);
    r.Method("Start", &RGX_Dropdown::Start);
    r.Method("OnDisable", &RGX_Dropdown::OnDisable);
}
