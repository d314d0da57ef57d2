#pragma once
// The quests of the chapter rewards, triggered by the reward screens' ChapterRewardSignal: quest 12 guides the
// player when chapter 1's reward is presented (it closes the reward popup, lets the mentor speak, then points
// at the popup again), quest 36 when chapter 2's reward has been claimed (towards the booster panel).

#include "game/meta/quests/QuestModel.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class ChapterRewardSignal;
class KeyedObjectMap;

class ChapterRewardQuest12 final : public LevelFreeQuest
{
    TARVIK_CLASS(ChapterRewardQuest12, LevelFreeQuest)

public:
    static constexpr int32_t kRewardPopupKey = 38;
    static constexpr int32_t kCloseDelayMs = 10;
    static constexpr int32_t kBeginDelayMs = 700;
    static const int32_t kChapter;

    ChapterRewardQuest12() = default;
    ChapterRewardQuest12(Zorva::Kits::SignalBus* bus, KeyedObjectMap* screens)
        : LevelFreeQuest(bus), screenObjects(screens)
    {
    }

    int32_t get_Id() override { return 12; }
    void Init() override;
    void Reset() override;
    void Complete(QuestMessageSet* closing) override;
    // Waits, closes popup 38, waits again and begins; a failure (popup 38 missing) is logged as the tasks
    // nobody waits for are, and the quest does not begin.
    void OnChapterReward(ChapterRewardSignal* signal);

    KeyedObjectMap* screenObjects = nullptr;
    Tarvik::Object* rewardPopup = nullptr;
    Tarvik::Action<ChapterRewardSignal*>* m_OnChapterReward = nullptr;

private:
    Tarvik::Async<> BeginAfterPopup();
};

class ChapterRewardQuest36 final : public QuestDefinition
{
    TARVIK_CLASS(ChapterRewardQuest36, QuestDefinition)

public:
    static constexpr int32_t kChapter = 2;
    static constexpr int32_t kPanelKey = 17;

    ChapterRewardQuest36() = default;
    ChapterRewardQuest36(Zorva::Kits::SignalBus* bus, KeyedObjectMap* screens)
        : QuestDefinition(bus), screenObjects(screens)
    {
    }

    int32_t get_Id() override { return 36; }
    bool get_IsLevelFree() override { return true; }
    void Init() override;
    void Reset() override;
    void Complete(QuestMessageSet* closing) override;
    void OnChapterReward(ChapterRewardSignal* signal);

    KeyedObjectMap* screenObjects = nullptr;
    Tarvik::Action<ChapterRewardSignal*>* m_OnChapterReward = nullptr;
};
} // namespace Game
