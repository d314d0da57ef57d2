#include "game/ui/windows/PopupView.h"

#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Game
{
int64_t PopupView::s_Openings = 0;

void PopupView::Show()
{
    m_Open = true;
    m_OpenOrder = ++s_Openings;
    OnShown();
}

void PopupView::ShowWith(Tarvik::Object* data)
{
    ReceiveData(data);
    Show();
}

void PopupView::Hide()
{
    if (!m_Open)
        return;
    m_Open = false;
    OnHidden();
}

void PopupView::ReceiveData(Tarvik::Object*)
{
    Tarvik::Throw<Tarvik::ArgumentException>("This popup shows no data");
}
} // namespace Game

TARVIK_REGISTER(Game::PopupView, Game::kGameImage, "Game", "PopupView")
{
    r.Method("Show", &Game::PopupView::Show);
    r.Method("ShowWith", &Game::PopupView::ShowWith);
    r.Method("Hide", &Game::PopupView::Hide);
    r.Method("Back", &Game::PopupView::Back);
    r.Method("get_IsOpen", &Game::PopupView::get_IsOpen);
}
