/*
 * Turns the clicks of two buttons into the events FirstClicked and SecondClicked. Show and Hide
 * only switch the object; the listeners are attached in OnEnable and detached in OnDisable. While
 * they are attached, a click runs through OnFirstClick or OnSecondClick to the handlers.
 */
#include "game/ui/windows/TwoButtonPanel.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/GameObject.h"
#include "packages/ui/Button.h"

#include "Tarvik/Registration.h"

namespace Game
{
using ZorvaEngine::Events::EventCallback;

void TwoButtonPanel::Show()
{
    get_gameObject()->SetActive(true);
}

void TwoButtonPanel::Hide()
{
    get_gameObject()->SetActive(false);
}

void TwoButtonPanel::OnEnable()
{
    // The two calls are made on the first enable and then kept, because OnDisable must hand
    // RemoveListener the same objects that were added here. Both are set together, so testing the
    // first is enough.
    if (m_FirstCall == nullptr)
    {
        m_FirstCall = EventCallback::Create<EventCallback>(this, &TwoButtonPanel::OnFirstClick);
        m_SecondCall = EventCallback::Create<EventCallback>(this, &TwoButtonPanel::OnSecondClick);
    }
    // Both buttons must be assigned before the panel is enabled. Each enable is matched by a
    // disable, so a button carries its listener once and a click raises its event once.
    Tarvik::Ref<ZorvaEngine::UI::Button>(firstButton)->get_onClick()->AddListener(m_FirstCall);
    Tarvik::Ref<ZorvaEngine::UI::Button>(secondButton)->get_onClick()->AddListener(m_SecondCall);
}

void TwoButtonPanel::OnDisable()
{
    // Without an earlier enable no listener was added, so there is nothing to remove.
    if (m_FirstCall == nullptr)
        return;
    Tarvik::Ref<ZorvaEngine::UI::Button>(firstButton)->get_onClick()->RemoveListener(m_FirstCall);
    Tarvik::Ref<ZorvaEngine::UI::Button>(secondButton)->get_onClick()->RemoveListener(m_SecondCall);
}

void TwoButtonPanel::OnFirstClick()
{
    // Handlers are optional; a click without one is dropped.
    if (FirstClicked != nullptr)
        FirstClicked->Invoke();
}

void TwoButtonPanel::OnSecondClick()
{
    if (SecondClicked != nullptr)
        SecondClicked->Invoke();
}
} // namespace Game

TARVIK_REGISTER(Game::TwoButtonPanel, Game::kGameImage, "Game", "TwoButtonPanel")
{
    using Game::TwoButtonPanel;
    r.Field("firstButton", &TwoButtonPanel::firstButton);
    r.Field("secondButton", &TwoButtonPanel::secondButton);
    r.Field("FirstClicked", &TwoButtonPanel::FirstClicked);
    r.Field("SecondClicked", &TwoButtonPanel::SecondClicked);
    r.Method("add_FirstClicked", &TwoButtonPanel::add_FirstClicked);
    r.Method("remove_FirstClicked", &TwoButtonPanel::remove_FirstClicked);
    r.Method("add_SecondClicked", &TwoButtonPanel::add_SecondClicked);
    r.Method("remove_SecondClicked", &TwoButtonPanel::remove_SecondClicked);
    r.Method("Show", &TwoButtonPanel::Show);
    r.Method("Hide", &TwoButtonPanel::Hide);
    r.Method("OnEnable", &TwoButtonPanel::OnEnable);
    r.Method("OnDisable", &TwoButtonPanel::OnDisable);
    r.Method("OnFirstClick", &TwoButtonPanel::OnFirstClick);
    r.Method("OnSecondClick", &TwoButtonPanel::OnSecondClick);
}
