#pragma once
// Connects the board to the battle's windows while a level is played: board records on the signal bus
// open or update windows, and the windows' events become board records or the owner's three actions. It
// keeps nothing but references; what a window shows is the window's business.
//
// Board records and the windows they reach: a shuffle announcement opens window 12 for a second; a reward
// slot count opens window 14 with it for 1.1 s; the moves shown (and the moves left after each move)
// reach the HUD (3); the score reaches the HUD's counter; the out-of-moves offer opens the continue offer
// (6); a coin offer opens the coin offer (24); a won level opens the level complete window (8), another
// result the reward popup (7). The level rewards window's (5) play button runs the owner's third action. While
// started, the HUD's character reacts to the level.

#include "game/board/config/GameSignals.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class BattleHud;
class CharacterReactionController;
class CoinOfferPopup;
class ContinueOfferWindow;
class KeyedObjectMap;
class LevelCompleteWindow;
class LevelData;
class LevelRewardsWindow;
class LevelResultSignal;
class OfferRecord;
class OptionalFeature;
class PauseWindow;
class RewardPopup;
class ScoreSignal;
class ShuffleAnnouncedSignal;
class TurnOfferSignal;
class TurnsChangedSignal;
class TurnsShownSignal;

// The screens' answers the board hears: a continuation or the end of a level.
class PlainBoardSignalA final : public SignalBase
{
    TARVIK_CLASS(PlainBoardSignalA, SignalBase)
};

class PlainBoardSignalB final : public SignalBase
{
    TARVIK_CLASS(PlainBoardSignalB, SignalBase)
};

class LevelIdBoardSignal final : public SignalBase
{
    TARVIK_CLASS(LevelIdBoardSignal, SignalBase)

public:
    int32_t LevelId = 0;
};

// The count of reward slots filled at a level's end.
class RewardSlotsSignal final : public SignalBase
{
    TARVIK_CLASS(RewardSlotsSignal, SignalBase)

public:
    int32_t Count = 0;
};

class BoardScreenPresenter final : public Tarvik::Object
{
    TARVIK_CLASS(BoardScreenPresenter, Tarvik::Object)

public:
    static constexpr int32_t kHud = 3;
    static constexpr int32_t kLevelRewards = 5;
    static constexpr int32_t kContinueOffer = 6;
    static constexpr int32_t kRewardPopup = 7;
    static constexpr int32_t kLevelComplete = 8;
    static constexpr int32_t kKeyPopup = 12;
    static constexpr int32_t kPause = 13;
    static constexpr int32_t kRewardSlots = 14;
    static constexpr int32_t kCoinOffer = 24;
    static constexpr float kKeyPopupSeconds = 1.0f;
    static constexpr float kRewardSlotsSeconds = 1.1f;

    BoardScreenPresenter(KeyedObjectMap* screenMap, Zorva::Kits::SignalBus* bus, OptionalFeature* feature);

    void Start(LevelData* level);
    void Dispose();

    // Board records.
    void OnShuffleAnnounced(ShuffleAnnouncedSignal* signal);
    void OnRewardSlots(RewardSlotsSignal* signal);
    void OnTurnsShown(TurnsShownSignal* signal);
    void OnTurnsChanged(TurnsChangedSignal* signal);
    void OnScore(ScoreSignal* signal);
    void OnTurnOffer(TurnOfferSignal* signal);
    void OnCoinOffer(OfferRecord* signal);
    void OnLevelResult(LevelResultSignal* signal);

    // Window events.
    void OnContinued(int32_t amount);
    void OnContinueDeclined();
    void OnCoinOfferAccepted();
    void OnCoinOfferDeclined();
    void OnLeave();
    void OnFeature();
    void OnResultsShown();
    void OnLevelRewardsPlay();

    Tarvik::Action<>* OnScreenActionA = nullptr;
    Tarvik::Action<>* OnScreenActionB = nullptr;
    Tarvik::Action<>* OnScreenActionC = nullptr;
    KeyedObjectMap* screens = nullptr;
    Zorva::Kits::SignalBus* signalBus = nullptr;
    OptionalFeature* featureTrigger = nullptr;
    LevelData* levelData = nullptr;
    BattleHud* hud = nullptr;
    CharacterReactionController* reactions = nullptr;
    LevelRewardsWindow* levelRewards = nullptr;
    ContinueOfferWindow* continueOffer = nullptr;
    RewardPopup* rewardPopup = nullptr;
    LevelCompleteWindow* levelComplete = nullptr;
    PauseWindow* pause = nullptr;
    CoinOfferPopup* coinOffer = nullptr;

private:
    void Subscribe(bool on);
    void Connect(bool on);
    void Fire(Tarvik::Object* signal);
    static void Run(Tarvik::Action<>* action);

    bool m_Started = false;
    Tarvik::Object* m_Handlers[8] = {};
    Tarvik::Action<int32_t>* m_Continued = nullptr;
    Tarvik::Action<>* m_ContinueDeclined = nullptr;
    Tarvik::Action<>* m_CoinAccepted = nullptr;
    Tarvik::Action<>* m_CoinDeclined = nullptr;
    Tarvik::Action<>* m_Leave = nullptr;
    Tarvik::Action<>* m_Feature = nullptr;
    Tarvik::Action<>* m_ResultsShown = nullptr;
    Tarvik::Action<>* m_LevelRewardsPlay = nullptr;
};
} // namespace Game
