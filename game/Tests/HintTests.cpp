// The scripted hints: a trigger value other than the hint's own leaves it untouched; its own queues the
// hint's actions and arms the first dialog, shown once on the next hint-ready signal.

#include "game/Tests/GameTestFixture.h"

#include "game/board/ui/HintScripts.h"
#include "game/boot/content/SmallHelpers.h"
#include "game/meta/NumberUtil.h"

#include "Platform/Kits/Injection/ProjectContext.h"

namespace
{
using namespace Game;

class HintTest : public gametest::GameTest
{
protected:
    static Zorva::Kits::SignalBus* Bus()
    {
        // Looked up on each call, so the tests and the hints meet on the bus of the current
        // project context.
        return Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    }
    static void Trigger(int32_t value)
    {
        auto* signal = Tarvik::New<ValueSignal>();
        signal->Value = value;
        // The signal goes to the whole bus: each hint that has entered sees it and compares the
        // value with its own trigger.
        Bus()->Fire(signal);
    }
    // The action number of each queued action.
    static std::vector<int32_t> ActionNumbers(ScriptedHintBase* hint)
    {
        std::vector<int32_t> numbers;
        for (int32_t i = 0; i < hint->Actions->Count(); ++i)
        {
            Tarvik::Object* action = (*hint->Actions)[i];
            // Keeps the queue's order. An action of neither class adds no number, so an empty
            // result alone does not prove an empty queue.
            if (auto* main = Tarvik::As<HintAction>(action))
                numbers.push_back(main->Number);
            else if (auto* followUp = Tarvik::As<HintFollowUpAction>(action))
                numbers.push_back(followUp->Number);
        }
        return numbers;
    }
};

TEST_F(HintTest, LevelIdentifiersJoinChapterAndLevelInThreeDigitsEach)
{
    // The results follow from joining digits as text, not from a * 1000 + b: -1 and 2 give -1002,
    // where the sum would give -998. A minus sign in the middle (1, -2) gives 0, and so does a
    // result beyond the 32-bit range: 2147483647 still fits, 2147483648 does not.
    const struct
    {
        int32_t a, b, joined;
    } cases[] = {{4, 1, 4001},     {1, 4, 1004}, {2, 8, 2008},
                 {3, 17, 3017},    {0, 1, 1},    {12, 345, 12345},
                 {-1, 2, -1002},   {1, -2, 0},   {2147483, 647, 2147483647},
                 {2147483, 648, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.joined, NumberUtil::ConcatInts(c.a, c.b)) << c.a << ", " << c.b;
}

TEST_F(HintTest, HintActsOnlyOnItsOwnTriggerAndShowsItsDialogOnceWhenReady)
{
    auto* hint = Tarvik::New<HintScript114>(nullptr);
    hint->Enter();
    // Sent before any trigger, to show that entering alone does not arm the dialog.
    Bus()->Fire<HintReadySignal>();
    EXPECT_EQ(0, hint->Shown->Count()) << "a hint never triggered shows nothing";

    Trigger(1003);
    EXPECT_FALSE(hint->Pending);
    EXPECT_EQ(0, hint->Actions->Count());

    Trigger(1004);
    EXPECT_TRUE(hint->Pending);
    EXPECT_EQ(std::vector<int32_t>{3}, ActionNumbers(hint));
    HintAction* action = Tarvik::Cast<HintAction>((*hint->Actions)[0]);
    EXPECT_EQ(Bus(), action->Bus);
    ASSERT_EQ(1, action->Dialog->Entries->Count());
    EXPECT_EQ(3, (*action->Dialog->Entries)[0]->Style);
    EXPECT_FALSE((*action->Dialog->Entries)[0]->HasValue);

    Bus()->Fire<HintReadySignal>();
    ASSERT_EQ(1, hint->Shown->Count());
    // The shown dialog is not the one carried by the queued action: that has one entry, this has
    // two.
    EXPECT_EQ(2, (*hint->Shown)[0]->Entries->Count());
    // Showing the dialog clears the flag, which is why the second ready signal adds nothing.
    EXPECT_FALSE(hint->Pending);
    Bus()->Fire<HintReadySignal>();
    EXPECT_EQ(1, hint->Shown->Count()) << "shown once";

    hint->Exit();
    EXPECT_EQ(0, hint->Actions->Count());
    // The count covers the whole bus, so it is 0 only if the hint has withdrawn its own
    // subscription.
    EXPECT_EQ(0, Bus()->SubscriberCount(Tarvik::TypeOf<HintReadySignal>()));
    // Ending still works after the exit, and leaves a closing dialog that exists but has no
    // entries.
    hint->End();
    EXPECT_TRUE(hint->Finished);
    EXPECT_EQ(0, hint->Closing->Entries->Count());
}

TEST_F(HintTest, EachKindAnswersItsOwnTriggerWithItsActions)
{
    const struct
    {
        TriggeredHint* hint;
        int32_t id, trigger;
        std::vector<int32_t> actions;
        int32_t closingEntries;
    } cases[] = {
        {Tarvik::New<HintScript136>(nullptr), 136, 2001, {3}, 0},
        {Tarvik::New<HintScript182>(nullptr), 182, 3017, {4, 1}, 0},
        {Tarvik::New<HintScript107>(nullptr), 107, 7, {4}, 1},
        {Tarvik::New<HintScript1101>(nullptr), 1101, 4001, {5}, 1},
    };
    // All four enter before the first trigger, so each signal below reaches every one of them.
    for (const auto& c : cases)
    {
        c.hint->Enter();
        EXPECT_EQ(c.id, c.hint->HintId());
        EXPECT_EQ(c.trigger, c.hint->TriggerValue());
    }
    // 1004 is the trigger of the hint in the test above and of none in this table.
    Trigger(1004);
    for (const auto& c : cases)
        EXPECT_EQ(0, c.hint->Actions->Count()) << c.id << " ignores another hint's trigger";
    for (const auto& c : cases)
    {
        Trigger(c.trigger);
        // The order counts too: hint 182 must queue 4 before 1.
        EXPECT_EQ(c.actions, ActionNumbers(c.hint)) << c.id;
        c.hint->End();
        EXPECT_EQ(c.closingEntries, c.hint->Closing->Entries->Count()) << c.id;
    }
    // The hint of chapter 4's first level: its queued entry carries the value 0, its closing one 3.
    HintScript1101* chapterFour = Tarvik::Cast<HintScript1101>(cases[3].hint);
    // Read after End, which unlike Exit leaves the queued actions in place.
    HintEntry* queued = (*Tarvik::Cast<HintAction>((*chapterFour->Actions)[0])->Dialog->Entries)[0];
    // The flag tells a value of 0 from no value at all.
    EXPECT_TRUE(queued->HasValue);
    EXPECT_EQ(0, queued->Value);
    EXPECT_EQ(3, queued->Style);
    EXPECT_EQ(3, (*chapterFour->Closing->Entries)[0]->Value);
}
} // namespace
