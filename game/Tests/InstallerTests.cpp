// The game's installers fill the project-wide container: one shared instance per registration, the
// customizables asset from the built-in resources, the start logged with its registrations; records fired
// on the container's bus reach the handlers of their class only.

#include "game/Tests/GameFilesFixture.h"

#include "game/board/config/GameInstallers.h"
#include "game/boot/LevelLauncher.h"
#include "game/boot/content/ChapterDownloader.h"
#include "game/ui/map/ChapterMapController.h"
#include "game/board/ui/ReviewPrompt.h"
#include "game/boot/BattleState.h"
#include "game/boot/GameBootstrap.h"
#include "game/boot/GameFlow.h"
#include "game/boot/MenuState.h"
#include "game/boot/StartupState.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/ui/map/ChapterMapController.h"
#include "game/ui/menu/ComicsService.h"
#include "game/ui/map/LevelSelectionController.h"
#include "game/ui/map/MapChestTracker.h"
#include "game/ui/map/PlayerMarkerController.h"
#include "game/ui/menu/MenuViews.h"
#include "game/ui/menu/ConsentWindow.h"
#include "game/meta/rewards/RewardCatalogs.h"
#include "game/ui/shop/ItemDialogs.h"
#include "game/ui/shop/RewardService.h"
#include "game/ui/shop/ShopService.h"
#include "game/ui/windows/PopupService.h"
#include "game/views/BoardView.h"
#include "game/board/ui/BoardSignals.h"
#include "game/boot/profile/SharedConstants.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"

#include "Tarvik/Registration.h"

#include <vector>

namespace installertest
{
// A consumer that asks for the customizables through a field.
class Wardrobe final : public Tarvik::Object
{
    TARVIK_CLASS(Wardrobe, Tarvik::Object)

public:
    Game::UserCustomizables* customizables = nullptr;
};

std::vector<int32_t>& Scores()
{
    static std::vector<int32_t> s_Scores;
    return s_Scores;
}
void OnScore(Game::ScoreSignal* signal)
{
    Scores().push_back(signal->Score);
}
void OnOffer(Game::TurnOfferSignal* signal)
{
    Scores().push_back(-signal->Price);
}
} // namespace installertest

TARVIK_REGISTER(installertest::Wardrobe, kitstest::kTestImage, "GameTests", "Wardrobe")
{
    Zorva::Kits::InjectField(r, "customizables", &installertest::Wardrobe::customizables);
}

namespace
{
using namespace Game;
using Zorva::Kits::ProjectContext;

// The services the container makes load and save their files: in the fixture's folder, not the working one.
class InstallerTest : public gametest::GameFilesTest
{
};

TEST_F(InstallerTest, ProjectContextSharesOneInstancePerRegistrationWithTheCustomizablesOfTheResources)
{
    auto* asset = ZorvaEngine::ScriptableObject::CreateInstance<UserCustomizables>();
    asset->Items->Add(Tarvik::String::New("hat"));
    AddResource("Settings/UserCustomizables", asset);
    GameInstallers::List();

    ProjectContext* context = ProjectContext::Get();
    Zorva::Kits::DiContainer* container = context->get_Container();
    // The bus of the context, the popup service, the content updater, the second clock, the energy meter, the
    // reminders, the level progress, the review prompt, the bonus box index, the profile, the
    // booster and mission pictures and the customizables asset; the game flow, its three states and their
    // ten headless views and records with the booster panel's catalogue, progress source and presenter; the error
    // log and its replay, the two SDKs with the attribution settings and receiver, and the headless popups; the reward
    // and quest pictures, the bonus timers, the reward applier, registry, eight catalogues and loader, the quest
    // generator, popup and board, the points source, popups and tracker and the rewarded videos; the shop sprites, the
    // reward and shop services, the single-item purchase and the item catalogue; the chapter map's level selection, marker, anchors,
    // chests, comics and controller, its chapter downloads and the home screen's level launcher; the content source and the manifest loader by interface; the other installers
    // add nothing yet.
    EXPECT_EQ(73, container->RegistrationCount());
    EXPECT_EQ("Project context started with 73 registrations", Logged().back());
    EXPECT_NE(nullptr, context->get_GameObject()->GetComponent<GameSettingsInstaller>());

    UserCustomizables* resolved = container->Resolve<UserCustomizables>();
    EXPECT_EQ(asset, resolved);
    EXPECT_EQ(resolved, container->Resolve<UserCustomizables>());
    auto* wardrobe =
        Tarvik::Cast<installertest::Wardrobe>(container->Instantiate(Tarvik::TypeOf<installertest::Wardrobe>()));
    EXPECT_EQ(resolved, wardrobe->customizables);

    auto* bus = container->Resolve<Zorva::Kits::SignalBus>();
    EXPECT_EQ(bus, container->Resolve<Zorva::Kits::SignalBus>());
    // The shop's services are made with the registry, profile and reward services the rest of the game shares.
    auto* shop = container->Resolve<ShopService>();
    auto* rewards = container->Resolve<RewardService>();
    EXPECT_EQ(rewards, shop->rewardService);
    EXPECT_EQ(container->Resolve<PopupService>(), shop->registry);
    EXPECT_EQ(container->Resolve<PopupService>(), rewards->windows);
    EXPECT_EQ(container->Resolve<RewardCatalogRegistry>(), rewards->rewardSources);
    EXPECT_EQ(bus, rewards->signalBus);
    EXPECT_EQ(container->Resolve<PlayerProfile>(), container->Resolve<ItemCoinPurchase>()->profile);
    // The home screen finds the launcher by its interface: the one the map's buttons feed.
    auto* launcher = container->Resolve<LevelLauncher>();
    EXPECT_EQ(launcher, container->Resolve(Tarvik::TypeOf<ILevelLauncher>()));
    EXPECT_EQ(container->Resolve<LevelSelectionController>(), launcher->levelSelection);
    EXPECT_EQ(Tarvik::As<IChapterDownloader>(container->Resolve<ChapterDownloader>()),
              container->Resolve<ChapterMapController>()->contentCache)
        << "the map downloads the chapters it lacks";
    installertest::Scores().clear();
    bus->Subscribe<ScoreSignal>(Tarvik::Action<ScoreSignal*>::Create(&installertest::OnScore));
    bus->Subscribe<TurnOfferSignal>(Tarvik::Action<TurnOfferSignal*>::Create(&installertest::OnOffer));
    auto* score = Tarvik::New<ScoreSignal>();
    score->Score = 1200;
    bus->Fire(score);
    bus->Fire<MoveMadeSignal>();
    EXPECT_EQ(std::vector<int32_t>{1200}, installertest::Scores()) << "only the handler of the record's class";
    ZorvaEngine::Object::DestroyImmediate(asset);
}

TEST_F(InstallerTest, TheGameFlowIsMadeWithTheContainersThreeStatesAndTheirServices)
{
    GameInstallers::List();
    Zorva::Kits::DiContainer* container = ProjectContext::Get()->get_Container();
    auto* flow = container->Resolve<GameFlow>();
    auto* startup = container->Resolve<StartupState>();
    auto* menu = container->Resolve<MenuState>();
    auto* battle = container->Resolve<BattleState>();
    EXPECT_EQ(static_cast<GameState*>(startup), flow->startupState);
    EXPECT_EQ(static_cast<GameState*>(menu), flow->menuState);
    EXPECT_EQ(static_cast<GameState*>(battle), flow->battleState);
    EXPECT_EQ(container->Resolve<PlayerProfile>(), startup->profile);
    EXPECT_EQ(container->Resolve<ChapterMapController>(), menu->mapController);
    EXPECT_EQ(container->Resolve<LevelProgressStore>(), menu->levelProgress);
    // The chapter map's services share the store, the window registry and the bus.
    auto* map = container->Resolve<ChapterMapController>();
    EXPECT_EQ(map, menu->mapController);
    EXPECT_EQ(container->Resolve<LevelProgressStore>(), map->progressStore);
    EXPECT_EQ(static_cast<KeyedObjectMap*>(container->Resolve<PopupService>()), map->windows);
    EXPECT_EQ(container->Resolve<MapChestTracker>(), map->chestTracker);
    EXPECT_EQ(container->Resolve<LevelSelectionController>(), map->levelSelection);
    EXPECT_EQ(container->Resolve<LevelSelectionController>(), map->chestTracker->levelSelection);
    EXPECT_EQ(container->Resolve<LevelSelectionController>(), map->markerController->levelSelection);
    EXPECT_EQ(container->Resolve<Zorva::Kits::SignalBus>(), map->messageBus);
    // One comics service: the map gives it the chapter's pages, the menu asks it for the level's page.
    auto* comics = container->Resolve<ComicsService>();
    EXPECT_EQ(comics, map->comicsService);
    EXPECT_EQ(comics, menu->comicsService);
    EXPECT_EQ(static_cast<KeyedObjectMap*>(container->Resolve<PopupService>()), comics->windows);
    EXPECT_EQ(container->Resolve<PlayerProfile>(), comics->profile);
    EXPECT_EQ(container->Resolve<BoardView>(), battle->boardView);
    EXPECT_EQ(container->Resolve<Zorva::Kits::SignalBus>(), battle->signalBus);
    EXPECT_NE(nullptr, startup->Finished) << "the flow listens to each state";
    EXPECT_NE(nullptr, menu->Finished);
    EXPECT_NE(nullptr, battle->Finished);
}

TEST_F(InstallerTest, TheBootstrapOfTheSceneReceivesEveryServiceAndTheStatesFindTheirPopups)
{
    auto* settings = ZorvaEngine::ScriptableObject::CreateInstance<AttributionSettings>();
    settings->DeveloperKey = Tarvik::String::New("key-from-settings");
    settings->StoreId = Tarvik::String::New("store-from-settings");
    AddResource("Settings/Attribution", settings);
    GameInstallers::List();
    Zorva::Kits::DiContainer* container = ProjectContext::Get()->get_Container();
    auto* object = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("GameBootstrap"));
    auto* boot = object->AddComponent<GameBootstrap>();
    container->Inject(boot);

    EXPECT_EQ(container->Resolve<GameFlow>(), boot->gameFlow);
    EXPECT_EQ(container->Resolve<LevelProgressStore>(), boot->levelProgress);
    EXPECT_EQ(container->Resolve<PlayerProfile>(), boot->profile);
    EXPECT_EQ(container->Resolve<ReminderSetup>(), boot->reminderSetup);
    EXPECT_EQ(container->Resolve<ReviewPrompt>(), boot->reviewPrompt);
    EXPECT_EQ(container->Resolve<Zorva::Kits::SignalBus>(), boot->signalBus);
    EXPECT_EQ(container->Resolve<SocialSdk>(), boot->socialSdk);
    EXPECT_EQ(container->Resolve<AttributionCallbackReceiver>(), boot->attributionListener);
    ASSERT_NE(nullptr, boot->errorLogReplay);
    EXPECT_EQ(container->Resolve<FileLogger>(), boot->errorLogReplay->logger);
    ASSERT_NE(nullptr, boot->attributionSdk);
    EXPECT_EQ("key-from-settings", boot->attributionSdk->developerKey->ToUtf8());
    EXPECT_EQ("store-from-settings", boot->attributionSdk->storeId->ToUtf8());
    EXPECT_EQ(nullptr, boot->splash) << "a scene reference, not a service";

    // The popups the start-up and the two states look up by type.
    auto* popups = container->Resolve<PopupService>();
    EXPECT_FALSE(popups->Contains(ConsentWindow::kId)) << "the drawn consent window registers itself";
    EXPECT_FALSE(popups->Contains(LevelPopup::kId)) << "without -level the drawn level popup registers itself";
    EXPECT_FALSE(popups->Contains(WindowIds::kEnergyOfferWindow)) << "the drawn offer window registers itself";
    EXPECT_FALSE(popups->Contains(ReviewPrompt::kRatingPopup)) << "the rating window registers itself when it wakes";
    EXPECT_FALSE(popups->Contains(WindowIds::kBattleHud)) << "the battle HUD registers itself when it wakes";
    // The error log made for the bootstrap never unsubscribes: later tests must not log into it.
    ZorvaEngine::Application::s_LogCallbackHandler = nullptr;
    ZorvaEngine::Object::DestroyImmediate(object);
    ZorvaEngine::Object::DestroyImmediate(settings);
}

TEST_F(InstallerTest, CustomizablesMissingFromTheResourcesFailOnFirstResolutionNotAtStart)
{
    GameInstallers::List();
    Zorva::Kits::DiContainer* container = ProjectContext::Get()->get_Container();
    EXPECT_EQ("InvalidOperationException: Unable to resolve 'Game.UserCustomizables': no such settings asset at "
              "\"Settings/UserCustomizables\" in the resources",
              RaisedBy([&] { container->Resolve<UserCustomizables>(); }));
}
} // namespace
