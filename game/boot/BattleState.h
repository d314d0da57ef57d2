#pragma once
// The battle state: sets the level the menu chose up on its board controller, records its result through
// the level progress (the result recorder hears only results at the frontier), and lets the player retry,
// spending the level's energy again each time, or go back to the menu.
//
// The battle's result flow ends here: the board announces a won level (LevelResultSignal) or runs out of
// turns once the continue offer is declined (OutOfTurnsSignal, which shows the failed window as a lost
// result); when the player leaves that result through a request of the battle screens, the state fires
// LevelFinishedSignal once, so the level end's lock lets the board end and the result is recorded before the
// battle scene goes.

#include "game/boot/GameFlow.h"

#include "Tarvik/Delegate.h"

#include <cstdint>

namespace ZorvaEngine
{
class Transform;
}
namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class BoardController;
class BoardScreenPresenter;
class BoardView;
class EnergyMeter;
class LevelData;
class LevelEconomy;
class LevelFinishedSignal;
class LevelProgressStore;
class LevelResultSignal;
class OptionalFeature;
class OutOfTurnsSignal;
class PopupService;
class QuestManager;
class ResultRecorder;

// What the menu hands the battle: the chosen level, its economy entry and the chapter's board content.
class LevelArgs final : public Tarvik::Object
{
    TARVIK_CLASS(LevelArgs, Tarvik::Object)

public:
    LevelArgs() = default;
    LevelArgs(int32_t chapterNumber, int32_t levelKey, LevelEconomy* entry, ZorvaEngine::Transform* board)
        : chapter(chapterNumber), level(levelKey), levelEntry(entry), chapterBoard(board)
    {
    }

    int32_t chapter = 0;
    int32_t level = 0;
    LevelEconomy* levelEntry = nullptr;
    ZorvaEngine::Transform* chapterBoard = nullptr;
};

// The battle screens' three requests: two retry the level, one leaves for the menu.
class BattleEvents final : public Tarvik::Object
{
    TARVIK_CLASS(BattleEvents, Tarvik::Object)

public:
    BattleEvents() = default;

    void RaiseRetry() { Raise(RetryRequested); }
    void RaisePlayAgain() { Raise(PlayAgainRequested); }
    void RaiseExit() { Raise(ExitRequested); }

    Tarvik::Action<>* RetryRequested = nullptr;
    Tarvik::Action<>* PlayAgainRequested = nullptr;
    Tarvik::Action<>* ExitRequested = nullptr;

private:
    static void Raise(Tarvik::Action<>* handler)
    {
        if (handler != nullptr)
            handler->Invoke();
    }
};

class BattleState final : public GameState
{
    TARVIK_CLASS(BattleState, GameState)

public:
    static constexpr int32_t kLoadingPopup = 1;
    static constexpr const char* kName = "Battle";

    BattleState() : GameState(kBattle) {}

    void Construct(BoardView* view, EnergyMeter* energyMeter, LevelProgressStore* progress, PopupService* popupService,
                   BattleEvents* events, ResultRecorder* recorder, Zorva::Kits::SignalBus* bus,
                   OptionalFeature* feature);

    Tarvik::String* Name() override { return Tarvik::String::New(kName); }
    void Enter(Tarvik::Object* payload) override;
    void Exit() override;
    void Run(StateTransition* action) override;

    int32_t get_LevelId();
    void SetUpLevel();
    void OnLevelResult(LevelFinishedSignal* signal);
    void TryRetry();
    void OnEnergyPopupClosed();
    void Retry();
    void OnBattleSceneReloaded();
    void ExitToMenu();
    void OnMenuSceneLoaded();
    // The board's two ends: a result to be left by the player.
    void OnResultShown(LevelResultSignal* signal);
    void OnOutOfTurns(OutOfTurnsSignal* signal);
    // Fires LevelFinishedSignal for the result shown, once; nothing when no result is shown (a pause's exit).
    void FinishShownResult();

    StateTransition* transition = nullptr;
    LevelArgs* levelArgs = nullptr;
    BoardView* boardView = nullptr;
    EnergyMeter* energy = nullptr;
    LevelProgressStore* levelProgress = nullptr;
    PopupService* popups = nullptr;
    BattleEvents* battleEvents = nullptr;
    BoardController* board = nullptr;
    BoardScreenPresenter* presenter = nullptr;
    ResultRecorder* resultRecorder = nullptr;
    // Window 23, the offer window: the retry waits for its Hidden.
    Tarvik::Object* energyPopup = nullptr;
    Zorva::Kits::SignalBus* signalBus = nullptr;
    OptionalFeature* optionalFeature = nullptr;
    // The level set up last, with the board the controller plays.
    LevelData* level = nullptr;
    // Resolved from the project's container when it has one.
    QuestManager* questManager = nullptr;

    // The result shown and not yet left: its score and stars, and whether it was won.
    bool resultShown = false;
    int32_t shownScore = 0;
    int32_t shownStars = 0;
    bool shownWon = false;

private:
    void DisposeBoard();
    QuestManager* Quests();
    // The battle screens' requests: each leaves the result shown first.
    void OnRetryRequested();
    void OnPlayAgainRequested();
    void OnExitRequested();
    // The result windows' buttons that the board screen presenter leaves to the owner.
    void ConnectResultWindows(bool on);

    Tarvik::Action<LevelFinishedSignal*>* m_ResultHandler = nullptr;
    Tarvik::Action<>* m_RetryHandler = nullptr;
    Tarvik::Action<>* m_ExitHandler = nullptr;
    Tarvik::Action<>* m_EnergyClosedHandler = nullptr;
    Tarvik::Action<>* m_PlayAgainHandler = nullptr;
    Tarvik::Action<>* m_RaiseExit = nullptr;
    Tarvik::Action<>* m_RaiseRetry = nullptr;
    Tarvik::Action<>* m_RaisePlayAgain = nullptr;
    Tarvik::Action<LevelResultSignal*>* m_ShownHandler = nullptr;
    Tarvik::Action<OutOfTurnsSignal*>* m_OutOfTurnsHandler = nullptr;
};
} // namespace Game
