/*
 * Connects the two buttons of the question to Confirm and Close while the window is up. The show
 * and hide hooks both go through Listen, which remembers its last state and ignores a repeat.
 * Confirm only raises the event, so the listeners stay attached until something hides the window.
 */
#include "game/ui/windows/ConfirmWindow.h"

#include "game/util/GameImage.h"

#include "packages/ui/Button.h"

#include "Tarvik/Registration.h"

namespace Game
{
using ZorvaEngine::Events::EventCallback;

void ConfirmWindow::Confirm()
{
    // Confirmed is null until a handler is added, and a press then does nothing.
    if (Confirmed != nullptr)
        Confirmed->Invoke();
}

// Once per show, however often the window is shown.
void ConfirmWindow::Listen(bool on)
{
    if (m_Listening == on)
        return;
    // The call objects are made on the first show and kept, so that hiding hands RemoveListener
    // the very objects AddListener received. One null test covers both, as they are created
    // together.
    if (m_ConfirmCall == nullptr)
    {
        m_ConfirmCall = EventCallback::Create<EventCallback>(this, &ConfirmWindow::Confirm);
        m_CloseCall = EventCallback::Create<EventCallback>(this, &ConfirmWindow::Close);
    }
    m_Listening = on;
    auto* confirm = Tarvik::Ref<ZorvaEngine::UI::Button>(buttonA)->get_onClick();
    auto* close = Tarvik::Ref<ZorvaEngine::UI::Button>(buttonB)->get_onClick();
    if (on)
    {
        confirm->AddListener(m_ConfirmCall);
        close->AddListener(m_CloseCall);
    }
    else
    {
        confirm->RemoveListener(m_ConfirmCall);
        close->RemoveListener(m_CloseCall);
    }
}
} // namespace Game

TARVIK_REGISTER(Game::ConfirmWindow, Game::kGameImage, "Game", "ConfirmWindow")
{
    using Game::ConfirmWindow;
    r.Field("buttonA", &ConfirmWindow::buttonA);
    r.Field("buttonB", &ConfirmWindow::buttonB);
    r.Field("Confirmed", &ConfirmWindow::Confirmed);
    r.Method("get_Id", &ConfirmWindow::get_Id);
    r.Method("add_Confirmed", &ConfirmWindow::add_Confirmed);
    r.Method("remove_Confirmed", &ConfirmWindow::remove_Confirmed);
    r.Method("Confirm", &ConfirmWindow::Confirm);
    r.Method("Close", &ConfirmWindow::Close);
}

TARVIK_REGISTER(Game::EmptyPopup, Game::kGameImage, "Game", "EmptyPopup")
{
    r.Method("get_Id", &Game::EmptyPopup::get_Id);
    r.Method("Close", &Game::EmptyPopup::Close);
}
