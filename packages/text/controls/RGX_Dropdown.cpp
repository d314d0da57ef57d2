/*
 * Implements the text package's dropdown on the list logic it shares with the UI package.
 * RGX_Dropdown forwards showing, hiding, choosing and caption updates to DropdownList and hands it
 * a ListParts, through which that logic reads and writes the control's fields and calls back to
 * create or destroy the list, its rows and the blocker. Fades go from FadeList through a tween and
 * the tween runner, as a coroutine on the control, to SetListAlpha. Awake creates that runner, so
 * it has to run before the first fade. Disabling the control removes list and blocker at once.
 */
#include "packages/text/controls/RGX_Dropdown.h"

#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/DropdownList.h"
#include "packages/ui/DropdownListFlow.h"
#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/EventSystem.h"
#include "packages/ui/Image.h"
#include "packages/ui/Toggle.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/UI/Canvas.h"

#include "Tarvik/Registration.h"

namespace Zorva::Text
{
using namespace ZorvaEngine;
using namespace ZorvaEngine::UI;

// Created by the first dropdown constructed and shared by all of them, so a change to this object
// would show up in every dropdown.
RGX_DropdownOption* RGX_Dropdown::s_emptyOption = nullptr;

// Adapter between the shared list code and this control. It holds just the control's pointer, so a
// fresh one is built for each call. Being nested, it may reach the control's non-public members.
// Its member names are what the shared templates look for, so renaming one breaks them at compile
// time.
struct RGX_Dropdown::ListParts
{
    using Row = RGX_DropdownItem;
    using Option = RGX_DropdownOption;

    RGX_Dropdown* control;

    // List, blocker, value and template flag are returned by reference, so the shared code can
    // assign them in place. Such a write bypasses the control's setters and triggers no refresh by
    // itself.
    GameObject*& List() const { return control->m_list; }
    GameObject*& Blocker() const { return control->m_blocker; }
    int32_t& Value() const { return control->m_value; }
    bool& TemplateValid() const { return control->m_templateValid; }
    Tarvik::List<RGX_DropdownItem*>* Rows() const { return control->m_items; }
    Tarvik::List<RGX_DropdownOption*>* Options() const { return control->get_options(); }
    RectTransform* Template() const { return control->m_template; }
    RGX_DropdownEvent* ValueChanged() const { return control->m_onValueChanged; }
    RGX_DropdownOption* EmptyOption() const { return s_emptyOption; }
    RGX_TextBase* CaptionLabel() const { return control->m_captionLabel; }
    Image* CaptionIcon() const { return control->m_captionIcon; }
    RGX_TextBase* ItemLabel() const { return control->m_itemLabel; }
    Image* ItemIcon() const { return control->m_itemIcon; }
    GameObject* CreateList(GameObject* templateObject) const { return control->CreateListInstance(templateObject); }
    void DestroyList(GameObject* list) const { control->DestroyListInstance(list); }
    RGX_DropdownItem* CreateRow(RGX_DropdownItem* itemTemplate) const { return control->CreateItem(itemTemplate); }
    void DestroyRow(RGX_DropdownItem* item) const { control->DestroyItem(item); }
    GameObject* CreateBlocker(Canvas* rootCanvas) const { return control->CreateBlocker(rootCanvas); }
    void DestroyBlocker(GameObject* blocker) const { control->DestroyBlocker(blocker); }
    float FadeTime() const { return DropdownList::kFadeTime; }
    // Fade has an explicit start value, while FadeTo begins at the alpha the list has at that
    // moment.
    void Fade(float duration, float from, float to) const { control->FadeList(duration, from, to); }
    void FadeTo(float duration, float to) const { control->FadeList(duration, to); }
    // The wait runs as a coroutine on the control and not on the list, which is the object to be
    // destroyed at its end.
    void DestroyAfter(float delay) const
    {
        control->StartCoroutine(static_cast<Tarvik::IEnumerator*>(control->DestroyListAfterDelay(delay)));
    }
    void Refresh() const { control->RefreshShownValue(); }
    void ValidateTemplate() const { control->ValidateTemplate(); }
    void OnItemToggled(Toggle* toggle) const { control->OnItemToggled(toggle); }

    // A row's parts come back as references too, so the shared code can fill them in on a row
    // component.
    static RectTransform*& RowRect(RGX_DropdownItem* item) { return item->m_rectTransform; }
    static Toggle*& RowToggle(RGX_DropdownItem* item) { return item->m_toggle; }
    static RGX_TextBase*& RowLabel(RGX_DropdownItem* item) { return item->m_label; }
    static Image*& RowIcon(RGX_DropdownItem* item) { return item->m_icon; }
    static Tarvik::String* OptionText(RGX_DropdownOption* option) { return option->m_text; }
    static Sprite* OptionImage(RGX_DropdownOption* option) { return option->m_image; }
};

// The event is created with the first listener. A tween that never got one has a null callback,
// and Apply then does nothing.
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

// Can be called when nothing runs. m_running is cleared only here, so a fade that ended by itself
// leaves it set; a non-null value does not prove that a fade is still going.
void RGX_TweenRunner::Stop()
{
    if (m_running == nullptr)
        return;
    m_owner->StopCoroutine(m_running);
    m_running = nullptr;
}

void RGX_TweenRunner::Start(RGX_FloatTween tween)
{
    // Attach has to come first, since the owner is what runs the coroutine. Without one the tween
    // is dropped and its listener never hears of it.
    if (m_owner == nullptr)
    {
        Debug::LogWarning(Tarvik::String::New("A text fade was started without an owner to run it on; it is dropped."));
        return;
    }
    // Ends the earlier fade before anything else, so that two fades never write the alpha in turn
    // and an old one cannot overwrite the end value applied below.
    Stop();
    // An inactive object cannot run coroutines. The tween jumps to its end instead: a fade from 0
    // to 1 reports 1 once and is done.
    if (!m_owner->get_gameObject()->get_activeInHierarchy())
    {
        tween.Apply(1.0f);
        return;
    }
    // The call is qualified because this class's own Start hides the base one. The same enumerator
    // is stored and started, since StopCoroutine needs the very object that was given to
    // StartCoroutine.
    Tarvik::Enumerator routine = TweenRunner<RGX_FloatTween>::Start(tween);
    m_running = routine;
    m_owner->StartCoroutine(static_cast<Tarvik::IEnumerator*>(routine));
}

// Hovering also selects the row, so pointer and keyboard navigation share one current row.
void RGX_DropdownItem::OnPointerEnter(PointerEventData* /*eventData*/)
{
    EventSystem::get_current()->SetSelectedGameObject(get_gameObject());
}

// While the list is open the selected object is a row, so cancel arrives here and not at the
// dropdown. The row finds its dropdown among its parents and closes it; without one the event has
// no effect.
void RGX_DropdownItem::OnCancel(BaseEventData* /*eventData*/)
{
    auto* dropdown = GetComponentInParent<RGX_Dropdown>();
    if (Object::op_Implicit(dropdown))
        dropdown->Hide();
}

// Options, event and row list exist from construction on, so options can be added before Awake has
// run.
RGX_Dropdown::RGX_Dropdown()
    : m_options(Tarvik::New<RGX_DropdownOptionList>()), m_onValueChanged(Tarvik::New<RGX_DropdownEvent>()),
      m_items(Tarvik::New<Tarvik::List<RGX_DropdownItem*>>())
{
    if (s_emptyOption == nullptr)
        s_emptyOption = Tarvik::New<RGX_DropdownOption>();
}

// Like the four setters after it, this stores without comparing and refreshes at once. When a
// control is put together in code, the refresh therefore runs several times while other parts are
// still unset.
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
    // Keeps the caller's list itself, not a copy. Later changes to that list reach the caption
    // only after RefreshShownValue. The current value is left as it is.
    m_options->m_options = value;
    RefreshShownValue();
}

// There is no separate flag: the control counts as expanded as long as its list object exists.
bool RGX_Dropdown::get_isExpanded()
{
    return Object::op_Implicit(m_list);
}

void RGX_Dropdown::SetValue(int32_t value, bool notify)
{
    DropdownList::SetValue(ListParts{this}, value, notify);
}

// Appends the option objects themselves, so they stay shared with the caller, and refreshes once
// after the loop. The argument must not be the control's own option list, as the loop would then
// grow the list it walks.
void RGX_Dropdown::AddOptions(Tarvik::List<RGX_DropdownOption*>* options)
{
    for (RGX_DropdownOption* option : *options)
        get_options()->Add(option);
    RefreshShownValue();
}

// Wraps each text in a new option; the overload for sprites does the same with images.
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
    // Set directly and not through SetValue, so clearing does not go through the path that can
    // notify listeners.
    m_value = 0;
    RefreshShownValue();
}

void RGX_Dropdown::RefreshShownValue()
{
    DropdownList::RefreshCaption(ListParts{this});
}

void RGX_Dropdown::ValidateTemplate()
{
    DropdownList::ValidateTemplate(ListParts{this});
}

// Reached from a pointer click and from submit alike.
void RGX_Dropdown::Show()
{
    DropdownList::ShowList(ListParts{this});
}

// Reached from cancel on the control, from cancel on a row and from the blocker's callback.
void RGX_Dropdown::Hide()
{
    DropdownList::HideList(ListParts{this});
}

// Starts at the present alpha, so closing a list that has faded in to 0.4 goes from 0.4 down
// without a jump. Needs an existing list with a CanvasGroup.
void RGX_Dropdown::FadeList(float duration, float alpha)
{
    FadeList(duration, m_list->GetComponent<CanvasGroup>()->get_alpha(), alpha);
}

void RGX_Dropdown::FadeList(float duration, float from, float to)
{
    // Equal ends need no animation. The runner is not touched in this case, so SetListAlpha is not
    // called either.
    if (to == from)
        return;
    RGX_FloatTween tween;
    tween.m_from = from;
    tween.m_to = to;
    tween.m_duration = duration;
    // Unscaled time keeps the fade going while the game is paused with a time scale of 0. The
    // delayed destruction waits in real time as well, so both keep the same pace.
    tween.m_unscaled = true;
    tween.AddListener(RGX_FloatTween::Callback::Create<RGX_FloatTween::Callback>(this, &RGX_Dropdown::SetListAlpha));
    m_fadeRunner->Start(tween);
}

// The list can be destroyed while a fade is still running, so each step tests it before touching
// its CanvasGroup.
void RGX_Dropdown::SetListAlpha(float alpha)
{
    if (Object::op_Implicit(m_list))
        m_list->GetComponent<CanvasGroup>()->set_alpha(alpha);
}

// Waits in real time and then destroys the list. The body does its work only when run by
// StartCoroutine, as ListParts::DestroyAfter does.
Tarvik::Enumerator RGX_Dropdown::DestroyListAfterDelay(float delay)
{
    co_yield Tarvik::New<WaitForSecondsRealtime>(delay);
    DestroyListNow();
}

// Used both at the end of the delay and by OnDisable, so it can be called when another path has
// already dealt with the list.
void RGX_Dropdown::DestroyListNow()
{
    DropdownList::DestroyListNow(ListParts{this});
}

void RGX_Dropdown::OnItemToggled(Toggle* toggle)
{
    DropdownList::ChooseRow(ListParts{this}, toggle);
}

// The blocker gets Hide as its callback, which is how a click outside the list closes it. m_list
// is read at the time of this call.
GameObject* RGX_Dropdown::CreateBlocker(Canvas* rootCanvas)
{
    return DropdownList::NewBlocker(rootCanvas, m_list,
                            Events::EventCallback::Create<Events::EventCallback>(this, &RGX_Dropdown::Hide));
}

void RGX_Dropdown::DestroyBlocker(GameObject* blocker)
{
    Object::Destroy(blocker);
}

// Copies the template, which itself stays in place for the next opening.
GameObject* RGX_Dropdown::CreateListInstance(GameObject* templateObject)
{
    return Tarvik::Cast<GameObject>(Object::Instantiate(templateObject));
}

void RGX_Dropdown::DestroyListInstance(GameObject* list)
{
    Object::Destroy(list);
}

// Instantiating a component clones its whole object and returns the matching component of the
// clone, so a row arrives with its label, icon and toggle.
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
    // The base class comes first, so the Selectable part is ready before the dropdown's own setup.
    Selectable::Awake();
    m_fadeRunner = Tarvik::New<RGX_TweenRunner>();
    m_fadeRunner->Attach(this);
    // An image without a sprite would draw as a plain filled rectangle, so the caption icon is
    // enabled only when it has one.
    if (Object::op_Implicit(m_captionIcon))
        m_captionIcon->set_enabled(Object::op_Implicit(m_captionIcon->get_sprite()));
    // The template is only a pattern for copies and must not be visible itself.
    if (Object::op_Implicit(m_template))
        m_template->get_gameObject()->SetActive(false);
}

// Brings the caption in line with the stored value and options once the component is in use.
void RGX_Dropdown::Start()
{
    Selectable::Start();
    RefreshShownValue();
}

// Removes the list without a fade, since the control may no longer be able to run one. The blocker
// goes too; left behind, it would keep catching clicks for a list that is gone.
void RGX_Dropdown::OnDisable()
{
    DestroyListNow();
    if (m_blocker != nullptr)
        DestroyBlocker(m_blocker);
    // Cleared so that a second disable does not pass the same object to DestroyBlocker again.
    m_blocker = nullptr;
    Selectable::OnDisable();
}
} // namespace Zorva::Text

using namespace Zorva::Text;

TARVIK_REGISTER(RGX_DropdownOption, kTextImage, "Zorva.Text", "RGX_DropdownOption")
{
    // Option, option list and change event are marked serializable, because the dropdown holds
    // them in serialized fields or lists and they are not components themselves.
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

// Not marked serializable, unlike RGX_DropdownEvent: RGX_FloatTween creates this event at run time
// when a listener is added.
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
    // The row's parts carry SerializeField, so a template can have them assigned ahead of time.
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

// The AddOptions and FadeList overloads are not registered; a bare member address would be
// ambiguous for them, so registering one takes a cast to the wanted signature.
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
    // From here on the fields are run-time state, registered as private without SerializeField.
    // They are built up again by the constructor, by Awake and by showing the list.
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
