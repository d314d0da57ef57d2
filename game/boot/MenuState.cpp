/*
 * Runs the menu from its entry to the hand-over to battle. Enter binds the views and the play
 * handlers, Run opens the menu window and sets off EntrySequence, which shows its notices and
 * presentations one after another. A play request from either level popup passes the checks of
 * TryStartLevel; StartLevel then pays the energy and swaps the scenes, and OnBattleSceneLoaded
 * builds the battle's arguments, calls Exit and raises Finished. The request and the transition
 * wait in fields between these steps, because the scene callback takes no arguments.
 */
#include "game/boot/MenuState.h"

#include "game/board/config/Economy.h"
#include "game/board/config/GameSignals.h"
#include "game/board/ui/ReviewPrompt.h"
#include "game/boot/BattleState.h"
#include "game/boot/BonusBoxIndex.h"
#include "game/boot/EnergyMeter.h"
#include "game/boot/SceneLoader.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/profile/GameClock.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/rewards/RewardCatalogs.h"
#include "game/meta/services/ProgressTracker.h"
#include "game/meta/quests/QuestManager.h"
#include "game/meta/timedquests/TimedQuestBoard.h"
#include "game/ui/battle/RewardWindows.h"
#include "game/ui/map/ChapterMapController.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/ui/map/LevelSelectionController.h"
#include "game/ui/menu/ComicsService.h"
#include "game/ui/menu/MainMenuPresenter.h"
#include "game/ui/menu/MenuViews.h"
#include "game/ui/shop/ShopService.h"
#include "game/ui/windows/LockCounter.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/GC.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
// The review prompt and the bonus boxes may be null and are tested before use. The optional
// feature is touched only while its flag is on; the other services are used without a test and
// must be present.
void MenuState::Construct(LevelProgressStore* progress, PopupService* popupService, QuestPopupView* questPopup,
                          EnergyMeter* energyMeter, MainMenuPresenter* main, QuestManager* quests,
                          NoticeGate* notices, UnlockPresenter* unlocks, ReviewPrompt* review,
                          OptionalFeature* feature, LevelInfoPopup* levelInfo, BonusBoxIndex* boxes,
                          PlayerProfile* playerProfile)
{
    levelProgress = progress;
    popups = popupService;
    questPopupView = questPopup;
    energy = energyMeter;
    mainScreen = main;
    questService = quests;
    noticeGate = notices;
    unlockPresenter = unlocks;
    reviewPrompt = review;
    optionalFeature = feature;
    levelInfoPopup = levelInfo;
    bonusBoxes = boxes;
    profile = playerProfile;
}

void MenuState::Enter(Tarvik::Object*)
{
    // Window 4 is either the drawn level popup or the headless one of the flow's tests and tools.
    Tarvik::Object* levelWindowObject = popups->Find(LevelPopup::kId);
    levelPopup = Tarvik::As<LevelPopup>(levelWindowObject);
    levelWindow = Tarvik::As<LevelStartPopup>(levelWindowObject);
    // A first run plays the intro level at once; content without it starts at the menu like any other run.
    firstRunPending = questService->ConsumeFirstRun() && ContentCache::HasLevel(kIntroLevel);
    energy->Initialize();
    // The level starts from inside Enter here, with level, chapter and energy cost all 0, so
    // StartLevel spends nothing. The early return skips the binding of the menu's views and play
    // handlers below.
    if (firstRunPending && profile->get_MaxChapter() == 0)
    {
        if (mapController != nullptr)
            mapController->Initialize();
        StartLevel(Tarvik::New<LevelRequest>(kIntroLevel, 0, 0));
        return;
    }
    questPopupView->Attach();
    // The shop's cards are built before the main screen can open its first tab.
    if (shopService != nullptr && popups->Find(WindowIds::kShopWindow) != nullptr)
    {
        shopService->Initialize();
        shopService->Subscribe();
        // Remembered because the shop is bound only when its window exists; Exit must undo just a
        // subscription that was made.
        m_ShopSubscribed = true;
    }
    mainScreen->Initialize();
    if (reviewPrompt != nullptr)
        reviewPrompt->Attach();
    // Made once and reused on later entries, so the handlers taken off the popups are the same
    // ones that were put on.
    if (m_PlayHandler == nullptr)
    {
        m_PlayHandler = Tarvik::Action<LevelRequest*>::Create(this, &MenuState::TryStartLevel);
        m_WindowPlayHandler = Tarvik::Action<LevelStartRequest*>::Create(this, &MenuState::OnLevelWindowPlay);
    }
    if (FeatureFlags::FirstFeatureEnabled())
        optionalFeature->Attach();
    if (bonusBoxes != nullptr)
        bonusBoxes->Initialize();
    // The chapter map is entered: its rewards are filed, the timed quests come up, the points bar is bound.
    if (rewardLoader != nullptr)
        rewardLoader->LoadChapter(profile->get_CurrentChapter());
    if (questBoard != nullptr)
        questBoard->Initialize();
    if (progressTracker != nullptr)
        progressTracker->Init();
    if (levelPopup != nullptr)
        levelPopup->add_PlayRequested(m_PlayHandler);
    if (levelWindow != nullptr)
        Tarvik::AddHandler(levelWindow->PlayRequested, m_WindowPlayHandler);
    // Comes last, so the play handlers are on the popups and the chapter's rewards have been
    // requested before the map comes up.
    if (mapController != nullptr)
        mapController->Initialize();
}

// Undoes what Enter attached, under the same conditions. The feature flag has to give the same
// answer in both, or Attach and Detach no longer pair up. The level popup's handler is not handled
// here, since StartLevel has already removed it.
void MenuState::Exit()
{
    questPopupView->Detach();
    if (m_ShopSubscribed)
        shopService->Unsubscribe();
    // Cleared so that a later Exit does not unsubscribe again unless Enter has bound the shop
    // anew.
    m_ShopSubscribed = false;
    mainScreen->Shutdown();
    if (reviewPrompt != nullptr)
        reviewPrompt->Detach();
    if (FeatureFlags::FirstFeatureEnabled())
        optionalFeature->Detach();
    if (questBoard != nullptr)
        questBoard->Dispose();
    if (levelWindow != nullptr)
        Tarvik::RemoveHandler(levelWindow->PlayRequested, m_WindowPlayHandler);
    if (mapController != nullptr)
        mapController->Shutdown();
}

void MenuState::Run(StateTransition* action)
{
    // Stored ahead of the first-run return, since OnBattleSceneLoaded passes it on for the intro
    // level too.
    transition = action;
    ZorvaEngine::Resources::UnloadUnusedAssets();
    Tarvik::GC::Collect();
    if (firstRunPending)
        return;
    popups->Open(kMenuPopup);
    // The feature quests begin on the menu's screens, in its entry sequence too: a run that starts at the menu
    // has had no battle to attach the overlay.
    questService->AttachOverlay();
    if (signalBus != nullptr)
        signalBus->Fire<MenuShownSignal>();
    // The task is not awaited: Run returns while the windows of the sequence are still to come, so
    // the flow's StateChanged does not mean that the player has seen them.
    EntrySequence();
}

void MenuState::ReplayEntrySequence()
{
    EntrySequence();
}

// Each awaited step must complete before the next begins, so a window waiting for the player holds
// back everything after it, EntrySequenceFinished included.
Tarvik::Async<> MenuState::EntrySequence()
{
    if (EntrySequenceStarted != nullptr)
        EntrySequenceStarted->Invoke();
    co_await Tarvik::Task::Delay(kEntryDelayMs);
    popups->Close(kLoadingPopup);
    co_await noticeGate->Open()->get_Notifier();
    // Presents an unlock only when the map lags behind the progress: with level 4 shown and 5
    // unlocked, Present gets 4; with 5 and 5 the step is skipped.
    if (levelProgress->get_ShownLevel() < levelProgress->get_MaxUnlockedLevel())
        co_await unlockPresenter->Present(levelProgress->get_ShownLevel())->get_Notifier();
    if (progressTracker != nullptr)
        co_await progressTracker->Present()->get_Notifier();
    mainScreen->ShowHome();
    // A player without a name names themselves before anything of the map shows.
    co_await mainScreen->EnsureProfileName()->get_Notifier();
    if (comicsService != nullptr)
        co_await comicsService->ShowComics(Tarvik::Ref<PlayerProfile>(profile)->get_CurrentLevel())->get_Notifier();
    // Asks for the level just below the highest unlocked one: with 7 unlocked, the popup gets 6.
    co_await levelInfoPopup->Show(levelProgress->get_MaxUnlockedLevel() - 1)->get_Notifier();
    if (FeatureFlags::FirstFeatureEnabled())
        co_await optionalFeature->Show()->get_Notifier();
    // The buttons and badges are refreshed after the presentations, so they reflect whatever
    // changed while those were open.
    if (mapController != nullptr)
        Tarvik::Ref<LevelSelectionController>(mapController->levelSelection)->RefreshLevelButtons();
    mainScreen->RefreshBadges();
    // Not awaited, unlike the steps above, so EntrySequenceFinished does not wait for the review
    // check.
    if (reviewPrompt != nullptr)
        reviewPrompt->CheckAsync();
    if (EntrySequenceFinished != nullptr)
        EntrySequenceFinished->Invoke();
}

// The gate for player requests; StartLevel repeats neither check. A cost of 0 never asks the
// meter. If the cost is 5 and HasEnough(5) is false, the energy popup opens with a boxed 5 and the
// menu stays as it is.
void MenuState::TryStartLevel(LevelRequest* request)
{
    // A level whose file cannot be played stays unstarted, its energy unspent (the refusal is logged).
    if (!ContentCache::CanPlayLevel(request->Level))
        return;
    if (request->EnergyCost != 0 && !energy->HasEnough(request->EnergyCost))
    {
        popups->Show(kEnergyPopup, Tarvik::Box(request->EnergyCost));
        return;
    }
    StartLevel(request);
}

// Repacks the drawn popup's request as a LevelRequest, so that both kinds of level popup go
// through the same content and energy checks.
void MenuState::OnLevelWindowPlay(LevelStartRequest* request)
{
    Tarvik::Ref<LevelStartRequest> play(request);
    TryStartLevel(Tarvik::New<LevelRequest>(play->levelId, play->chapter, play->value));
}

// Callers must already have decided that the level may start. The loading popup opens first, so it
// is up before the menu window closes and the menu scene is unloaded.
void MenuState::StartLevel(LevelRequest* request)
{
    popups->Open(kLoadingPopup);
    popups->Close(kMenuPopup);
    popups->Close(LevelPopup::kId);
    if (request->EnergyCost > 0)
        energy->Spend(request->EnergyCost);
    // Kept for OnBattleSceneLoaded, which reads the chapter and level from it once the scene is
    // there.
    levelRequest = request;
    // Removed here and not in Exit, so this popup cannot request a second start while the battle
    // scene loads. An Enter that binds the menu adds the handler again.
    if (levelPopup != nullptr)
        levelPopup->remove_PlayRequested(m_PlayHandler);
    SceneLoader::Unload(SceneId::Menu);
    SceneLoader::Load(SceneId::Battle, Tarvik::Action<>::Create(this, &MenuState::OnBattleSceneLoaded),
                      SceneLoader::Mode::Additive);
}

void MenuState::OnBattleSceneLoaded()
{
    SceneLoader::SetActive(SceneId::Battle);
    ZorvaEngine::Transform* board = ContentCache::LoadChapterKind2(levelRequest->Chapter);
    ChapterEconomy* economy = ContentCache::LoadChapterKind3(levelRequest->Chapter);
    LevelEconomy* entry = Tarvik::Ref<ChapterEconomy>(economy)->FindLevel(levelRequest->Level);
    auto* args = Tarvik::New<LevelArgs>(levelRequest->Chapter, levelRequest->Level, entry, board);
    // Must precede OnFinished: the flow's handler enters and runs the battle state before that
    // call returns, so a later Exit would take down the menu with the battle already under way.
    Exit();
    OnFinished(this, Tarvik::New<StateTransitionArgs>(transition, args));
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(MenuState, kGameImage, "Game", "MenuState")
{
    r.Constructor<>();
    r.Method("Construct", &MenuState::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Field("transition", &MenuState::transition);
    r.Field("levelRequest", &MenuState::levelRequest);
    r.Field("levelPopup", &MenuState::levelPopup);
    r.Field("levelProgress", &MenuState::levelProgress);
    r.Field("popups", &MenuState::popups);
    r.Field("questPopupView", &MenuState::questPopupView);
    r.Field("energy", &MenuState::energy);
    r.Field("mainScreen", &MenuState::mainScreen);
    r.Field("questService", &MenuState::questService);
    r.Field("noticeGate", &MenuState::noticeGate);
    r.Field("unlockPresenter", &MenuState::unlockPresenter);
    r.Field("reviewPrompt", &MenuState::reviewPrompt);
    r.Field("optionalFeature", &MenuState::optionalFeature);
    r.Field("levelInfoPopup", &MenuState::levelInfoPopup);
    r.Field("bonusBoxes", &MenuState::bonusBoxes);
    r.Field("profile", &MenuState::profile);
    // These seven are not parameters of Construct and are injected one by one as fields. The
    // state's methods skip the matching step when one is null, so a set-up may leave them out.
    Zorva::Kits::InjectField(r, "rewardLoader", &MenuState::rewardLoader);
    Zorva::Kits::InjectField(r, "questBoard", &MenuState::questBoard);
    Zorva::Kits::InjectField(r, "progressTracker", &MenuState::progressTracker);
    Zorva::Kits::InjectField(r, "mapController", &MenuState::mapController);
    Zorva::Kits::InjectField(r, "comicsService", &MenuState::comicsService);
    Zorva::Kits::InjectField(r, "shopService", &MenuState::shopService);
    Zorva::Kits::InjectField(r, "signalBus", &MenuState::signalBus);
    r.Field("firstRunPending", &MenuState::firstRunPending);
    r.Field("EntrySequenceStarted", &MenuState::EntrySequenceStarted);
    r.Field("EntrySequenceFinished", &MenuState::EntrySequenceFinished);
    r.Method("TryStartLevel", &MenuState::TryStartLevel);
    r.Method("StartLevel", &MenuState::StartLevel);
    r.Method("OnLevelWindowPlay", &MenuState::OnLevelWindowPlay);
}
