#include "game/ui/windows/NotEnoughEnergyPopup.h"

#include "game/util/GameImage.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
void NotEnoughEnergyPopup::ReceiveData(Tarvik::Object* data)
{
    m_Cost = Tarvik::Unbox<int32_t>(data);
}

void NotEnoughEnergyPopup::OnHidden()
{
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
