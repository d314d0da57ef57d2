/*
 * Runs one battle from the chosen level to the return to the menu. Enter takes the level arguments
 * and subscribes to the board's signals; Run then hooks up the screens' requests and calls
 * SetUpLevel, which loads the level and starts the board, its view and the presenter. A shown
 * result is held in the shown fields until a request arrives, and FinishShownResult turns it into
 * the signal that OnLevelResult records. After that the request either reloads the battle scene
 * and sets the level up again, or loads the menu scene, calls Exit and reports the state finished.
 */
#include "game/boot/BattleState.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/Economy.h"
#include "game/board/config/GameSignals.h"
#include "game/board/ui/BoardSignals.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/steps/BoardController.h"
#include "game/board/ui/ResultRecorder.h"
#include "game/boot/EnergyMeter.h"
#include "game/boot/SceneLoader.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/profile/GameClock.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/MetaSignals.h"
#include "game/meta/quests/QuestManager.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/ui/menu/MenuViews.h"
#include "game/ui/battle/LevelCompleteWindow.h"
#include "game/ui/battle/RewardWindows.h"
#include "game/ui/windows/IWindow.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/GameImage.h"
#include "game/views/BoardView.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/BoardScreenPresenter.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

namespace Game
{
// Only stores the services; subscribing waits for Enter. battleEvents has to be set before the
// first Run, which binds the raise delegates to that very object.
void BattleState::Construct(BoardView* view, EnergyMeter* energyMeter, LevelProgressStore* progress,
                            PopupService* popupService, BattleEvents* events, ResultRecorder* recorder,
                            Zorva::Kits::SignalBus* bus, OptionalFeature* feature)
{
    boardView = view;
    energy = energyMeter;
    levelProgress = progress;
    popups = popupService;
    battleEvents = events;
    resultRecorder = recorder;
    signalBus = bus;
    optionalFeature = feature;
}

void BattleState::Enter(Tarvik::Object* payload)
{
    // Only a LevelArgs payload gets past this point; with another one the state subscribes to
    // nothing and looks up no window.
    levelArgs = Tarvik::As<LevelArgs>(payload);
    if (levelArgs == nullptr)
        return;
    energyPopup = popups->GetObject(WindowIds::kEnergyOfferWindow);
    if (m_ResultHandler == nullptr)
        m_ResultHandler = Tarvik::Action<LevelFinishedSignal*>::Create(this, &BattleState::OnLevelResult);
    signalBus->Subscribe<LevelFinishedSignal>(m_ResultHandler);
    if (m_ShownHandler == nullptr)
    {
        m_ShownHandler = Tarvik::Action<LevelResultSignal*>::Create(this, &BattleState::OnResultShown);
        m_OutOfTurnsHandler = Tarvik::Action<OutOfTurnsSignal*>::Create(this, &BattleState::OnOutOfTurns);
    }
    signalBus->Subscribe<LevelResultSignal>(m_ShownHandler);
    signalBus->Subscribe<OutOfTurnsSignal>(m_OutOfTurnsHandler);
    if (FeatureFlags::FirstFeatureEnabled())
        optionalFeature->Attach();
}

// The order matters: the delegates must exist before ConnectResultWindows and SetUpLevel hand them
// to the windows and the presenter. The raise delegates go through battleEvents, so a button press
// comes back to this state as a request. BattleShownSignal goes out before the level is set up and
// puts the back key into battle mode.
void BattleState::Run(StateTransition* action)
{
    transition = action;
    if (m_RetryHandler == nullptr)
    {
        m_RetryHandler = Tarvik::Action<>::Create(this, &BattleState::OnRetryRequested);
        m_PlayAgainHandler = Tarvik::Action<>::Create(this, &BattleState::OnPlayAgainRequested);
        m_ExitHandler = Tarvik::Action<>::Create(this, &BattleState::OnExitRequested);
        m_RaiseRetry = Tarvik::Action<>::Create(battleEvents, &BattleEvents::RaiseRetry);
        m_RaisePlayAgain = Tarvik::Action<>::Create(battleEvents, &BattleEvents::RaisePlayAgain);
        m_RaiseExit = Tarvik::Action<>::Create(battleEvents, &BattleEvents::RaiseExit);
    }
    Tarvik::AddHandler(battleEvents->RetryRequested, m_RetryHandler);
    Tarvik::AddHandler(battleEvents->PlayAgainRequested, m_PlayAgainHandler);
    Tarvik::AddHandler(battleEvents->ExitRequested, m_ExitHandler);
    ConnectResultWindows(true);
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Fire<BattleShownSignal>();
    if (QuestManager* quests = Quests())
        quests->AttachOverlay();
    SetUpLevel();
}

// Looks the quest manager up on first need and keeps it. Without a project context or a binding
// the result is null, which callers must check, and the next call looks again.
QuestManager* BattleState::Quests()
{
    if (questManager == nullptr && Zorva::Kits::ProjectContext::HasInstance())
    {
        Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
        if (container->HasBinding(Tarvik::TypeOf<QuestManager>()))
            questManager = container->Resolve<QuestManager>();
    }
    return questManager;
}

// Undoes Enter and Run with the same delegate objects. A handler left behind would answer twice
// after the next Run.
void BattleState::Exit()
{
    Tarvik::RemoveHandler(battleEvents->RetryRequested, m_RetryHandler);
    Tarvik::RemoveHandler(battleEvents->PlayAgainRequested, m_PlayAgainHandler);
    Tarvik::RemoveHandler(battleEvents->ExitRequested, m_ExitHandler);
    ConnectResultWindows(false);
    for (int32_t id : {8, 6, 7, WindowIds::kBattleHud, 13})
        popups->Close(id);
    signalBus->Unsubscribe<LevelFinishedSignal>(m_ResultHandler);
    signalBus->Unsubscribe<LevelResultSignal>(m_ShownHandler);
    signalBus->Unsubscribe<OutOfTurnsSignal>(m_OutOfTurnsHandler);
    if (FeatureFlags::FirstFeatureEnabled())
        optionalFeature->Detach();
    // Tests the field instead of calling Quests(), so leaving never resolves a manager just to
    // close its quests.
    if (questManager != nullptr)
        questManager->CloseQuests();
}

int32_t BattleState::get_LevelId()
{
    return Tarvik::Ref<LevelArgs>(levelArgs)->level;
}

void BattleState::SetUpLevel()
{
    LevelArgs* args = Tarvik::Ref<LevelArgs>(levelArgs).operator->();
    auto* converters = Tarvik::New<Tarvik::List<Zorva::Kits::JsonConverter*>>();
    for (Zorva::Kits::JsonConverter* converter : *LevelData::CreateConverters())
        converters->Add(converter);
    level = Tarvik::Cast<LevelData>(ContentCache::LoadLevel(args->level, Tarvik::TypeOf<LevelData>(), converters));
    BattleProgress* runtime = level->get_Runtime();
    // The run's number, chapter and economy go onto the level's runtime part now, because the
    // board receives this same level object in StartLevel below.
    runtime->LevelId = args->level;
    runtime->StartArgument = args->chapter;
    runtime->Economy = args->levelEntry;
    if (args->levelEntry != nullptr && level->Turns != nullptr)
        level->Turns->OfferValues = args->levelEntry->OfferValues->ToArray();

    GameAudioManager::StopAll(GameAudioManager::kMusic);
    // The default track plays when the level names none, names an empty one, or PlayMusic reports
    // false for it. The null test must stay first, since Length is read through the pointer.
    if (level->Music == nullptr || level->Music->Length() == 0 || !GameAudioManager::PlayMusic(level->Music, false))
        GameAudioManager::PlayMusic(Tarvik::String::New(GameAudioManager::kDefaultMusic), false);

    // The level's quests arm before the board runs: its first guidance may begin them.
    auto* started = Tarvik::New<LevelStartedSignal>();
    started->LevelId = args->level;
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Fire(started);
    // One controller plays every level and retry of the battle: its states and steps are made once.
    if (board == nullptr)
        board = Tarvik::New<BoardController>();
    board->StartLevel(level, args->level);
    boardView->Show(level);
    // The loading screen that the level's start or retry opened would otherwise cover the board for good.
    popups->Close(kLoadingPopup);

    // The presenter shows the HUD with the level and connects the board to the battle's windows. The HUD is
    // the level's start screen: once shown it answers the board's introduction, and the board goes on to its
    // opening. A run without screens has no HUD and no answer.
    resultShown = false;
    // Each set-up gets a new presenter, while the board controller is reused; DisposeBoard has
    // dropped the old presenter before a retry comes here. The screen actions are assigned before
    // Start, so they are in place when it runs.
    presenter = Tarvik::New<BoardScreenPresenter>(popups, signalBus, optionalFeature);
    // A declined coin offer and a left result or pause go back to the map; the level rewards' play plays again.
    presenter->OnScreenActionA = m_RaiseExit;
    presenter->OnScreenActionB = m_RaiseExit;
    presenter->OnScreenActionC = m_RaisePlayAgain;
    presenter->Start(level);
    if (popups->Contains(WindowIds::kBattleHud))
    {
        auto* answer = Tarvik::New<IntroAnswerSignal>();
        answer->Level = args->level;
        signalBus->Fire(answer);
    }
}

// Records the outcome of a level the player has left. The highest unlocked level is read before
// CompleteLevel, which could move it: with 12 unlocked, level 12 is the frontier and level 5 is a
// replay. A lost replay records nothing here.
void BattleState::OnLevelResult(LevelFinishedSignal* signal)
{
    LevelArgs* args = Tarvik::Ref<LevelArgs>(levelArgs).operator->();
    const int32_t last = levelProgress->get_MaxUnlockedLevel();
    const bool frontier = args->level == last;
    if (signal->Won)
    {
        if (frontier)
            resultRecorder->OnFrontierWon();
        // This runs for replays too, and so does the coin payment below: a won level with a
        // positive CoinReward pays it again.
        levelProgress->CompleteLevel(args->level, signal->SecondValue, signal->FirstValue);
        // The level's own coin reward, which the result window counts beside the collector's coins that the
        // level end paid.
        if (args->levelEntry != nullptr && args->levelEntry->CoinReward > 0)
            Tarvik::Ref<PlayerProfile>(levelProgress->profile)->AddCoins(args->levelEntry->CoinReward);
    }
    else if (frontier)
    {
        resultRecorder->OnFrontierLost(args->chapter, 0, 0);
    }
}

// Adds or removes the same two delegates, so a call with true needs a later one with false. Either
// window may be absent from the registry, and then its button is skipped. The complete window
// raises play again; closing the failed one raises retry.
void BattleState::ConnectResultWindows(bool on)
{
    // The result windows' other buttons: the presenter only lets the optional feature run on them, and they
    // are the player's way to play the level again.
    auto* complete = popups->Contains(LevelCompleteWindow::kId)
                         ? Tarvik::As<LevelCompleteWindow>(popups->GetObject(LevelCompleteWindow::kId))
                         : nullptr;
    auto* failed = popups->Contains(RewardPopup::kId)
                       ? Tarvik::As<RewardPopup>(popups->GetObject(RewardPopup::kId))
                       : nullptr;
    if (on)
    {
        if (complete != nullptr)
            Tarvik::AddHandler(complete->firstAction, m_RaisePlayAgain);
        if (failed != nullptr)
            Tarvik::AddHandler(failed->Closed, m_RaiseRetry);
        return;
    }
    if (complete != nullptr)
        Tarvik::RemoveHandler(complete->firstAction, m_RaisePlayAgain);
    if (failed != nullptr)
        Tarvik::RemoveHandler(failed->Closed, m_RaiseRetry);
}

// Keeps the result until the player leaves it. A lost level counts no stars, whatever the signal
// carries: lost with 2 stars is stored as 0.
void BattleState::OnResultShown(LevelResultSignal* signal)
{
    Tarvik::Ref<LevelResultSignal> shown(signal);
    resultShown = true;
    shownScore = shown->Score;
    shownStars = shown->Won ? shown->Stars : 0;
    shownWon = shown->Won;
}

void BattleState::OnOutOfTurns(OutOfTurnsSignal*)
{
    // The continue offer was declined: the level is lost, and the failed window shows it as a result.
    auto* lost = Tarvik::New<LevelResultSignal>();
    // This state listens to LevelResultSignal as well, so the signal built here also comes back to
    // OnResultShown, and a later request finishes the loss like any other result.
    lost->LevelId = get_LevelId();
    lost->Score = level != nullptr && level->get_Runtime() != nullptr ? level->get_Runtime()->Score : 0;
    lost->Won = false;
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Fire(lost);
}

void BattleState::FinishShownResult()
{
    if (!resultShown)
        return;
    // Cleared before firing, so a request raised while the signals are being handled cannot finish
    // the same result twice. A loss with score 500 goes out as 500, 0 and false.
    resultShown = false;
    Zorva::Kits::SignalBus* bus = Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus).operator->();
    bus->Fire(Tarvik::New<LevelFinishedSignal>(shownScore, shownStars, shownWon));
    // The out-of-turns step waits for the screens to be done with a lost level.
    if (!shownWon)
        bus->Fire(Tarvik::New<ScreenNoticeSignal>());
}

// The result is finished first because TryRetry may tear the board down at once, and the level end
// has to be recorded before that.
void BattleState::OnRetryRequested()
{
    FinishShownResult();
    TryRetry();
}

void BattleState::OnPlayAgainRequested()
{
    FinishShownResult();
    TryRetry();
}

void BattleState::OnExitRequested()
{
    FinishShownResult();
    ExitToMenu();
}

// Retries at once when the energy covers the level's cost; otherwise shows the offer window with
// the cost and leaves the decision to OnEnergyPopupClosed. The handler is added before Show, so
// the closing cannot be missed.
void BattleState::TryRetry()
{
    const int32_t cost = Tarvik::Ref<LevelEconomy>(Tarvik::Ref<LevelArgs>(levelArgs)->levelEntry)->EnergyCost;
    if (energy->HasEnough(cost))
    {
        Retry();
        return;
    }
    if (m_EnergyClosedHandler == nullptr)
        m_EnergyClosedHandler = Tarvik::Action<>::Create(this, &BattleState::OnEnergyPopupClosed);
    IWindow* window = Tarvik::Cast<IWindow>(energyPopup);
    window->add_Hidden(m_EnergyClosedHandler);
    window->Show(Tarvik::Box(cost));
}

// Takes its handler off first, since TryRetry adds it for each showing. Then the energy is checked
// again: at a cost of 5, closing the window with 8 retries, and closing it with 3 leaves for the
// menu.
void BattleState::OnEnergyPopupClosed()
{
    Tarvik::Cast<IWindow>(energyPopup)->remove_Hidden(m_EnergyClosedHandler);
    if (energy->HasEnough(levelArgs->levelEntry->EnergyCost))
        Retry();
    else
        ExitToMenu();
}

// Drops the presenter but keeps the board controller after its teardown, because SetUpLevel starts
// the next run on the same one. Either may still be null.
void BattleState::DisposeBoard()
{
    if (presenter != nullptr)
        presenter->Dispose();
    presenter = nullptr;
    if (board != nullptr)
        board->Teardown();
}

// Expects the caller to have checked the energy, as it spends the cost without asking. The loading
// popup covers the screen while the board and scene go; SetUpLevel closes it once the new board is
// shown.
void BattleState::Retry()
{
    popups->Close(7);
    popups->Open(kLoadingPopup);
    DisposeBoard();
    energy->Spend(levelArgs->levelEntry->EnergyCost);
    SceneLoader::Unload(SceneId::Battle);
    SceneLoader::Load(SceneId::Battle, Tarvik::Action<>::Create(this, &BattleState::OnBattleSceneReloaded),
                      SceneLoader::Mode::Additive);
    ClientState::get_Instance()->get_Counters()->set_restarted(true);
}

void BattleState::OnBattleSceneReloaded()
{
    // The reloaded scene is made active before SetUpLevel fills it, and the level is loaded anew,
    // not resumed.
    SceneLoader::SetActive(SceneId::Battle);
    SetUpLevel();
}

// Leaves without spending energy. The state keeps its subscriptions until the menu scene has
// loaded, when OnMenuSceneLoaded calls Exit.
void BattleState::ExitToMenu()
{
    popups->Open(kLoadingPopup);
    DisposeBoard();
    SceneLoader::Unload(SceneId::Battle);
    SceneLoader::Load(SceneId::Menu, Tarvik::Action<>::Create(this, &BattleState::OnMenuSceneLoaded),
                      SceneLoader::Mode::Additive);
    popups->Close(WindowIds::kBattleHud);
}

void BattleState::OnMenuSceneLoaded()
{
    SceneLoader::SetActive(SceneId::Menu);
    // Exit comes before OnFinished, so this state's handlers are off the bus and the windows
    // before the flow hears that it is done.
    Exit();
    OnFinished(this, Tarvik::New<StateTransitionArgs>(transition, nullptr));
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(LevelArgs, kGameImage, "Game", "LevelArgs")
{
    r.Constructor<>();
    r.Field("chapter", &LevelArgs::chapter);
    r.Field("level", &LevelArgs::level);
    r.Field("levelEntry", &LevelArgs::levelEntry);
    r.Field("chapterBoard", &LevelArgs::chapterBoard);
}

TARVIK_REGISTER(BattleEvents, kGameImage, "Game", "BattleEvents")
{
    r.Constructor<>();
    r.Field("RetryRequested", &BattleEvents::RetryRequested);
    r.Field("PlayAgainRequested", &BattleEvents::PlayAgainRequested);
    r.Field("ExitRequested", &BattleEvents::ExitRequested);
}

TARVIK_REGISTER(BattleState, kGameImage, "Game", "BattleState")
{
    r.Constructor<>();
    // The attribute marks Construct as the way the services come in; the other registered fields,
    // such as level and presenter, are filled while the state runs.
    r.Method("Construct", &BattleState::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Field("transition", &BattleState::transition);
    r.Field("levelArgs", &BattleState::levelArgs);
    r.Field("boardView", &BattleState::boardView);
    r.Field("energy", &BattleState::energy);
    r.Field("levelProgress", &BattleState::levelProgress);
    r.Field("popups", &BattleState::popups);
    r.Field("battleEvents", &BattleState::battleEvents);
    r.Field("board", &BattleState::board);
    r.Field("presenter", &BattleState::presenter);
    r.Field("resultRecorder", &BattleState::resultRecorder);
    r.Field("energyPopup", &BattleState::energyPopup);
    r.Field("signalBus", &BattleState::signalBus);
    r.Field("optionalFeature", &BattleState::optionalFeature);
    r.Field("level", &BattleState::level);
    r.Method("get_LevelId", &BattleState::get_LevelId);
    r.Method("TryRetry", &BattleState::TryRetry);
    r.Method("ExitToMenu", &BattleState::ExitToMenu);
    r.Method("OnLevelResult", &BattleState::OnLevelResult);
    r.Method("OnResultShown", &BattleState::OnResultShown);
    r.Method("OnOutOfTurns", &BattleState::OnOutOfTurns);
    r.Method("FinishShownResult", &BattleState::FinishShownResult);
}
