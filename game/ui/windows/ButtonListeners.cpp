/*
 * Attaches calls to button clicks and remembers each pair in two parallel lists, so that entry i
 * of one belongs to entry i of the other. Clear walks the pairs to detach them and only then
 * empties the lists.
 */
#include "game/ui/windows/ButtonListeners.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/ListenerCall.h"
#include "packages/ui/Button.h"

#include "Tarvik/Registration.h"

namespace Game
{
using ZorvaEngine::UI::Button;

ButtonListeners::ButtonListeners()
    : m_Buttons(Tarvik::New<Tarvik::List<ZorvaEngine::Component*>>()),
      m_Calls(Tarvik::New<Tarvik::List<ZorvaEngine::Events::EventCallback*>>())
{
}

void ButtonListeners::Add(ZorvaEngine::Component* button, ZorvaEngine::Events::EventCallback* call)
{
    auto* target = Tarvik::As<Button>(button);
    if (!ZorvaEngine::Object::op_Implicit(target))
        return;
    target->get_onClick()->AddListener(call);
    // Both lists grow together and only past the check above, so a skipped button leaves no gap
    // that would shift later pairs.
    m_Buttons->Add(target);
    m_Calls->Add(call);
}

void ButtonListeners::Clear()
{
    // A button that no longer converts to true is passed over, but its index still counts, which
    // keeps the remaining calls matched to their own buttons.
    for (int32_t i = 0; i < m_Calls->Count(); ++i)
        if (auto* button = Tarvik::As<Button>((*m_Buttons)[i]); ZorvaEngine::Object::op_Implicit(button))
            button->get_onClick()->RemoveListener((*m_Calls)[i]);
    m_Buttons->Clear();
    m_Calls->Clear();
}
} // namespace Game

TARVIK_REGISTER(Game::ButtonListeners, Game::kGameImage, "Game", "ButtonListeners")
{
    using Game::ButtonListeners;
    r.Constructor<>();
    r.Method("Add", &ButtonListeners::Add);
    r.Method("Clear", &ButtonListeners::Clear);
}
