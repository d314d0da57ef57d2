/*
 * Keeps on/off switches in step with an optional group that turns the others off when one goes on,
 * then registers both classes with the runtime. Clicks, submits, property writes and animation
 * changes all end in Set, which updates m_IsOn, lets the group react, fades the graphic and raises
 * the event. Group and toggle call each other: NotifyToggleOn calls Set on the other members, and
 * Set calls NotifyToggleOn. That recursion ends because Set returns early when the value is
 * unchanged and because the winner's m_IsOn is already true.
 */
#include "packages/ui/Toggle.h"

#include "packages/ui/Core/Graphic.h"
#include "packages/ui/EventSystem/EventData.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/UI/CanvasRenderer.h"
#include "ScriptAPI/UI/RectTransformUtility.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <string>

namespace ZorvaEngine::UI
{
namespace
{
std::string NameOf(ZorvaEngine::Object* object)
{
    return ZorvaEngine::Object::op_Implicit(object) ? object->get_name()->ToUtf8() : std::string("null");
}
} // namespace

Toggle::Toggle() : onValueChanged(Tarvik::New<ToggleEvent>()) {}

// Joining a strict group may switch this toggle on and start a fade, so the final instant effect
// snaps the graphic to the settled state.
void Toggle::set_group(ToggleGroup* value)
{
    SetToggleGroup(value, true);
    PlayEffect(true);
}

void Toggle::Set(bool value, bool sendCallback)
{
    if (m_IsOn == value)
        return;
    // Stored before the group is asked, so AnyTogglesOn sees the new state and does not count this
    // toggle's old one.
    m_IsOn = value;
    if (m_Group != nullptr && IsActive())
    {
        // In a strict group, switching off the last lit toggle is refused: with only A on,
        // A.Set(false) finds none on and puts m_IsOn back to true.
        if (m_IsOn || (!m_Group->AnyTogglesOn() && !m_Group->m_AllowSwitchOff))
        {
            m_IsOn = true;
            m_Group->NotifyToggleOn(this, sendCallback);
        }
    }
    PlayEffect(toggleTransition == ToggleTransition::None);
    if (sendCallback)
    {
        UISystemProfilerApi::AddMarker(Tarvik::String::New("Toggle.value"), this);
        // Passes m_IsOn rather than value, since the group branch may have reversed the request.
        onValueChanged->Invoke(m_IsOn);
    }
}

void Toggle::PlayEffect(bool instant)
{
    if (!ZorvaEngine::Object::op_Implicit(graphic))
        return;
    graphic->CrossFadeAlpha(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

// With setMemberValue false only the registration changes and m_Group is kept, which lets
// OnDisable leave the group and OnEnable rejoin it.
void Toggle::SetToggleGroup(ToggleGroup* newGroup, bool setMemberValue)
{
    if (m_Group != nullptr)
        m_Group->UnregisterToggle(this);
    // Must precede RegisterToggle, which may call Set. Set notifies m_Group, and the old group
    // would throw because this toggle has just been removed from it.
    if (setMemberValue)
        m_Group = newGroup;
    if (newGroup != nullptr && IsActive())
        newGroup->RegisterToggle(this);
    // A toggle that arrives already on wins: if A is on and B joins on, A is switched off.
    if (newGroup != nullptr && m_IsOn && IsActive())
        newGroup->NotifyToggleOn(this, true);
}

void Toggle::InternalToggle()
{
    if (!IsActive() || !IsInteractable())
        return;
    Set(!m_IsOn, true);
}

void Toggle::OnPointerClick(PointerEventData* eventData)
{
    if (eventData->get_button() != InputButton::Left)
        return;
    InternalToggle();
}

void Toggle::OnSubmit(BaseEventData* /*eventData*/)
{
    InternalToggle();
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    SetToggleGroup(m_Group, false);
    PlayEffect(true);
}

void Toggle::OnDisable()
{
    SetToggleGroup(nullptr, false);
    Selectable::OnDisable();
}

void Toggle::OnDidApplyAnimationProperties()
{
    if (ZorvaEngine::Object::op_Implicit(graphic))
    {
        const bool visible = !Mathf::Approximately(graphic->get_canvasRenderer()->GetColor().a, 0.0f);
        // A mismatch means m_IsOn was changed without going through Set. The field is first
        // returned to the state the graphic shows, so that Set does not exit early: with m_IsOn
        // true and alpha 0, it becomes false, then Set(true) runs the group, fade and callback.
        if (m_IsOn != visible)
        {
            m_IsOn = visible;
            Set(!visible, true);
        }
    }
    Selectable::OnDidApplyAnimationProperties();
}

ToggleGroup::ToggleGroup() : m_Toggles(Tarvik::New<Tarvik::List<Toggle*>>()) {}

void ToggleGroup::ValidateToggleIsInGroup(Toggle* toggle)
{
    if (toggle == nullptr || !m_Toggles->Contains(toggle))
        Tarvik::Throw<Tarvik::ArgumentException>(
            Tarvik::String::New("Toggle " + NameOf(toggle) + " is not part of ToggleGroup " + NameOf(this) + "."));
}

// The given toggle should already be on; otherwise a strict group would make the last member
// refuse to go off.
void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback)
{
    ValidateToggleIsInGroup(toggle);
    for (int32_t i = 0; i < m_Toggles->Count(); ++i)
    {
        Toggle* member = (*m_Toggles)[i];
        if (member != toggle)
            member->Set(false, sendCallback);
    }
}

void ToggleGroup::RegisterToggle(Toggle* toggle)
{
    if (!m_Toggles->Contains(toggle))
        m_Toggles->Add(toggle);
    if (!m_AllowSwitchOff && !AnyTogglesOn())
    {
        toggle->Set(true, true);
        NotifyToggleOn(toggle, true);
    }
}

void ToggleGroup::UnregisterToggle(Toggle* toggle)
{
    if (m_Toggles->Contains(toggle))
        m_Toggles->Remove(toggle);
    // Checked after the removal, so the leaving toggle no longer counts. If A was the only one on
    // in A, B, C, then B becomes first and is switched on.
    if (!m_AllowSwitchOff && !AnyTogglesOn() && m_Toggles->Count() > 0)
    {
        Toggle* first = (*m_Toggles)[0];
        first->Set(true, true);
        NotifyToggleOn(first, true);
    }
}

bool ToggleGroup::AnyTogglesOn()
{
    for (int32_t i = 0; i < m_Toggles->Count(); ++i)
        if ((*m_Toggles)[i]->m_IsOn)
            return true;
    return false;
}

Tarvik::List<Toggle*>* ToggleGroup::ActiveToggles()
{
    auto* on = Tarvik::New<Tarvik::List<Toggle*>>();
    for (int32_t i = 0; i < m_Toggles->Count(); ++i)
        if ((*m_Toggles)[i]->m_IsOn)
            on->Add((*m_Toggles)[i]);
    return on;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback)
{
    const bool oldAllowSwitchOff = m_AllowSwitchOff;
    // Lifted for the loop, or Set would turn the last lit member back on.
    m_AllowSwitchOff = true;
    for (int32_t i = 0; i < m_Toggles->Count(); ++i)
        (*m_Toggles)[i]->Set(false, sendCallback);
    m_AllowSwitchOff = oldAllowSwitchOff;
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::Toggle::ToggleTransition, ZorvaEngine::UI::Toggle,
                            ZorvaEngine::UI::kUIImage, "Toggle/ToggleTransition");

TARVIK_REGISTER_NESTED(ZorvaEngine::UI::Toggle::ToggleEvent, ZorvaEngine::UI::Toggle, ZorvaEngine::UI::kUIImage,
                       "Toggle/ToggleEvent")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
}

TARVIK_REGISTER(ZorvaEngine::UI::Toggle, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "Toggle")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::Toggle;
    r.Constructor<>();
    r.Implements<ZorvaEngine::UI::IPointerClickHandler>();
    r.Implements<ZorvaEngine::UI::ISubmitHandler>();
    r.Field("toggleTransition", &Toggle::toggleTransition);
    r.Field("graphic", &Toggle::graphic);
    r.Field("m_Group", &Toggle::m_Group).Attribute<SerializeField>();
    r.Field("onValueChanged", &Toggle::onValueChanged);
    r.Field("m_IsOn", &Toggle::m_IsOn).Attribute<SerializeField>();
    r.Method("get_group", &Toggle::get_group);
    r.Method("set_group", &Toggle::set_group);
    r.Method("get_isOn", &Toggle::get_isOn);
    r.Method("set_isOn", &Toggle::set_isOn);
    r.Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
    r.Method("Set", &Toggle::Set);
    r.Method("PlayEffect", &Toggle::PlayEffect);
    r.Method("SetToggleGroup", &Toggle::SetToggleGroup);
    r.Method("InternalToggle", &Toggle::InternalToggle);
    r.Method("OnPointerClick", &Toggle::OnPointerClick);
    r.Method("OnSubmit", &Toggle::OnSubmit);
    r.Method("Start", &Toggle::Start);
    r.Method("OnEnable", &Toggle::OnEnable);
    r.Method("OnDisable", &Toggle::OnDisable);
    r.Method("OnDidApplyAnimationProperties", &Toggle::OnDidApplyAnimationProperties);
}

TARVIK_REGISTER(ZorvaEngine::UI::ToggleGroup, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "ToggleGroup")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::ToggleGroup;
    r.Constructor<>();
    r.Field("m_AllowSwitchOff", &ToggleGroup::m_AllowSwitchOff).Attribute<SerializeField>();
    // Registered as private though public in C++, and without SerializeField; toggles add
    // themselves again through OnEnable.
    r.Field("m_Toggles", &ToggleGroup::m_Toggles).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_allowSwitchOff", &ToggleGroup::get_allowSwitchOff);
    r.Method("set_allowSwitchOff", &ToggleGroup::set_allowSwitchOff);
    r.Method("RegisterToggle", &ToggleGroup::RegisterToggle);
    r.Method("UnregisterToggle", &ToggleGroup::UnregisterToggle);
    r.Method("NotifyToggleOn", &ToggleGroup::NotifyToggleOn);
    r.Method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn);
    r.Method("ActiveToggles", &ToggleGroup::ActiveToggles);
    r.Method("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff);
}
