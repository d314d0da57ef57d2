#pragma once
// The owner of every tutorial quest. Its construction creates one quest of every kind in the factory's order
// and registers the kinds the player has not completed; it follows the quest that began last, shows the
// messages of quests and stages in the tutorial overlay one tap at a time, moves a quest to its next stage
// after logging the finished one, records completed quests in the profile and logs their steps through the
// client state. With the profile's quests switched off it stays inert for its whole life.
//
// The message side: requested sets join one queue; a set that arrives while no text is up (or while the
// overlay was kept) opens the overlay and shows its first message at once, the rest follow on the player's
// taps; a message may act (reward, booster popup, settings, chapter reward), highlight a focus code, or end
// the sequence by itself. When a sequence ends with no quest running the overlay is torn down.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class ComicsService;
class GuideSignal;
class ITutorialOverlay;
class KeyedObjectMap;
class MainMenuPresenter;
class PlayerProfile;
class PopupService;
class ProgressTracker;
class QuestDefinition;
class QuestMessage;
class QuestMessageSet;
class QuestStage;
class QuestStateSignal;
class RewardService;

class QuestManager : public Tarvik::Object
{
    TARVIK_CLASS(QuestManager, Tarvik::Object)

public:
    static constexpr int32_t kOverlayKey = 26;
    static constexpr int32_t kBoosterPopupKey = 36;
    static constexpr int32_t kChapterRewardKey = 38;
    static constexpr int32_t kPressFocus = 31;
    static constexpr const char* kStepLabel = "stage {0}";

    // Inert: no profile, no quests.
    QuestManager() = default;
    QuestManager(KeyedObjectMap* screens, PlayerProfile* playerProfile, Tarvik::Object* flow, Tarvik::Object* root,
                 ComicsService* comics, RewardService* granter, MainMenuPresenter* settings,
                 ProgressTracker* tracker, Zorva::Kits::SignalBus* bus);
    // The container's way in, with the services it has.
    void Construct(PopupService* screens, PlayerProfile* playerProfile, ComicsService* comics, RewardService* granter,
                   MainMenuPresenter* settings, ProgressTracker* tracker, Zorva::Kits::SignalBus* bus);

    bool get_QuestsOff();
    // True at most once, for a profile that had no quest yet; false when quests are off.
    bool ConsumeFirstRun();
    int32_t LastQuestId();

    void Register(QuestDefinition* quest);
    void RegisterPending();
    bool IsPending(QuestDefinition* quest);
    void SelectQuest(int32_t id);
    void ResetQuest(QuestDefinition* quest);
    void OnQuestCompleted();
    virtual void OnStageCompleted(QuestStage* stage);
    void OnQuestState(QuestStateSignal* signal);
    void OnGuideSignal(GuideSignal* signal);
    void OnLevelFinished();
    void ClearMessages();
    void CloseQuests();

    // The overlay side.
    void AttachOverlay();
    void ShowMessages(QuestMessageSet* set);
    Tarvik::Task* DisplayNext();
    void Highlight(int32_t code, bool flag);
    // The continue area's tap, and the back key while the overlay is open.
    void OnContinue();
    void CheckFinished();
    void OnPointerTapped(bool hit);
    void TearDownOverlay();

    QuestDefinition* currentQuest = nullptr;
    KeyedObjectMap* screenObjects = nullptr;
    Zorva::Kits::SignalBus* signalBus = nullptr;
    PlayerProfile* profile = nullptr;
    Tarvik::Object* screenFlow = nullptr;
    Tarvik::Object* uiRoot = nullptr;
    MainMenuPresenter* settingsOpener = nullptr;
    RewardService* rewardGranter = nullptr;
    ITutorialOverlay* overlay = nullptr;
    Tarvik::List<QuestDefinition*>* registered = nullptr;
    Tarvik::List<QuestMessage*>* messageQueue = nullptr;
    int32_t questActive = 0;
    int32_t keepOverlay = 0;
    Tarvik::List<QuestDefinition*>* allQuests = nullptr;
    bool firstRun = false;
    int32_t currentFocus = 0;
    // Handed to the feature quests only.
    ComicsService* comicsEvents = nullptr;
    ProgressTracker* progressTracker = nullptr;

private:
    void Build();
    void OpenOverlay();
    void CloseOverlay();
    void EndSequence();
    Tarvik::Async<> ShowMessagesAsync(QuestMessageSet* set);
    Tarvik::Async<> DisplayNextAsync();
    Tarvik::Async<> HighlightAsync(int32_t code, bool flag);
    Tarvik::Async<> OnContinueAsync();
    Tarvik::Async<> CheckFinishedAsync();

    Tarvik::Action<QuestMessageSet*>* m_OnMessages = nullptr;
    Tarvik::Action<QuestStage*>* m_OnStage = nullptr;
    Tarvik::Action<>* m_OnCompleted = nullptr;
    Tarvik::Action<>* m_OnContinue = nullptr;
    Tarvik::Action<bool>* m_OnTapped = nullptr;
};
} // namespace Game
