#pragma once
// ZorvaEngine.UI.Button: the selectable that raises its click event when tapped with the primary pointer or
// submitted; a submit also shows the pressed look for the colour block's fade duration, in unscaled time.

#include "packages/ui/Selectable.h"

#include "ScriptAPI/Core/ZorvaEvent.h"

#include "Tarvik/Enumerator.h"

namespace ZorvaEngine::UI
{
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler
{
    TARVIK_CLASS(Button, Selectable)

public:
    class ButtonClickedEvent final : public Events::ZorvaEvent
    {
        TARVIK_CLASS(ButtonClickedEvent, Events::ZorvaEvent)

    public:
        ButtonClickedEvent() = default;
    };

    Button();

    ButtonClickedEvent* get_onClick() { return m_OnClick; }
    void set_onClick(ButtonClickedEvent* value) { m_OnClick = value; }

    void OnPointerClick(PointerEventData* eventData) override;
    void OnSubmit(BaseEventData* eventData) override;

    void Press();
    Tarvik::Enumerator OnFinishSubmit();

    ButtonClickedEvent* m_OnClick;
};
} // namespace ZorvaEngine::UI
