#pragma once
// The level quest kinds that teach matches, the booster popup and the settings: each arms when its own level
// starts and is begun by the next guide signal. Level ids are chapter then level in the three-digit form of
// NumberUtil::ConcatInts; the kinds of chapter 0 give theirs as plain numbers.

#include "game/meta/NumberUtil.h"
#include "game/meta/quests/kinds/LevelLessons.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class KeyedObjectMap;

// Declares a kind that is its id, its level id and its lesson table.
#define ZORVA_LESSON_QUEST(Name, IdValue, LevelIdExpression)                                                           \
    class Name final : public LevelLessonQuest                                                                         \
    {                                                                                                                  \
        TARVIK_CLASS(Name, LevelLessonQuest)                                                                           \
                                                                                                                       \
    public:                                                                                                            \
        int32_t get_Id() override { return IdValue; }                                                                  \
        int32_t get_LevelId() override { return LevelIdExpression; }                                                   \
        const LessonTable& get_Lesson() override;                                                                      \
    }

// Matches of three to six cells, and the groups the mentor points at.
ZORVA_LESSON_QUEST(Quest100, 100, 0);
ZORVA_LESSON_QUEST(Quest102, 102, 2);
ZORVA_LESSON_QUEST(Quest111Chapter0, NumberUtil::ConcatInts(0, 11) + 100, NumberUtil::ConcatInts(0, 11));
ZORVA_LESSON_QUEST(Quest118, 118, NumberUtil::ConcatInts(1, 8));
ZORVA_LESSON_QUEST(Quest123, 123, NumberUtil::ConcatInts(1, 13));
ZORVA_LESSON_QUEST(Quest143, 143, NumberUtil::ConcatInts(2, 8));
ZORVA_LESSON_QUEST(Quest158, 158, NumberUtil::ConcatInts(2, 23));
ZORVA_LESSON_QUEST(Quest166, 166, NumberUtil::ConcatInts(3, 1));
ZORVA_LESSON_QUEST(Quest190, 190, NumberUtil::ConcatInts(3, 25));
ZORVA_LESSON_QUEST(Quest1126, 1126, NumberUtil::ConcatInts(4, 26));

// The second group: four, seven and three cells, the moves and the mentor's second panel.
ZORVA_LESSON_QUEST(Quest101, 101, 1);
ZORVA_LESSON_QUEST(Quest105, 105, 5);
ZORVA_LESSON_QUEST(Quest110, NumberUtil::ConcatInts(0, 10) + 100, NumberUtil::ConcatInts(0, 10));
// Shares its id with Quest111Chapter0; the id stays 111 although chapter 1's level 1 is 1001 here.
ZORVA_LESSON_QUEST(Quest111Chapter1, 111, NumberUtil::ConcatInts(1, 1));
ZORVA_LESSON_QUEST(Quest150, 150, NumberUtil::ConcatInts(2, 15));
ZORVA_LESSON_QUEST(Quest174, 174, NumberUtil::ConcatInts(3, 9));
ZORVA_LESSON_QUEST(Quest1251, 1251, NumberUtil::ConcatInts(7, 1));

// The goal of a battle on level 3, and the enemies that strike back on chapter 5's first level.
ZORVA_LESSON_QUEST(Quest103, 103, 3);
ZORVA_LESSON_QUEST(Quest1151, 1151, NumberUtil::ConcatInts(5, 1));

#undef ZORVA_LESSON_QUEST

// Three matches of three, a closed message, then the popup of booster 3 after the board's short pause.
class Quest104 final : public BoosterIntroLessonQuest
{
    TARVIK_CLASS(Quest104, BoosterIntroLessonQuest)

public:
    static constexpr int32_t kId = 104;
    static constexpr int32_t kCompleteDelayMs = 500;
    int32_t get_Id() override { return kId; }
    int32_t get_LevelId() override { return 4; }
    int32_t get_BoosterType() override { return 3; }
    const LessonTable& get_Lesson() override;
    void Complete(QuestMessageSet* closing) override;

private:
    Tarvik::Async<> CompleteAfterDelay();
};

// No stage: the first guide signal on level 9 begins and completes it, opening the popup of booster 5.
class Quest109 final : public BoosterIntroLessonQuest
{
    TARVIK_CLASS(Quest109, BoosterIntroLessonQuest)

public:
    static constexpr int32_t kId = 109;
    int32_t get_Id() override { return kId; }
    int32_t get_LevelId() override { return 9; }
    int32_t get_BoosterType() override { return 5; }
    const LessonTable& get_Lesson() override;
};

// Booster 4's popup, then the pause window's settings: waits for the popup (window 36) to close, for the pause
// window's own action and for the popup it opens (window 35) to close.
class Quest116 final : public BoosterIntroLessonQuest
{
    TARVIK_CLASS(Quest116, BoosterIntroLessonQuest)

public:
    static constexpr int32_t kId = 116;
    static constexpr int32_t kBoosterPopupKey = 36;
    static constexpr int32_t kPauseKey = 13;
    static constexpr int32_t kPausePopupKey = 35;

    Quest116() = default;
    Quest116(Zorva::Kits::SignalBus* bus, KeyedObjectMap* screens)
        : BoosterIntroLessonQuest(bus), screenObjects(screens)
    {
    }

    int32_t get_Id() override { return kId; }
    int32_t get_LevelId() override { return NumberUtil::ConcatInts(1, 6); }
    int32_t get_BoosterType() override { return 4; }
    const LessonTable& get_Lesson() override;

    KeyedObjectMap* screenObjects = nullptr;

protected:
    // The screens are looked up first: a missing one raises the map's key-not-found error.
    void BuildStages() override;
};
} // namespace Game
