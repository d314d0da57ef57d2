/*
 * Passes a press of the rate button on to the RateClicked handlers, but only while the popup is
 * open. The press itself does not close the popup.
 */
#include "game/ui/windows/RatingPopup.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

namespace Game
{
void RatingPopup::PressRate()
{
    if (get_IsOpen() && m_RateClicked != nullptr)
        m_RateClicked->Invoke();
}
} // namespace Game

TARVIK_REGISTER(Game::RatingPopup, Game::kGameImage, "Game", "RatingPopup")
{
    r.Method("PressRate", &Game::RatingPopup::PressRate);
    r.Method("add_RateClicked", &Game::RatingPopup::add_RateClicked);
    r.Method("remove_RateClicked", &Game::RatingPopup::remove_RateClicked);
}
