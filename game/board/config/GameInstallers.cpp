#include "game/board/config/GameInstallers.h"

#include "game/board/config/Boosters.h"
#include "game/board/ui/ResultRecorder.h"
#include "game/board/ui/ReviewPrompt.h"
#include "game/boot/BattleState.h"
#include "game/boot/GameFlow.h"
#include "game/boot/LevelLauncher.h"
#include "game/boot/content/ChapterDownloader.h"
#include "game/boot/MenuState.h"
#include "game/boot/StartupState.h"
#include "game/ui/menu/MainMenuPresenter.h"
#include "game/ui/menu/MenuViews.h"
#include "game/views/BoardView.h"
#include "game/boot/BonusBoxIndex.h"
#include "game/boot/EnergyMeter.h"
#include "game/boot/SecondClock.h"
#include "game/boot/content/BoosterPanelPresenter.h"
#include "game/boot/content/ContentUpdater.h"
#include "game/boot/content/ManifestLoader.h"
#include "game/boot/profile/ErrorLogReplay.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/AttributionSdk.h"
#include "game/meta/SocialSdk.h"
#include "game/boot/profile/SharedConstants.h"
#include "game/meta/MissionDefinitions.h"
#include "game/meta/rewards/BonusTimers.h"
#include "game/meta/rewards/RewardCatalogs.h"
#include "game/meta/rewards/RewardSprites.h"
#include "game/meta/services/PointsSource.h"
#include "game/meta/services/ProgressTracker.h"
#include "game/meta/services/RewardedAdService.h"
#include "game/meta/quests/QuestManager.h"
#include "game/meta/timedquests/TimedQuestBoard.h"
#include "game/meta/timedquests/TimedQuestGenerator.h"
#include "game/board/config/UnitSprites.h"
#include "game/ui/shop/ItemCatalog.h"
#include "game/ui/shop/ItemDialogs.h"
#include "game/ui/shop/RewardService.h"
#include "game/ui/shop/ShopService.h"
#include "game/ui/shop/SpriteCatalog.h"
#include "game/ui/windows/PopupController.h"
#include "game/ui/map/ChapterMapController.h"
#include "game/ui/menu/ComicsService.h"
#include "game/ui/map/LevelSelectionController.h"
#include "game/ui/map/MapAnchorPoint.h"
#include "game/ui/map/MapChestTracker.h"
#include "game/ui/map/PlayerMarkerController.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/ui/menu/ReminderSetup.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/ProjectContext.h"

#include "ScriptAPI/Core/RuntimeInitializeOnLoadMethodAttribute.h"

#include "Tarvik/Registration.h"

namespace Game
{
Tarvik::String* GameSettingsInstaller::CustomizablesPath()
{
    return Tarvik::String::New("Settings/UserCustomizables");
}

// In four groups, each a run of services registered as themselves closed by one registered under its
// interfaces as well; the services are added to their group as they come to exist.
void GameSettingsInstaller::InstallBindings()
{
    // Group 1 closes with the per-second clock, which the container ticks every frame.
    Container->Bind<PopupService>()->AsSingle();
    Container->Bind<ContentUpdater>()->AsSingle();
    Container->BindInterfacesAndSelfTo<SecondClock>()->AsSingle();
    // Group 2: the menu's services.
    Container->Bind<EnergyMeter>()->AsSingle();
    Container->Bind<ReminderSetup>()->AsSingle();
    Container->Bind<LevelProgressStore>()->AsSingle();
    Container->Bind<ReviewPrompt>()->AsSingle();
    // The box index closes the group: the container's disposal unsubscribes it from the box signals.
    Container->BindInterfacesAndSelfTo<BonusBoxIndex>()->AsSingle();
    // Group 3 closes with the player profile.
    Container->BindInterfacesAndSelfTo<PlayerProfile>()->AsSingle();
    // Group 4: the booster and mission pictures, then the settings assets of the built-in resources.
    Container->Bind<BoosterSprites>()->AsSingle();
    Container->Bind<MissionSpriteProvider>()->AsSingle();
    Container->Bind<UserCustomizables>()->FromResource(CustomizablesPath())->AsSingle();
    // Group 5: the game flow, its three states and the headless views and records they talk to.
    Container->Bind<QuestPopupView>()->AsSingle();
    Container->Bind<MainMenuPresenter>()->AsSingle();
    Container->Bind<UpgradeCatalogue>()->AsSingle();
    Container->Bind<UpgradeProgressSource>()->AsSingle();
    Container->Bind<BoosterPanelPresenter>()->AsSingle();
    Container->Bind<NoticeGate>()->AsSingle();
    Container->Bind<UnlockPresenter>()->AsSingle();
    Container->Bind<LevelInfoPopup>()->AsSingle();
    Container->Bind<OptionalFeature>()->AsSingle();
    Container->Bind<BoardView>()->AsSingle();
    Container->Bind<BattleEvents>()->AsSingle();
    Container->Bind<ResultRecorder>()->AsSingle();
    Container->Bind<StartupState>()->AsSingle();
    Container->Bind<MenuState>()->AsSingle();
    Container->Bind<BattleState>()->AsSingle();
    Container->Bind<GameFlow>()->AsSingle();
    // Group 6: the bootstrap's services and the headless popups the states look up.
    Container->Bind<FileLogger>()->AsSingle();
    Container->Bind<ErrorLogReplay>()->AsSingle();
    Container->Bind<SocialSdk>()->AsSingle();
    Container->Bind<AttributionSettings>()->FromResource(AttributionSettings::ResourcePath())->AsSingle();
    Container->Bind<AttributionSdk>()->AsSingle();
    Container->Bind<AttributionCallbackReceiver>()->AsSingle();
    Container->BindInterfacesAndSelfTo<GamePopups>()->AsSingle();
    // Group 7: rewards, timed bonuses and quests, points progress and rewarded videos.
    Container->Bind<RewardSpriteProvider>()->AsSingle();
    Container->Bind<QuestSpriteProvider>()->AsSingle();
    Container->Bind<UnitSpriteLookup>()->AsSingle();
    Container->Bind<BonusTimerService>()->AsSingle();
    Container->Bind<RewardApplier>()->AsSingle();
    Container->Bind<RewardCatalogRegistry>()->AsSingle();
    Container->Bind<MapItemRewardCatalog>()->AsSingle();
    Container->Bind<CoinRewardCatalog>()->AsSingle();
    Container->Bind<GlobalRewardCatalog>()->AsSingle();
    Container->Bind<DailyRewardCatalog>()->AsSingle();
    Container->Bind<ChapterListRewardCatalog>()->AsSingle();
    Container->Bind<QuestRewardCatalog>()->AsSingle();
    Container->Bind<ChapterRewardCatalog>()->AsSingle();
    Container->Bind<BonusOfferCatalog>()->AsSingle();
    Container->Bind<ChapterRewardLoader>()->AsSingle();
    Container->Bind<TimedQuestGenerator>()->AsSingle();
    Container->Bind<TimedQuestBoard>()->AsSingle();
    Container->Bind<PointsSource>()->AsSingle();
    Container->Bind<PopupController>()->AsSingle();
    Container->Bind<ProgressTracker>()->AsSingle();
    Container->Bind<QuestManager>()->AsSingle();
    Container->Bind<RewardedAdService>()->AsSingle();
    // Group 8: the shop and the reward screens' services.
    Container->Bind<SpriteCatalog>()->AsSingle();
    Container->Bind<RewardService>()->AsSingle();
    Container->Bind<ShopService>()->AsSingle();
    Container->Bind<ItemCoinPurchase>()->AsSingle();
    Container->Bind<ItemCatalog>()->AsSingle();
    // Group 9: the chapter map's services.
    Container->Bind<LevelSelectionController>()->AsSingle();
    Container->Bind<PlayerMarkerController>()->AsSingle();
    Container->Bind<MapAnchorRegistry>()->AsSingle();
    Container->Bind<MapChestTracker>()->AsSingle();
    Container->Bind<ComicsService>()->AsSingle();
    Container->Bind<ChapterMapController>()->AsSingle();
    // The map's downloads of chapters not on the device, and the home screen's play button.
    Container->BindInterfacesAndSelfTo<ChapterDownloader>()->AsSingle();
    Container->BindInterfacesAndSelfTo<LevelLauncher>()->AsSingle();
}

void InterfaceInstaller::InstallBindings()
{
    Container->Bind<IContentSource>()->To<ContentDownloader>()->AsSingle();
    Container->Bind<IManifestLoader>()->To<ManifestLoader>()->AsSingle();
}

void SettingsAssetInstaller::InstallBindings()
{
    // No generic registration exists yet.
}

void GameInstallers::List()
{
    Zorva::Kits::ProjectContext::AddInstaller(Tarvik::TypeOf<GameSettingsInstaller>());
    Zorva::Kits::ProjectContext::AddInstaller(Tarvik::TypeOf<InterfaceInstaller>());
    Zorva::Kits::ProjectContext::AddInstaller(Tarvik::TypeOf<SettingsAssetInstaller>());
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(GameSettingsInstaller, kGameImage, "Game", "GameSettingsInstaller")
{
    r.Method("InstallBindings", &GameSettingsInstaller::InstallBindings);
}
TARVIK_REGISTER(InterfaceInstaller, kGameImage, "Game", "InterfaceInstaller")
{
    r.Method("InstallBindings", &InterfaceInstaller::InstallBindings);
}
TARVIK_REGISTER(SettingsAssetInstaller, kGameImage, "Game", "SettingsAssetInstaller")
{
    r.Method("InstallBindings", &SettingsAssetInstaller::InstallBindings);
}
TARVIK_REGISTER(GameInstallers, kGameImage, "Game", "GameInstallers")
{
    using ZorvaEngine::MakeRuntimeInitializeOnLoad;
    using ZorvaEngine::RuntimeInitializeLoadType;
    using ZorvaEngine::RuntimeInitializeOnLoadMethodAttribute;
    r.Method("List", &GameInstallers::List)
        .Attribute<RuntimeInitializeOnLoadMethodAttribute>(
            &MakeRuntimeInitializeOnLoad<RuntimeInitializeLoadType::BeforeSceneLoad>);
}
