/*
 * Starts the reward popup of a level: the flag in the profile is reset first, the level is
 * remembered, and the popup service then shows the popup with the level boxed as its data.
 */
#include "game/ui/windows/PopupController.h"

#include "game/boot/profile/PlayerProfile.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
void PopupController::ShowLevelReward(int32_t level)
{
    // Comes before Show, so whatever runs while the popup opens already finds the flag cleared.
    Tarvik::Ref<PlayerProfile>(profile)->SetRewardCycleDone(0);
    shownLevel = level;
    Tarvik::Ref<PopupService>(popups)->Show(kLevelRewardPopup, Tarvik::Box(level));
}
} // namespace Game

TARVIK_REGISTER(Game::PopupController, Game::kGameImage, "Game", "PopupController")
{
    using Game::PopupController;
    Zorva::Kits::InjectField(r, "profile", &PopupController::profile);
    Zorva::Kits::InjectField(r, "popups", &PopupController::popups);
    r.Field("shownLevel", &PopupController::shownLevel);
    r.Method("ShowLevelReward", &PopupController::ShowLevelReward);
}
