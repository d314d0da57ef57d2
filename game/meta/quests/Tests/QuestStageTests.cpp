// The stage kinds, each begun alone on the test's bus: what completes it, what it ignores, when its wait ends,
// and that nothing reaches it before Begin or after End.

#include "game/meta/quests/Tests/QuestFixture.h"

#include "game/board/steps/BoardDelay.h"
#include "game/board/steps/TurnOutcomeStep.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"

#include <gtest/gtest.h>

namespace
{
using namespace questtest;
using namespace Game;

// Stages run here without a quest around them, so each test calls Begin and End itself and reads
// the effect from the counter or the stage's own fields.
class QuestStageTest : public QuestTest
{
protected:
    // Counts the stage's completions.
    template <class S> S* Counted(S* stage)
    {
        // The counter belongs to the fixture, so the stages counted in one test add to the same
        // total. A test with several stages either sets it back to zero or expects running totals.
        stage->add_Completed(Tarvik::Action<QuestStage*>::FromLambda([this](QuestStage*) { ++m_Completions; }));
        return stage;
    }
    int m_Completions = 0;
};

TEST_F(QuestStageTest, BoosterPickCompletesOnTheFirstStateOfItsTypeWhateverTheState)
{
    for (int32_t state : {0, 1, 2})
    {
        m_Completions = 0;
        auto* stage = Counted(Tarvik::New<BoosterPickStage>(m_Bus, Set({}), 3));
        BoosterState(state, 3);
        EXPECT_EQ(0, m_Completions) << "not before Begin";
        stage->Begin();
        // The state comes first and the type second: this is the right state for type 2, while the
        // stage waits for type 3.
        BoosterState(state, 2);
        EXPECT_EQ(0, m_Completions) << "another booster type";
        BoosterState(state, 3);
        BoosterState(state, 3);
        EXPECT_EQ(1, m_Completions) << state;
        stage->End();
        // End also clears the completed mark, so a stage that has ended does not still read as
        // done.
        EXPECT_FALSE(stage->get_IsCompleted());
        BoosterState(state, 3);
        EXPECT_EQ(1, m_Completions) << "nothing after End";
    }
}

TEST_F(QuestStageTest, BoosterPhaseArmsAfterItsBoosterAndDelayThenWaitsForItsPhase)
{
    struct Case
    {
        int32_t phaseTarget;
        int32_t delayMs;
        int32_t phase; // the phase that completes it
    };
    // The cases are a fixed phase without delay, the same phase after a second, and any phase at
    // all, for which phase 2 stands as the example.
    for (const Case& c : {Case{5, 0, 5}, Case{5, 1000, 5}, Case{BoosterPhaseStage::kAnyPhase, 0, 2}})
    {
        m_Completions = 0;
        auto* stage = Counted(Tarvik::New<BoosterPhaseStage>(m_Bus, Set({}), 4, c.phaseTarget, c.delayMs));
        stage->Begin();
        Phase(c.phase);
        BoosterUsed(3);
        // Gives the wrong booster its full delay. If booster 3 had started the wait, the stage
        // would be armed by now and the next phase would complete it.
        Wait(c.delayMs);
        Phase(c.phase);
        EXPECT_EQ(0, m_Completions) << "no phase counts before its booster was used";
        BoosterUsed(4);
        if (c.delayMs > 0)
        {
            // A phase that starts during the delay is lost, not kept for later. With a delay of
            // 1000, the phases at 0 and 999 ms do nothing; the stage arms at 1000 and needs a new
            // phase.
            Phase(c.phase);
            Wait(c.delayMs - 1);
            Phase(c.phase);
            EXPECT_EQ(0, m_Completions) << "the delay has not passed";
            Wait(1);
        }
        EXPECT_TRUE(stage->armed) << c.delayMs;
        // Skipped for the any-phase case, where the first of these phases would already complete
        // the stage.
        if (c.phaseTarget != BoosterPhaseStage::kAnyPhase)
            for (int32_t other : {0, 1, 4, 6})
                Phase(other);
        EXPECT_EQ(0, m_Completions) << "other phases are ignored";
        Phase(c.phase);
        EXPECT_EQ(1, m_Completions);
        stage->End();
        EXPECT_FALSE(stage->armed);
    }
}

TEST_F(QuestStageTest, MatchSizeArmsOnAGroupOfExactlyItsSizeAndCompletesOnceOnTheNextPhaseOneGuide)
{
    auto* stage = Counted(Tarvik::New<MatchSizeStage>(m_Bus, Set({}), 4));
    MatchGroup(4);
    Guide(1);
    EXPECT_EQ(0, m_Completions) << "a match before Begin does not arm it";
    stage->Begin();
    Guide(1);
    // Sizes on both sides of four show that the match is exact: a larger group does not count as a
    // four.
    MatchGroup(5);
    MatchGroup(3);
    Guide(1);
    EXPECT_EQ(0, m_Completions) << "no group of four yet";
    MatchGroup(4);
    MatchGroup(4);
    // These phases leave the stage armed, so the phase 1 guide that follows needs no new match.
    for (int32_t phase : {0, 2, 3})
        Guide(phase);
    EXPECT_EQ(0, m_Completions) << "only phase 1 completes it";
    // The first of the two completes the stage and the second finds it spent, though two groups of
    // four were matched.
    Guide(1, true);
    Guide(1, true);
    EXPECT_EQ(1, m_Completions);
    stage->End();
    MatchGroup(4);
    Guide(1);
    EXPECT_EQ(1, m_Completions) << "it hears neither signal after End";
}

TEST_F(QuestStageTest, BoardPauseArmedBeforeBeginCompletesOnTheFirstUnpauseAfterIt)
{
    auto* stage = Counted(Tarvik::New<BoardPauseStage>(m_Bus, Set({})));
    // The booster state comes before Begin on purpose. In a lesson, the state that completes the
    // pick stage is fired before the pause stage begins, so a stage that listened only from Begin
    // could miss it.
    BoosterState(2, 1);
    EXPECT_TRUE(stage->armed) << "armed from its construction on";
    // This early unpause does not use up the arming: the stage still completes after Begin without
    // another booster state.
    Pause(false);
    EXPECT_EQ(0, m_Completions) << "an unpause before Begin";
    stage->Begin();
    Pause(true);
    EXPECT_EQ(0, m_Completions);
    Pause(false);
    EXPECT_EQ(1, m_Completions);
    stage->End();
    EXPECT_FALSE(stage->armed);
    BoosterState(0, 1);
    EXPECT_TRUE(stage->armed) << "the arming subscription stays after End";
}

TEST_F(QuestStageTest, BoosterUseCompletesItsDelayAfterItsBooster)
{
    auto* stage = Counted(Tarvik::New<BoosterUseStage>(m_Bus, Set({}), 2, 300));
    stage->Begin();
    BoosterUsed(1);
    // Far longer than the 300 ms delay, so a wait started by the wrong booster would have shown
    // up.
    Wait(1000);
    EXPECT_EQ(0, m_Completions);
    BoosterUsed(2);
    Wait(299);
    EXPECT_EQ(0, m_Completions);
    // End comes with 1 ms of the 300 left and does not cancel the wait. Whoever ends a stage must
    // expect a late completion, which is why a quest also unhooks the stages it stops.
    stage->End();
    Wait(1);
    EXPECT_EQ(1, m_Completions) << "a wait that began completes even after End";
}

TEST_F(QuestStageTest, ScreenValueCompletesOnItsTargetOnlyAndAPassiveStageNeverListens)
{
    auto* screen = Tarvik::New<EventScreen>();
    auto* stage = Counted(Tarvik::New<ScreenValueStage>(screen, 2, Set({}), false));
    stage->Begin();
    for (int32_t value : {0, 1, 3})
        screen->RaiseValue(value);
    EXPECT_EQ(0, m_Completions);
    screen->RaiseValue(2);
    EXPECT_EQ(1, m_Completions);
    stage->End();
    // The stage was the only listener, so the screen's event is null again once End has removed
    // its handler.
    EXPECT_EQ(nullptr, screen->value);

    auto* passive = Counted(Tarvik::New<ScreenValueStage>(screen, 2, Set({}), true));
    passive->Begin();
    EXPECT_EQ(nullptr, screen->value);
    passive->End();
    EXPECT_NE(std::string::npos,
              RaisedBy([&] { Tarvik::New<ScreenValueStage>(nullptr, 2, Set({}), false)->Begin(); })
                  .find("NullReference"))
        << "a missing screen";
}

TEST_F(QuestStageTest, ScreenClosedStagesIgnoreClosingsBeforeBeginAndKind13WaitsHalfASecond)
{
    for (int32_t kind : {13, 14, 15})
    {
        m_Completions = 0;
        auto* screen = Tarvik::New<EventScreen>();
        auto* other = Tarvik::New<EventScreen>();
        auto* stage = Counted(Tarvik::New<ScreenClosedStage>(kind, screen, Set({})));
        EXPECT_EQ(kind, stage->get_Kind());
        screen->Hide();
        stage->Begin();
        // Longer than the half second kind 13 waits, so a closing wrongly heard before Begin would
        // have completed the stage by now.
        Wait(1000);
        other->Hide();
        EXPECT_EQ(0, m_Completions) << kind << ": a closing before Begin, or of another screen";
        screen->Hide();
        // Kind 13 is still open at 499 ms and completes at 500; kinds 14 and 15 complete inside
        // Hide itself.
        if (kind == 13)
        {
            Wait(499);
            EXPECT_EQ(0, m_Completions);
            Wait(1);
        }
        EXPECT_EQ(1, m_Completions) << kind;
        stage->End();
        EXPECT_EQ(nullptr, screen->hidden);
    }
}

TEST_F(QuestStageTest, ScreenEventsCompleteByModeAndTheNotifyStageNoEarlierThan700Ms)
{
    // The four stages share this screen and the counter is not reset between them, so the expected
    // totals run 1, 2, 2, 3.
    auto* screen = Tarvik::New<EventScreen>();
    auto* opened = Counted(Tarvik::New<ScreenEventStage>(screen, Set({}), 0));
    opened->Begin();
    screen->RaiseValue(1);
    EXPECT_EQ(0, m_Completions) << "mode 0 ignores the second event";
    screen->RaiseAction();
    EXPECT_EQ(1, m_Completions);
    opened->End();

    auto* second = Counted(Tarvik::New<ScreenEventStage>(screen, Set({}), 1));
    second->Begin();
    screen->RaiseAction();
    EXPECT_EQ(1, m_Completions) << "mode 1 ignores the opening";
    screen->RaiseValue(7);
    EXPECT_EQ(2, m_Completions);
    second->End();

    auto* neither = Counted(Tarvik::New<ScreenEventStage>(screen, Set({}), 2));
    neither->Begin();
    screen->RaiseAction();
    screen->RaiseValue(0);
    EXPECT_EQ(2, m_Completions) << "another mode listens to nothing";
    neither->End();

    auto* notify = Counted(Tarvik::New<ScreenNotifyStage>(screen, Set({})));
    notify->Begin();
    screen->RaiseAction();
    Wait(699);
    EXPECT_EQ(2, m_Completions);
    Wait(1);
    EXPECT_EQ(3, m_Completions);
}

TEST_F(QuestStageTest, MessagesClosedCountsClosedSequencesFromBeginAndStartsAgainAfterEnd)
{
    // Two closings are needed. Three are fired, but the first comes before Begin, so the stage
    // completes on the third.
    auto* stage = Counted(Tarvik::New<MessagesClosedStage>(m_Bus, Set({}), 2));
    m_Bus->Fire(Tarvik::New<MessagesClosedSignal>());
    stage->Begin();
    m_Bus->Fire(Tarvik::New<MessagesClosedSignal>());
    EXPECT_EQ(0, m_Completions) << "the closing before Begin does not count";
    m_Bus->Fire(Tarvik::New<MessagesClosedSignal>());
    EXPECT_EQ(1, m_Completions);
    stage->End();
    // The count goes back to zero with End, so a stage begun again needs its full two closings.
    EXPECT_EQ(0, stage->count);
}
} // namespace

namespace
{
using namespace questtest;
using namespace Game;

// The board's own signals on the project's bus: a state's start is the phase the booster stages wait for, and
// the board's pause and resume end the pause stage.
TEST_F(QuestTest, TheBoardsStateStartsAndItsPauseReachTheBoosterPhaseAndPauseStages)
{
    // The pause state is reached through static calls and outlives a test, so it is reset before
    // and after, and no pause leaks from one test into another.
    BoardDelay::Reset();
    // The board sequences and BoardDelay fire on the project's bus. Swapping the fixture's bus for
    // it puts the stages and the helper calls on the same one.
    m_Bus = Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    auto* phase = Tarvik::New<BoosterPhaseStage>(m_Bus, Set({}), 1, 3, 0);
    phase->Begin();
    BoosterUsed(1);
    // The step array is empty because only the state signal is wanted; the sequence itself is not
    // run.
    Tarvik::New<State8Sequence>(Tarvik::Array<BoardStep*>::New(0))->FireStateSignal();
    EXPECT_FALSE(phase->get_IsCompleted()) << "state 8 is not phase 3";
    Tarvik::New<State3Sequence>(Tarvik::Array<BoardStep*>::New(0))->FireStateSignal();
    EXPECT_TRUE(phase->get_IsCompleted());

    auto* pause = Tarvik::New<BoardPauseStage>(m_Bus, Set({}));
    // Arms the pause stage, which would otherwise ignore the resume below.
    BoosterState(2, 1);
    pause->Begin();
    BoardDelay::SetPaused(true);
    EXPECT_FALSE(pause->get_IsCompleted());
    BoardDelay::SetPaused(false);
    EXPECT_TRUE(pause->get_IsCompleted());
    BoardDelay::Reset();
}
} // namespace
