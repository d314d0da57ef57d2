#pragma once
// The four level quests that teach the board boosters of item types 1 to 4: each points at the booster's slot,
// waits until the player picks it and uses it on the board, then grants the level's reward. While a lesson runs
// the HUD's two lockable buttons are locked so that the player follows it. The lessons of types 1 and 4 also
// wait, between picking and using, for the board to go on after the pause a picked booster brings; that stage
// lives as long as its quest.

#include "game/meta/NumberUtil.h"
#include "game/meta/quests/QuestModel.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class BoardPauseStage;
class GameItem;

class BoosterLessonQuest : public ScreenLockQuest
{
    TARVIK_CLASS(BoosterLessonQuest, ScreenLockQuest)

public:
    BoosterLessonQuest() = default;
    BoosterLessonQuest(Zorva::Kits::SignalBus* bus, KeyedObjectMap* screens) : ScreenLockQuest(bus, screens) {}

    // A new booster of the lesson's type, amount 1, each time it is read.
    GameItem* get_Reward();
    virtual int32_t get_RewardType() = 0;
    // The board's skippable pause before the reward, 0 for none.
    virtual int32_t get_CompleteDelayMs() { return 0; }

    void Reset() override;
    // The argument is ignored: after the pause the HUD is unlocked and the lesson's closing messages requested.
    void Complete(QuestMessageSet* closing) override;

protected:
    QuestMessageSet* OpeningMessages() override;
    virtual QuestMessageSet* ClosingMessages() = 0;

private:
    Tarvik::Async<> CompleteAfterDelay(int32_t milliseconds);
};

// Picks, then uses, with the HUD locked from the level's start but for its first button.
class PickAndUseLesson : public BoosterLessonQuest
{
    TARVIK_CLASS(PickAndUseLesson, BoosterLessonQuest)

public:
    PickAndUseLesson() = default;
    PickAndUseLesson(Zorva::Kits::SignalBus* bus, KeyedObjectMap* screens) : BoosterLessonQuest(bus, screens) {}

protected:
    void OnTriggered() override;
    void BuildStages() override;
    QuestMessageSet* ClosingMessages() override;
    virtual int32_t get_SlotFocus() = 0;
    virtual int32_t get_ArmDelayMs() = 0;
    virtual const char* get_PickKey() = 0;
    virtual const char* get_DoneKey() = 0;
};

// Picks, waits for the board to go on after its pause, then uses on board phase 5; the HUD locks once the
// lesson begins.
class PickPauseUseLesson : public BoosterLessonQuest
{
    TARVIK_CLASS(PickPauseUseLesson, BoosterLessonQuest)

public:
    static constexpr int32_t kUsePhase = 5;

    PickPauseUseLesson() = default;
    PickPauseUseLesson(Zorva::Kits::SignalBus* bus, KeyedObjectMap* screens, QuestMessageSet* pauseMessages);

    void Reset() override;
    // The first button comes back and the board's waiting step goes on (guide phase 0), in the kind's order.
    virtual void OnPauseStageDone() = 0;
    void OnPauseStageCompleted(QuestStage*) { OnPauseStageDone(); }

    BoardPauseStage* pauseStage = nullptr;
    Tarvik::Action<QuestStage*>* m_OnPauseStageDone = nullptr;

protected:
    void OnTriggered() override;
    void OnBegun() override { LockControls(); }
    QuestMessageSet* ClosingMessages() override;
    void FireResume();
};

class Quest112 final : public PickPauseUseLesson
{
    TARVIK_CLASS(Quest112, PickPauseUseLesson)

public:
    static constexpr int32_t kId = 112;

    Quest112() = default;
    Quest112(Zorva::Kits::SignalBus* bus, KeyedObjectMap* screens);

    int32_t get_Id() override { return kId; }
    int32_t get_LevelId() override { return NumberUtil::ConcatInts(1, 2); }
    int32_t get_RewardType() override { return 1; }
    int32_t get_CompleteDelayMs() override { return 200; }
    void OnPauseStageDone() override;

protected:
    void BuildStages() override;
};

class Quest115 final : public PickAndUseLesson
{
    TARVIK_CLASS(Quest115, PickAndUseLesson)

public:
    static constexpr int32_t kId = 115;

    Quest115() = default;
    Quest115(Zorva::Kits::SignalBus* bus, KeyedObjectMap* screens) : PickAndUseLesson(bus, screens) {}

    int32_t get_Id() override { return kId; }
    int32_t get_LevelId() override { return NumberUtil::ConcatInts(1, 5); }
    int32_t get_RewardType() override { return 2; }

protected:
    int32_t get_SlotFocus() override { return 18; }
    int32_t get_ArmDelayMs() override { return 1000; }
    const char* get_PickKey() override { return "tutorial.115.1"; }
    const char* get_DoneKey() override { return "tutorial.115.2"; }
};

class Quest117 final : public PickAndUseLesson
{
    TARVIK_CLASS(Quest117, PickAndUseLesson)

public:
    static constexpr int32_t kId = 117;

    Quest117() = default;
    Quest117(Zorva::Kits::SignalBus* bus, KeyedObjectMap* screens) : PickAndUseLesson(bus, screens) {}

    int32_t get_Id() override { return kId; }
    int32_t get_LevelId() override { return NumberUtil::ConcatInts(1, 7); }
    int32_t get_RewardType() override { return 3; }

protected:
    int32_t get_SlotFocus() override { return 19; }
    int32_t get_ArmDelayMs() override { return 500; }
    const char* get_PickKey() override { return "tutorial.117.1"; }
    const char* get_DoneKey() override { return "tutorial.117.2"; }
};

class Quest120 final : public PickPauseUseLesson
{
    TARVIK_CLASS(Quest120, PickPauseUseLesson)

public:
    static constexpr int32_t kId = 120;

    Quest120() = default;
    Quest120(Zorva::Kits::SignalBus* bus, KeyedObjectMap* screens);

    int32_t get_Id() override { return kId; }
    int32_t get_LevelId() override { return NumberUtil::ConcatInts(1, 10); }
    int32_t get_RewardType() override { return 4; }
    int32_t get_CompleteDelayMs() override { return 500; }
    void OnPauseStageDone() override;

protected:
    void BuildStages() override;
};
} // namespace Game
