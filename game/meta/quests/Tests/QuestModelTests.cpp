// The quest model: a quest's begin, stages and completion in the order their events come, stages that
// complete once, stopping stages of a quest that never began, and the level quest's arming by its level and
// beginning by the next guide signal.

#include "game/meta/quests/Tests/QuestFixture.h"

#include <gtest/gtest.h>

namespace
{
using namespace questtest;
using namespace Game;

using Log = std::vector<std::string>;

// With no stage to wait for, Begin carries the quest through to completion before it returns. The
// log therefore holds the whole run in order: "state 140 1" marks the quest as running and "state
// 0 0" clears that again.
TEST_F(QuestTest, AQuestWithoutStagesCompletesInsideBeginAfterItsOpeningMessagesAndBothStates)
{
    auto* quest = Tarvik::New<ScriptedQuest>(m_Bus, 140, 7);
    Watch(quest);
    quest->Begin(Set({"hello", "there"}));
    EXPECT_EQ((Log{"messages hello,there", "state 140 1", "state 0 0", "completed"}), m_Log);
    EXPECT_EQ(nullptr, quest->currentStage);
}

TEST_F(QuestTest, StagesRunInOrderEachAskingForItsMessagesAndTheLastCompletesTheQuestWithoutAClosingSet)
{
    auto* quest = Tarvik::New<ScriptedQuest>(m_Bus, 141, 7);
    Watch(quest);
    auto* first = Tarvik::New<NotingStage>(Set({"one"}));
    auto* second = Tarvik::New<NotingStage>(Set({}));
    quest->AddStage(first);
    quest->AddStage(second);
    // A null opening set is allowed and leaves no entry, so the log starts with the state.
    quest->Begin(nullptr);
    EXPECT_EQ((Log{"state 141 1", "messages one"}), m_Log);
    EXPECT_EQ(1, first->begun);
    EXPECT_EQ(0, second->begun);

    m_Log.clear();
    first->Complete();
    // The repeated call must change nothing. If it got through, the quest would step past the
    // second stage and log more than one "stage 99".
    first->Complete();
    EXPECT_EQ((Log{"stage 99", "messages (none)"}), m_Log) << "a stage completes once";
    EXPECT_EQ(second, quest->currentStage);
    EXPECT_EQ(1, second->begun);
    EXPECT_EQ(0, first->ended) << "the stage that completed stays until the stages are stopped";

    m_Log.clear();
    second->Complete();
    EXPECT_EQ((Log{"stage 99", "state 0 0", "completed"}), m_Log);
}

TEST_F(QuestTest, AStageWhoseEventFiresTwiceCompletesOnce)
{
    auto* quest = Tarvik::New<ScriptedQuest>(m_Bus, 142, 7);
    Watch(quest);
    quest->AddStage(Tarvik::New<BoosterPickStage>(m_Bus, Set({}), 2));
    quest->AddStage(Tarvik::New<NotingStage>(Set({})));
    quest->Begin(nullptr);
    // Drops what Begin logged, so the log below holds only what the two events cause.
    m_Log.clear();
    BoosterState(2, 2);
    BoosterState(2, 2);
    EXPECT_EQ((Log{"stage 2", "messages (none)"}), m_Log);
}

TEST_F(QuestTest, StopStagesOnAQuestThatNeverBeganEndsEveryStageAndEmptiesTheList)
{
    auto* quest = Tarvik::New<ScriptedQuest>(m_Bus, 143, 7);
    Watch(quest);
    auto* first = Tarvik::New<NotingStage>(Set({"one"}));
    auto* second = Tarvik::New<NotingStage>(Set({"two"}));
    quest->AddStage(first);
    quest->AddStage(second);
    // End runs on stages that never had a Begin, so a stage's End has to cope with that.
    quest->StopStages();
    EXPECT_EQ(1, first->ended);
    EXPECT_EQ(1, second->ended);
    EXPECT_EQ(0, quest->stages->Count());

    // A begun quest's stopped stages are unhooked: their events reach the quest no more.
    auto* third = Tarvik::New<NotingStage>(Set({"three"}));
    // The list was emptied above, so this stage is the only one and becomes the current stage at
    // Begin.
    quest->AddStage(third);
    quest->Begin(nullptr);
    quest->StopStages();
    // Clears the entries from Begin, so an empty log proves that neither event below reached the
    // quest.
    m_Log.clear();
    third->RaiseStarted();
    third->Complete();
    EXPECT_TRUE(m_Log.empty());
    EXPECT_EQ(third, quest->currentStage) << "the current stage keeps its last value";
}

TEST_F(QuestTest, ALevelQuestArmsOnItsLevelOnlyAndTheNextGuideSignalBeginsItOnce)
{
    auto* quest = Tarvik::New<ScriptedQuest>(m_Bus, 144, 28);
    quest->opening = Set({"open"});
    // Planned stages are not yet running stages: the quest's list stays empty through Init and is
    // filled when level 28 arms it.
    quest->planned->Add(Tarvik::New<NotingStage>(Set({"stage"})));
    Watch(quest);
    quest->Init();

    // The second guide comes after level 27, so a quest armed by the wrong level would begin there
    // and fill the log.
    Guide(1, true);
    LevelStarts(27);
    Guide(0);
    EXPECT_TRUE(m_Log.empty()) << "a guide before arming, or another level, does nothing";
    EXPECT_FALSE(quest->armed);
    EXPECT_EQ(0, quest->stages->Count());

    LevelStarts(28);
    EXPECT_TRUE(quest->armed);
    EXPECT_EQ(1, quest->stages->Count());
    EXPECT_TRUE(m_Log.empty()) << "arming shows nothing yet";
    LevelStarts(28);
    EXPECT_EQ(1, quest->stages->Count()) << "a level started again before its guidance builds the stages once";

    // Phase 2 is enough to begin the quest; it does not hold out for phase 1 as the match size
    // stage does.
    Guide(2);
    EXPECT_EQ((Log{"messages open", "state 144 1", "messages stage"}), m_Log);
    EXPECT_FALSE(quest->armed);
    Guide(1, true);
    Guide(0);
    EXPECT_EQ(3u, m_Log.size()) << "a second guide signal does not begin it again";

    // Reset disarms, drops the stages and stops listening for the guide; the level arms it again.
    LevelStarts(28);
    // The quest is armed at this point, so the guide below would begin it if Reset left it armed
    // or listening. The log still holds the three entries of the one begin.
    quest->Reset();
    EXPECT_FALSE(quest->armed);
    EXPECT_EQ(0, quest->stages->Count());
    Guide(1);
    EXPECT_EQ(3u, m_Log.size());
}
} // namespace
