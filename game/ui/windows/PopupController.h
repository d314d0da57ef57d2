#pragma once
// The popups of the main screen as far as the points progress asks them: the reward popup of a level,
// shown with the level, its reward not yet claimed. Showing a popup that is not registered does nothing.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class PlayerProfile;
class PopupService;

class PopupController final : public Tarvik::Object
{
    TARVIK_CLASS(PopupController, Tarvik::Object)

public:
    static constexpr int32_t kLevelRewardPopup = 33;
    static constexpr int32_t kNone = -1;

    // Clears the profile's reward-claimed flag and shows the reward popup with the level.
    void ShowLevelReward(int32_t level);

    PlayerProfile* profile = nullptr;
    PopupService* popups = nullptr;
    // The level of the last reward shown.
    int32_t shownLevel = kNone;
};
} // namespace Game
