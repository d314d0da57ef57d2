#include "game/ui/windows/PopupService.h"

#include "game/ui/windows/PopupView.h"
#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

namespace Game
{
PopupView* PopupService::FindPopup(int32_t id)
{
    return Tarvik::As<PopupView>(Find(id));
}

void PopupService::Open(int32_t id)
{
    if (PopupView* popup = FindPopup(id))
        popup->Show();
}

void PopupService::Show(int32_t id, Tarvik::Object* data)
{
    if (PopupView* popup = FindPopup(id))
        popup->ShowWith(data);
}

void PopupService::Close(int32_t id)
{
    if (PopupView* popup = FindPopup(id))
        popup->Hide();
}

void PopupService::Back()
{
    PopupView* top = nullptr;
    for (auto& entry : *m_Objects)
    {
        PopupView* popup = Tarvik::As<PopupView>(entry.value);
        if (popup != nullptr && popup->get_IsOpen() &&
            (top == nullptr || popup->get_OpenOrder() > top->get_OpenOrder()))
            top = popup;
    }
    if (top != nullptr)
        top->Back();
}

bool PopupService::IsOpen(int32_t id)
{
    PopupView* popup = FindPopup(id);
    return popup != nullptr && popup->get_IsOpen();
}

bool PopupService::AnyOpen()
{
    for (auto& entry : *m_Objects)
    {
        PopupView* popup = Tarvik::As<PopupView>(entry.value);
        if (popup != nullptr && popup->get_IsOpen())
            return true;
    }
    return false;
}
} // namespace Game

TARVIK_REGISTER(Game::PopupService, Game::kGameImage, "Game", "PopupService")
{
    r.Method("Open", &Game::PopupService::Open);
    r.Method("Show", &Game::PopupService::Show);
    r.Method("Close", &Game::PopupService::Close);
    r.Method("Back", &Game::PopupService::Back);
    r.Method("IsOpen", &Game::PopupService::IsOpen);
    r.Method("AnyOpen", &Game::PopupService::AnyOpen);
}
