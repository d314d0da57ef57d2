/*
 * A left click or a submit ends in Press, which raises the click event while the button is active
 * and interactable. A submit then also moves to the pressed state and starts a coroutine that
 * returns the button to its current state once the fade time has passed. The registrations at the
 * end expose the class and its event to the runtime.
 */
#include "packages/ui/Button.h"

#include "packages/ui/Core/FormerNames.h"
#include "packages/ui/EventSystem/EventData.h"

#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/UI/RectTransformUtility.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::UI
{
Button::Button() : m_OnClick(Tarvik::New<ButtonClickedEvent>()) {}

void Button::Press()
{
    if (!IsActive() || !IsInteractable())
        return;
    UISystemProfilerApi::AddMarker(Tarvik::String::New("Button.onClick"), this);
    m_OnClick->Invoke();
}

void Button::OnPointerClick(PointerEventData* eventData)
{
    if (eventData->get_button() != InputButton::Left)
        return;
    Press();
}

void Button::OnSubmit(BaseEventData* /*eventData*/)
{
    // Press checks the state itself, but its listeners run before it returns, so the check below
    // has to be made afresh.
    Press();
    // A listener may have disabled the button.
    if (!IsActive() || !IsInteractable())
        return;
    DoStateTransition(SelectionState::Pressed, false);
    StartCoroutine(static_cast<Tarvik::IEnumerator*>(OnFinishSubmit()));
}

// Yields once a frame until the unscaled time adds up: a fade of 0.1 with frames of 0.04 yields
// three times, a fade of 0 not at all.
Tarvik::Enumerator Button::OnFinishSubmit()
{
    const float fadeTime = m_Colors.m_FadeDuration;
    float elapsedTime = 0.0f;
    while (elapsedTime < fadeTime)
    {
        elapsedTime += Time::get_unscaledDeltaTime();
        co_yield nullptr;
    }
    // The state is read after the wait, so a change during the fade is respected.
    DoStateTransition(get_currentSelectionState(), false);
}
} // namespace ZorvaEngine::UI

namespace
{
ZORVA_UI_FORMER_NAME(FormerlyOnClick, "onClick")
} // namespace

TARVIK_REGISTER_NESTED(ZorvaEngine::UI::Button::ButtonClickedEvent, ZorvaEngine::UI::Button, ZorvaEngine::UI::kUIImage,
                       "Button/ButtonClickedEvent")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
}

TARVIK_REGISTER(ZorvaEngine::UI::Button, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "Button")
{
    using ZorvaEngine::UI::Button;
    r.Constructor<>();
    r.Implements<ZorvaEngine::UI::IPointerClickHandler>();
    r.Implements<ZorvaEngine::UI::ISubmitHandler>();
    r.Field("m_OnClick", &Button::m_OnClick)
        .Attribute<ZorvaEngine::SerializeField>()
        .Attribute<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(&FormerlyOnClick);
    r.Method("get_onClick", &Button::get_onClick);
    r.Method("set_onClick", &Button::set_onClick);
    r.Method("OnPointerClick", &Button::OnPointerClick);
    r.Method("OnSubmit", &Button::OnSubmit);
    r.Method("Press", &Button::Press);
    r.Method("OnFinishSubmit", &Button::OnFinishSubmit);
}
