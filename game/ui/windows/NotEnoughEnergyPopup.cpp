/*
 * Logs the energy cost the player could not pay and reports the popup's closing. ReceiveData must
 * run before OnShown, which prints the stored cost.
 */
#include "game/ui/windows/NotEnoughEnergyPopup.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
void NotEnoughEnergyPopup::ReceiveData(Tarvik::Object* data)
{
    // The argument is a boxed int32_t, not a record; a caller passing another type breaks the
    // unboxing.
    m_Cost = Tarvik::Unbox<int32_t>(data);
}

void NotEnoughEnergyPopup::OnShown()
{
    // No screen draws it: the log says what it would show.
    ZorvaEngine::Debug::Log(
        Tarvik::String::New(("Menu: not enough energy for a level at cost " + std::to_string(m_Cost)).c_str()));
}

void NotEnoughEnergyPopup::OnHidden()
{
    // The event is null while nobody listens, so closing then notifies no one.
    if (Tarvik::Action<>* handlers = m_Closed)
        handlers->Invoke();
}
} // namespace Game

TARVIK_REGISTER(Game::NotEnoughEnergyPopup, Game::kGameImage, "Game", "NotEnoughEnergyPopup")
{
    r.Method("get_Cost", &Game::NotEnoughEnergyPopup::get_Cost);
    r.Method("add_Closed", &Game::NotEnoughEnergyPopup::add_Closed);
    r.Method("remove_Closed", &Game::NotEnoughEnergyPopup::remove_Closed);
}
