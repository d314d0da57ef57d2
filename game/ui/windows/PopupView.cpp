/*
 * Keeps the open state of a popup without a screen and runs its hooks around each change. Showing
 * with data goes through ReceiveData and then the plain Show; hiding runs OnHidden and then the
 * Hidden handlers. One counter shared by all popups stamps each opening, and that stamp serves as
 * the sibling index.
 */
#include "game/ui/windows/PopupView.h"

#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <limits>

namespace Game
{
int64_t PopupView::s_Openings = 0;

int32_t PopupView::get_SiblingIndex()
{
    // The stamp has 64 bits and the index 32, so it is capped: 2147483648 gives 2147483647 instead
    // of a negative place.
    return static_cast<int32_t>(std::min<int64_t>(m_OpenOrder, std::numeric_limits<int32_t>::max()));
}

void PopupView::Show()
{
    // State and stamp are set before the hook, so OnShown already sees the popup open. Showing an
    // open popup again gives it a new stamp, which moves it to the top.
    m_Open = true;
    m_OpenOrder = ++s_Openings;
    OnShown();
}

void PopupView::Show(Tarvik::Object* data)
{
    // Data goes first: if ReceiveData throws, the popup keeps its state and gets no new stamp.
    ReceiveData(data);
    Show();
}

void PopupView::ShowFor(float)
{
    Tarvik::Throw<Tarvik::NotSupportedException>("This popup runs no timer");
}

void PopupView::ShowFor(Tarvik::Object*, float)
{
    Tarvik::Throw<Tarvik::NotSupportedException>("This popup runs no timer");
}

void PopupView::Hide()
{
    if (!m_Open)
        return;
    // Cleared before the hook and the handlers, so a Hide called from one of them returns at once.
    m_Open = false;
    OnHidden();
    if (m_Hidden != nullptr)
        m_Hidden->Invoke();
}

void PopupView::ReceiveData(Tarvik::Object*)
{
    Tarvik::Throw<Tarvik::ArgumentException>("This popup shows no data");
}
} // namespace Game

TARVIK_REGISTER(Game::PopupView, Game::kGameImage, "Game", "PopupView")
{
    using Game::PopupView;
    r.Implements<Game::IWindow>();
    r.Method("get_Id", &PopupView::get_Id);
    r.Method("get_IsShown", &PopupView::get_IsShown);
    r.Method("Show", static_cast<void (PopupView::*)()>(&PopupView::Show));
    r.Method("Show", static_cast<void (PopupView::*)(Tarvik::Object*)>(&PopupView::Show));
    r.Method("Hide", &PopupView::Hide);
    r.Method("Back", &PopupView::Back);
    r.Method("get_IsOpen", &PopupView::get_IsOpen);
}
