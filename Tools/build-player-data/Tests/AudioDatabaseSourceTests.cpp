// The sample's audio database list against the sounds the game's screens and views ask for by name: a name the
// list lacks would be reported in every sitting that reaches it, and nothing heard.

#include "game/ui/battle/BoosterCharge.h"
#include "game/ui/battle/BoosterPanelWindow.h"
#include "game/ui/battle/LevelCompleteWindow.h"
#include "game/ui/battle/LoadingScreens.h"
#include "game/ui/battle/RewardWindows.h"
#include "game/ui/battle/TutorialOverlayWindow.h"
#include "game/ui/map/LevelButton.h"
#include "game/ui/map/MapChestTracker.h"
#include "game/ui/menu/HomeScreen.h"
#include "game/ui/shop/ItemCatalog.h"
#include "game/ui/shop/RewardCollect.h"
#include "game/ui/shop/RewardService.h"
#include "game/ui/shop/ShopWindows.h"
#include "game/views/UnitViews.h"
#include "game/views/effects/GameComponents.h"
#include "game/views/effects/SmallViews.h"
#include "game/views/units/CharacterViews.h"
#include "game/views/units/CounterUnitViews.h"
#include "game/views/units/DragUnitView.h"
#include "game/views/units/SkeletalUnitVariants.h"
#include "game/views/units/StaticUnitView.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace
{
// The entries' names of the list the builder makes the database from ("name channel volume seconds" a line).
std::set<std::string> ListedSounds()
{
    std::ifstream list(std::string(ZORVA_SOURCE_DIR) + "/content/game/audio/AudioDatabase.txt");
    std::set<std::string> names;
    for (std::string line; std::getline(list, line);)
    {
        std::istringstream fields(line);
        std::string name;
        if (fields >> name && name[0] != '#')
            names.insert(name);
    }
    return names;
}
} // namespace

TEST(AudioDatabaseSourceTest, TheSampleListNamesEverySoundTheGamesScreensAndViewsAskFor)
{
    using namespace Game;
    const std::set<std::string> listed = ListedSounds();
    ASSERT_FALSE(listed.empty());
    const char* const asked[] = {
        // Screens and windows.
        LevelButton::kStarSound, TutorialOverlayWindow::kMessageSound, MapChestTracker::kOpenSound,
        BoosterPanelWindow::kShowSound, BoosterChargePresenter::kReadySound, LevelCompleteWindow::kOpenSound,
        DownloadPopup::kOpenSound, RewardPopup::kOpenSound, HomeScreen::kTabSound, ShopWindow::kShowSound,
        RewardService::kChestSound, RewardCounterView::kCompleteSound, ItemCatalog::kChosenSound,
        ItemCatalog::kUsedSound, RewardSlotsView::kRewardSound,
        // The board's views.
        UnitView::kImpactSound, UnitView::kBlastSound, KindSkinUnitView::kChangeSound, KindSkinUnitView::kAttackSound,
        KindSkinUnitView::kDeathSound, KindSkinUnitView::kSoundName, ShieldModeUnitView::kShieldSound,
        TwoActionUnitView::kSoundA, TwoActionUnitView::kSoundB, BusyHitUnitView::kSoundC,
        StateRecordUnitView::kStateSound, StateRecordUnitView::kDeathSound, StateRecordUnitView::kAttackSound,
        CounterUnitView::kSound, ValueUnitView::kSound, AnimatedStaticUnitView::kActionSound,
        DragShooterUnitView::kShotSound, BarMarkerView::kSoundName, DualStateUnitView::kStateHitSound};
    for (const char* name : asked)
        EXPECT_EQ(1u, listed.count(name)) << "no sound named \"" << name << "\" in the sample's audio database";
}
