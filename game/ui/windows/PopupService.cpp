/*
 * Adds calls to the keyed window registry that accept an id nothing stands under: the window found
 * is tested before it is used. Registration also passes the id on to popups without a screen, and
 * the back key is forwarded only when some window can take it.
 */
#include "game/ui/windows/PopupService.h"

#include "game/ui/windows/PopupView.h"
#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

namespace Game
{
void PopupService::Register(int32_t id, Tarvik::Object* object)
{
    KeyedObjectMap::Register(id, object);
    // The cast gives null for an object of another class; it is registered all the same and just
    // gets no id here.
    if (PopupView* popup = Tarvik::As<PopupView>(object))
        popup->set_Id(id);
}

void PopupService::Close(int32_t id)
{
    if (IWindow* window = FindWindow(id))
        window->Hide();
}

bool PopupService::IsOpen(int32_t id)
{
    IWindow* window = FindWindow(id);
    return window != nullptr && window->get_IsShown();
}

void PopupService::Back()
{
    if (AnyBackableShown())
        BackTopmost();
}
} // namespace Game

TARVIK_REGISTER(Game::PopupService, Game::kGameImage, "Game", "PopupService")
{
    r.Method("Open", &Game::PopupService::Open);
    r.Method("Close", &Game::PopupService::Close);
    r.Method("Back", &Game::PopupService::Back);
    r.Method("IsOpen", &Game::PopupService::IsOpen);
}
