#pragma once
// The vocabulary of the tutorial quests. A quest waits for its trigger (mostly the start of its level), then
// runs its stages in order; each stage asks for its messages when it starts and completes once on the game
// event it waits for; after the last one the quest asks for its closing messages and reports itself done.
// Quests and stages hear the game only through the signal bus and the services given to their constructors;
// the manager that owns them shows their messages in the tutorial overlay.

#include "game/board/config/GameSignals.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"
#include "Tarvik/Task.h"

#include <cstdint>
#include <initializer_list>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class BattleHud;
class KeyedObjectMap;
class LevelStartedSignal;

// One message of the tutorial overlay, filled field by field by the quest that builds it.
class QuestMessage final : public Tarvik::Object
{
    TARVIK_CLASS(QuestMessage, Tarvik::Object)

public:
    static constexpr int32_t kNoAction = 0;
    static constexpr int32_t kGrantLevelReward = 1;
    static constexpr int32_t kOpenBoosterPopup = 2;
    static constexpr int32_t kOpenSettings = 3;
    static constexpr int32_t kOpenChapterReward = 4;

    // Already localised; null or empty shows no text.
    Tarvik::String* Text = nullptr;
    // 0 no shade; 1 shade in the first colour; anything else the second.
    int32_t DimMode = 0;
    // The focus code to highlight, when HasFocusTarget is set.
    bool HasFocusTarget = false;
    int32_t FocusTarget = 0;
    // 0: the overlay closes when the sequence ends; otherwise only its portrait and shade go.
    int32_t KeepOverlay = 0;
    int32_t Action = kNoAction;
    int32_t PanelAnchor = 0;
    int32_t Portrait = 0;
    bool FocusFlag = false;
    // The sequence ends as soon as this message is shown.
    bool EndsSequence = false;

    void SetFocus(int32_t code)
    {
        HasFocusTarget = true;
        FocusTarget = code;
    }
};

// The unit in which messages travel to the overlay: shown one after the other in list order.
class QuestMessageSet final : public Tarvik::Object
{
    TARVIK_CLASS(QuestMessageSet, Tarvik::Object)

public:
    QuestMessageSet() : Messages(Tarvik::New<Tarvik::List<QuestMessage*>>()) {}

    static QuestMessageSet* Of(std::initializer_list<QuestMessage*> messages);
    // One message with only its text (a null key gives a blank message).
    static QuestMessageSet* Blank() { return Of({Tarvik::New<QuestMessage>()}); }

    Tarvik::List<QuestMessage*>* Messages = nullptr;
};

class QuestStage : public Tarvik::Object
{
    TARVIK_CLASS(QuestStage, Tarvik::Object)

public:
    QuestStage() : QuestStage(nullptr) {}
    explicit QuestStage(QuestMessageSet* stageMessages) : messages(stageMessages) {}

    virtual int32_t get_Kind() = 0;
    virtual void add_Completed(Tarvik::Action<QuestStage*>* h) { Tarvik::AddHandler(Completed, h); }
    virtual void remove_Completed(Tarvik::Action<QuestStage*>* h) { Tarvik::RemoveHandler(Completed, h); }
    // Subscribes to what the stage waits for.
    virtual void Begin() = 0;
    // Unsubscribes, clears the stage's own arming and ends with ResetCompleted.
    virtual void End() = 0;

    void add_Started(Tarvik::Action<QuestMessageSet*>* h) { Tarvik::AddHandler(Started, h); }
    void remove_Started(Tarvik::Action<QuestMessageSet*>* h) { Tarvik::RemoveHandler(Started, h); }

    // Completes the stage once; later calls do nothing.
    void Complete();
    void RaiseStarted();
    void ResetCompleted() { isCompleted = false; }
    bool get_IsCompleted() const { return isCompleted; }

    QuestMessageSet* messages = nullptr;
    Tarvik::Action<QuestMessageSet*>* Started = nullptr;
    Tarvik::Action<QuestStage*>* Completed = nullptr;
    bool isCompleted = false;

protected:
    // Waits the plain delay on the main thread, then completes (already-completed stages stay as they are).
    Tarvik::Async<> CompleteAfter(int32_t milliseconds);
};

// The base of every quest.
class QuestDefinition : public Tarvik::Object
{
    TARVIK_CLASS(QuestDefinition, Tarvik::Object)

public:
    QuestDefinition() : QuestDefinition(nullptr) {}
    explicit QuestDefinition(Zorva::Kits::SignalBus* bus);

    virtual int32_t get_Id() = 0;
    virtual bool get_IsLevelFree() = 0;
    // Subscribes the quest's trigger.
    virtual void Init() = 0;
    // Back to the untriggered state.
    virtual void Reset() = 0;
    // Kinds build their own closing messages and then call this version.
    virtual void Complete(QuestMessageSet* closing);

    void AddStage(QuestStage* stage) { stages->Add(stage); }
    // Asks for the opening messages, reports the quest active and starts its first stage; a quest without
    // stages completes at once.
    void Begin(QuestMessageSet* opening);
    // After a stage completed: the next stage starts, or after the last the quest completes.
    void NextStage();
    // Ends and unhooks every stage and empties the list; currentStage keeps its value.
    void StopStages();
    void RaiseStageCompleted(QuestStage* stage);
    void RaiseMessagesRequested(QuestMessageSet* set);

    void add_StageCompleted(Tarvik::Action<QuestStage*>* h) { Tarvik::AddHandler(StageCompleted, h); }
    void remove_StageCompleted(Tarvik::Action<QuestStage*>* h) { Tarvik::RemoveHandler(StageCompleted, h); }
    void add_Completed(Tarvik::Action<>* h) { Tarvik::AddHandler(Completed, h); }
    void remove_Completed(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Completed, h); }
    void add_MessagesRequested(Tarvik::Action<QuestMessageSet*>* h) { Tarvik::AddHandler(MessagesRequested, h); }
    void remove_MessagesRequested(Tarvik::Action<QuestMessageSet*>* h)
    {
        Tarvik::RemoveHandler(MessagesRequested, h);
    }

    Tarvik::List<QuestStage*>* stages = nullptr;
    QuestStage* currentStage = nullptr;
    Tarvik::Action<QuestStage*>* StageCompleted = nullptr;
    Tarvik::Action<>* Completed = nullptr;
    Tarvik::Action<QuestMessageSet*>* MessagesRequested = nullptr;
    Zorva::Kits::SignalBus* signalBus = nullptr;

private:
    Tarvik::Action<QuestMessageSet*>* m_OnStarted = nullptr;
    Tarvik::Action<QuestStage*>* m_OnStageCompleted = nullptr;
};

// A quest bound to one level: armed by that level's start, begun by the next guide signal.
class LevelQuest : public QuestDefinition
{
    TARVIK_CLASS(LevelQuest, QuestDefinition)

public:
    LevelQuest() = default;
    explicit LevelQuest(Zorva::Kits::SignalBus* bus) : QuestDefinition(bus) {}

    bool get_IsLevelFree() override { return false; }
    virtual int32_t get_LevelId() = 0;

    // The shared life of a level quest: Init subscribes OnLevelStarted for good; the level's start arms the
    // quest and builds its stages (BuildStages), then the next guide signal begins it with OpeningMessages.
    void Init() override;
    void Reset() override;
    void OnLevelStarted(LevelStartedSignal* signal);
    void OnGuide();

    bool armed = false;

protected:
    // Adds the kind's stages; called when the quest's level starts.
    virtual void BuildStages() {}
    virtual QuestMessageSet* OpeningMessages() { return nullptr; }
    // Runs before the quest arms (locks of the kind, lookups).
    virtual void OnTriggered() {}
    // Runs right after Begin.
    virtual void OnBegun() {}
    void SubscribeGuide();
    void UnsubscribeGuide();

private:
    Tarvik::Action<LevelStartedSignal*>* m_OnLevelStarted = nullptr;
    Tarvik::Action<>* m_OnGuide = nullptr;
};

// A level quest that locks the game HUD's two lockable controls (screen 3) while it teaches.
class ScreenLockQuest : public LevelQuest
{
    TARVIK_CLASS(ScreenLockQuest, LevelQuest)

public:
    static constexpr int32_t kLockedScreenKey = 3;

    ScreenLockQuest() = default;
    ScreenLockQuest(Zorva::Kits::SignalBus* bus, KeyedObjectMap* screens) : LevelQuest(bus), screenObjects(screens) {}

    // The HUD under key 3; a missing key raises the map's error, another type gives none.
    void FindLockedScreen();
    void LockControls();
    void UnlockControls();
    void UnlockFirstControl();

    KeyedObjectMap* screenObjects = nullptr;
    BattleHud* lockedScreen = nullptr;
};

// A level quest that ends by opening the booster popup on its booster.
class BoosterIntroQuest : public LevelQuest
{
    TARVIK_CLASS(BoosterIntroQuest, LevelQuest)

public:
    BoosterIntroQuest() = default;
    explicit BoosterIntroQuest(Zorva::Kits::SignalBus* bus) : LevelQuest(bus) {}

    virtual int32_t get_BoosterType() = 0;
};

// The base of the feature quests, triggered by screen events instead of a level.
class LevelFreeQuest : public QuestDefinition
{
    TARVIK_CLASS(LevelFreeQuest, QuestDefinition)

public:
    LevelFreeQuest() = default;
    explicit LevelFreeQuest(Zorva::Kits::SignalBus* bus) : QuestDefinition(bus) {}

    bool get_IsLevelFree() override { return true; }
};

} // namespace Game
