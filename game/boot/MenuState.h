#pragma once
// The menu state: wires the menu's views, runs the entry sequence of notices and presentations, and starts a
// level when the player asks for one and has the energy for it (the level's cost is spent on the way in).

#include "game/boot/GameFlow.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class BonusBoxIndex;
class ChapterMapController;
class ChapterRewardLoader;
class ComicsService;
class ShopService;
class EnergyMeter;
class LevelInfoPopup;
class LevelPopup;
class LevelProgressStore;
class LevelRequest;
class LevelStartPopup;
class LevelStartRequest;
class MainMenuPresenter;
class NoticeGate;
class OptionalFeature;
class PlayerProfile;
class PopupService;
class ProgressTracker;
class QuestPopupView;
class QuestManager;
class ReviewPrompt;
class TimedQuestBoard;
class UnlockPresenter;

class MenuState final : public GameState
{
    TARVIK_CLASS(MenuState, GameState)

public:
    static constexpr int32_t kLoadingPopup = 1;
    static constexpr int32_t kMenuPopup = 2;
    static constexpr int32_t kEnergyPopup = 23;
    static constexpr int32_t kEntryDelayMs = 10;
    // The level a first run starts with.
    static constexpr int32_t kIntroLevel = 0;
    static constexpr const char* kName = "Menu";

    MenuState() : GameState(kMenu) {}

    void Construct(LevelProgressStore* progress, PopupService* popupService, QuestPopupView* questPopup,
                   EnergyMeter* energyMeter, MainMenuPresenter* main, QuestManager* quests,
                   NoticeGate* notices, UnlockPresenter* unlocks, ReviewPrompt* review, OptionalFeature* feature,
                   LevelInfoPopup* levelInfo, BonusBoxIndex* boxes, PlayerProfile* playerProfile);

    Tarvik::String* Name() override { return Tarvik::String::New(kName); }
    void Enter(Tarvik::Object* payload) override;
    void Exit() override;
    void Run(StateTransition* action) override;

    void ReplayEntrySequence();
    Tarvik::Async<> EntrySequence();
    void TryStartLevel(LevelRequest* request);
    // The drawn level popup's play button.
    void OnLevelWindowPlay(LevelStartRequest* request);
    void StartLevel(LevelRequest* request);
    void OnBattleSceneLoaded();

    StateTransition* transition = nullptr;
    LevelRequest* levelRequest = nullptr;
    LevelPopup* levelPopup = nullptr;
    LevelProgressStore* levelProgress = nullptr;
    PopupService* popups = nullptr;
    QuestPopupView* questPopupView = nullptr;
    EnergyMeter* energy = nullptr;
    MainMenuPresenter* mainScreen = nullptr;
    QuestManager* questService = nullptr;
    NoticeGate* noticeGate = nullptr;
    UnlockPresenter* unlockPresenter = nullptr;
    ReviewPrompt* reviewPrompt = nullptr;
    OptionalFeature* optionalFeature = nullptr;
    LevelInfoPopup* levelInfoPopup = nullptr;
    BonusBoxIndex* bonusBoxes = nullptr;
    PlayerProfile* profile = nullptr;
    // The chapter map's rewards, timed quests and points progress; each is skipped when absent.
    ChapterRewardLoader* rewardLoader = nullptr;
    TimedQuestBoard* questBoard = nullptr;
    ProgressTracker* progressTracker = nullptr;
    // The chapter map of the main screen and its level buttons; none in fixtures without the map.
    ChapterMapController* mapController = nullptr;
    // Plays the comic page of the level reached, once; none in fixtures without it.
    ComicsService* comicsService = nullptr;
    // Bound to the shop windows once, when the scene draws them.
    ShopService* shopService = nullptr;
    // Window 4 when the level popup is drawn.
    LevelStartPopup* levelWindow = nullptr;
    // Told when the menu is shown (the back key follows it); none in a run without a container.
    Zorva::Kits::SignalBus* signalBus = nullptr;
    bool firstRunPending = false;
    // Raised when the entry sequence starts, before any of its windows waits for the player, and when it has run
    // to its end.
    Tarvik::Action<>* EntrySequenceStarted = nullptr;
    Tarvik::Action<>* EntrySequenceFinished = nullptr;

private:
    bool m_ShopSubscribed = false;
    Tarvik::Action<LevelRequest*>* m_PlayHandler = nullptr;
    Tarvik::Action<LevelStartRequest*>* m_WindowPlayHandler = nullptr;
};
} // namespace Game
