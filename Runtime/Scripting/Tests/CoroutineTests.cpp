// Script coroutines stepped by their behaviour: when each kind of yield continues, waiting for other
// coroutines, and what stopping, deactivating and disabling leave behind.

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Scripting/Tests/ScriptComponentTest.h"
#include "ScriptAPI/Core/Coroutine.h"

#include "Tarvik/Enumerator.h"
#include "Tarvik/Registration.h"

#include <functional>
#include <limits>

namespace CoroutineTests
{
using scriptcomponenttest::Note;
using ZorvaEngine::WaitForEndOfFrame;
using ZorvaEngine::WaitForFixedUpdate;
using ZorvaEngine::WaitForSeconds;

// Native code a step runs, for stopping from inside a step.
std::function<void()>& DuringStep()
{
    // Built on the first call and then shared for the life of the process by Stepper::Loop and the
    // fixture, so a hook one test leaves behind would run in the next. SetUp and TearDown both
    // empty it for that reason.
    static std::function<void()> hook;
    return hook;
}

class Stepper : public TestCore::ZMonoBehaviour
{
    TARVIK_CLASS(Stepper, TestCore::ZMonoBehaviour)

public:
    // A ZorvaEngine.Coroutine handle the next AwaitHandle yields.
    Tarvik::Object* awaited = nullptr;

    Tarvik::Enumerator NoYield()
    {
        Note("ran");
        co_return;
    }
    Tarvik::Enumerator YieldNull()
    {
        Note("before");
        co_yield nullptr;
        Note("after");
    }
    Tarvik::Enumerator YieldEndOfFrame()
    {
        Note("before");
        co_yield Tarvik::New<WaitForEndOfFrame>();
        Note("after");
    }
    Tarvik::Enumerator YieldFixedUpdate()
    {
        Note("before");
        co_yield Tarvik::New<WaitForFixedUpdate>();
        Note("after");
    }
    Tarvik::Enumerator YieldSeconds()
    {
        Note("before");
        // The tests expect a start in frame 1 to continue in frame 4, so 0.25 has to outlast two
        // frame steps and be over by the third. Changing this value or the fixture's frame step
        // moves the expected stamp.
        co_yield Tarvik::New<WaitForSeconds>(0.25f);
        Note("after");
    }
    Tarvik::Enumerator YieldNaN()
    {
        Note("before");
        // NaN compares false with every number, so no clock value ever counts as having reached
        // it. The coroutine stays suspended until something stops it, and "after" is never noted.
        co_yield Tarvik::New<WaitForSeconds>(std::numeric_limits<float>::quiet_NaN());
        Note("after");
    }
    Tarvik::Enumerator YieldOther()
    {
        Note("before");
        // A string is no kind of wait. The expected stamps are the same as for a yielded null: the
        // next frame's update.
        co_yield Tarvik::String::New("anything");
        Note("after");
    }
    Tarvik::Enumerator AwaitHandle()
    {
        Note("before");
        // The field is read when this line runs, which is inside StartCoroutine because the first
        // step runs at once. A test therefore has to set awaited before it starts this method.
        co_yield awaited;
        Note("after");
    }
    Tarvik::Enumerator Inner()
    {
        Note("inner");
        co_yield nullptr;
        Note("inner done");
    }
    Tarvik::Enumerator YieldNested()
    {
        Note("outer");
        // The yielded enumerator becomes a coroutine of its own, so two records are active while
        // it runs. Its first step runs straight away: "outer" and "inner" carry the same stamp.
        co_yield Inner();
        Note("outer done");
    }
    // It has no end of its own, so a test that starts it has to stop it or deactivate its game
    // object.
    Tarvik::Enumerator Loop()
    {
        for (;;)
        {
            Note("loop");
            // Looked up anew on each pass, so a test can start the loop first and install the hook
            // afterwards. The hook runs between the note and the yield, while the coroutine is
            // still inside its step.
            if (DuringStep())
                DuringStep()();
            co_yield nullptr;
        }
    }
    Tarvik::Enumerator Long()
    {
        co_yield Tarvik::New<WaitForSeconds>(0.45f);
        Note("long done");
    }
    // The yield comes first so that the exception is raised in a continued step, during a frame,
    // and not inside StartCoroutine.
    Tarvik::Enumerator Raise()
    {
        Note("before");
        co_yield nullptr;
        Tarvik::Throw<Tarvik::InvalidOperationException>("step failed");
    }
    // Returns no enumerator. StartCoroutine still calls it by name but hands back null.
    void Plain() { Note("plain"); }
};
} // namespace CoroutineTests

// StartCoroutine finds methods by these strings, and the test tables repeat them. A new Stepper
// method needs a line here before a test can start it by name.
TARVIK_REGISTER(CoroutineTests::Stepper, TestCore::kTestImage, "Tests", "Stepper")
{
    using CoroutineTests::Stepper;
    r.Field("awaited", &Stepper::awaited);
    r.Method("NoYield", &Stepper::NoYield);
    r.Method("YieldNull", &Stepper::YieldNull);
    r.Method("YieldEndOfFrame", &Stepper::YieldEndOfFrame);
    r.Method("YieldFixedUpdate", &Stepper::YieldFixedUpdate);
    r.Method("YieldSeconds", &Stepper::YieldSeconds);
    r.Method("YieldNaN", &Stepper::YieldNaN);
    r.Method("YieldOther", &Stepper::YieldOther);
    r.Method("AwaitHandle", &Stepper::AwaitHandle);
    r.Method("Inner", &Stepper::Inner);
    r.Method("YieldNested", &Stepper::YieldNested);
    r.Method("Loop", &Stepper::Loop);
    r.Method("Long", &Stepper::Long);
    r.Method("Raise", &Stepper::Raise);
    r.Method("Plain", &Stepper::Plain);
}

namespace
{
using Lines = std::vector<std::string>;
using CoroutineTests::DuringStep;
using CoroutineTests::Stepper;

class CoroutineTest : public ScriptComponentTest
{
protected:
    // The base fixture has to be up before a script can be added. If the script is missing, the
    // fatal assertion keeps the test body from running with a null m_Behaviour.
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        DuringStep() = nullptr;
        m_Behaviour = AddScript("Host", Class("Stepper"));
        ASSERT_NE(nullptr, m_Behaviour);
    }
    // The hook may hold a lambda that captured this fixture, and the static outlives the fixture,
    // so it is emptied before the rest is taken down.
    void TearDown() override
    {
        DuringStep() = nullptr;
        ScriptComponentTest::TearDown();
    }
    // The cast holds only because SetUp gave the behaviour the class "Stepper"; nothing checks it
    // here.
    Stepper& Script() const { return *reinterpret_cast<Stepper*>(m_Behaviour->GetInstance()); }
    // Counts the records in the behaviour's list, suspended ones included. A nested enumerator
    // adds a second record to that of its outer coroutine.
    size_t Running() const { return m_Behaviour->GetActiveCoroutines().size_slow(); }

    ::MonoBehaviour* m_Behaviour = nullptr;
};

TEST_F(CoroutineTest, EachYieldContinuesInItsRun)
{
    struct Case
    {
        const char* method;
        Lines expected;
        // False only for NoYield: it finishes inside StartCoroutine, so there is nothing left to
        // hand a handle out for.
        bool handleWhileRunning;
    };
    // Started in the middle of frame 1, before its first delayed-call run.
    const Case cases[] = {
        {"NoYield", {"ran@f1.mid"}, false},
        {"YieldNull", {"before@f1.mid", "after@f2.update"}, true},
        {"YieldEndOfFrame", {"before@f1.mid", "after@f1.end"}, true},
        {"YieldFixedUpdate", {"before@f1.mid", "after@f1.fixed"}, true},
        {"YieldSeconds", {"before@f1.mid", "after@f4.update"}, true},
        {"YieldOther", {"before@f1.mid", "after@f2.update"}, true},
        {"YieldNaN", {"before@f1.mid"}, true},
    };
    // The cases share one behaviour, so journal, log and frame number start afresh in each and the
    // stamps begin at f1 again. As the log is cleared here too, YieldNaN must stay the last case:
    // its message is counted after the loop.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.method);
        Journal().clear();
        m_Log->Clear();
        m_Frame = 0;
        BeginFrame();
        // Called between BeginFrame and RunFrame, so the first step is stamped f1.mid and the rest
        // of frame 1, fixed and end phases included, is still to come.
        ScriptingObjectPtr handle = m_Behaviour->StartCoroutine(c.method, nullptr);
        EXPECT_EQ(c.handleWhileRunning, handle != nullptr);
        RunFrame();
        // Frames 2 to 5 follow. The latest expected line is at f4, so one more frame shows that
        // nothing is noted twice or late.
        for (int i = 0; i < 4; ++i)
            Frame();
        EXPECT_EQ(c.expected, Journal());
        // The NaN wait never ends by itself. Without this call its delayed call and its record
        // would still be there for the two zero checks below.
        m_Behaviour->StopAllCoroutines();
    }
    EXPECT_EQ(1, m_Log->Count("float.NaN has been passed into WaitForSeconds which will result in an infinite wait "
                              "time."));
    EXPECT_EQ(0u, m_Calls->GetCallCount());
    EXPECT_EQ(0u, Running());
}

TEST_F(CoroutineTest, AWaitForNaNHoldsUpNoOtherDelayedCall)
{
    BeginFrame();
    m_Behaviour->StartCoroutine("YieldNaN", nullptr);
    // Started second, behind the NaN wait. A time that compares false both ways could upset a
    // queue ordered by time, so this one reaching f2.update shows that it did not.
    m_Behaviour->StartCoroutine("YieldNull", nullptr);
    RunFrame();
    Frame();
    EXPECT_EQ((Lines{"before@f1.mid", "before@f1.mid", "after@f2.update"}), Journal());
    EXPECT_EQ(1u, Running()) << "the NaN wait stays until stopped";
    m_Behaviour->StopAllCoroutines();
    EXPECT_EQ(0u, Running());
}

TEST_F(CoroutineTest, WaitingForCoroutines)
{
    // A finished coroutine yielded: the waiter goes on within the same step.
    BeginFrame();
    // The handle is kept past the coroutine's end: it finishes in frame 2 and is awaited in frame
    // 3.
    ScriptingObjectPtr finished = m_Behaviour->StartCoroutine("YieldNull", nullptr);
    ASSERT_NE(nullptr, finished);
    RunFrame();
    Frame();
    Script().awaited = reinterpret_cast<Tarvik::Object*>(finished);
    Journal().clear();
    BeginFrame();
    m_Behaviour->StartCoroutine("AwaitHandle", nullptr);
    // Checked before RunFrame, so both lines can only come from the step that StartCoroutine ran
    // itself.
    EXPECT_EQ((Lines{"before@f3.mid", "after@f3.mid"}), Journal());
    RunFrame();

    // Two waiters on one running coroutine: the second is told and never continued.
    Journal().clear();
    m_Log->Clear();
    BeginFrame();
    // Long notes nothing until its wait is over. It starts before the two waiters because they
    // read the handle in their first step.
    Script().awaited = reinterpret_cast<Tarvik::Object*>(m_Behaviour->StartCoroutine("Long", nullptr));
    m_Behaviour->StartCoroutine("AwaitHandle", nullptr);
    m_Behaviour->StartCoroutine("AwaitHandle", nullptr);
    EXPECT_EQ(1, m_Log->Count("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine "
                              "can wait for another coroutine!"));
    RunFrame();
    // RunFrame ends frame 4 and these are frames 5 to 10. Long finishes in frame 9 and its waiter
    // goes on in that same update; frame 10 gives the refused waiter a further chance to show up
    // in the journal, which it must not take.
    for (int i = 0; i < 6; ++i)
        Frame();
    EXPECT_EQ((Lines{"before@f4.mid", "before@f4.mid", "long done@f9.update", "after@f9.update"}), Journal());
    m_Behaviour->StopAllCoroutines();
    EXPECT_EQ(0u, m_Calls->GetCallCount());
}

TEST_F(CoroutineTest, NestedEnumeratorsAndStoppingTheOuterOne)
{
    BeginFrame();
    m_Behaviour->StartCoroutine("YieldNested", nullptr);
    RunFrame();
    Frame();
    // The nested end and the outer continuation share f2.update: the outer coroutine does not lose
    // a frame when the inner one finishes.
    EXPECT_EQ((Lines{"outer@f1.mid", "inner@f1.mid", "inner done@f2.update", "outer done@f2.update"}), Journal());
    EXPECT_EQ(0u, Running());

    // Stopping the outer one cancels the nested one's continuation.
    Journal().clear();
    // Started between frames, after frame 2 has run, hence the stamp f2.after. Both coroutines
    // take their first step here, which leaves two records.
    ScriptingObjectPtr outer = m_Behaviour->StartCoroutine("YieldNested", nullptr);
    ASSERT_NE(nullptr, outer);
    EXPECT_EQ(2u, Running());
    // The script handle's cached pointer is the native record, and that is what this call takes.
    // The count of delayed calls drops to zero at once, before another frame runs.
    m_Behaviour->StopCoroutineHandle(static_cast<Coroutine*>(ScriptingObjectGetCachedPtr(outer)));
    EXPECT_EQ(0u, m_Calls->GetCallCount());
    // Had a continuation survived, "inner done" would turn up in the first of these frames.
    Frame();
    Frame();
    EXPECT_EQ((Lines{"outer@f2.after", "inner@f2.after"}), Journal());
    EXPECT_EQ(0u, Running());

    // By name, with no script handle: the outer record goes with the nested one's cancelled continuation.
    m_Behaviour->StartCoroutine("YieldNested", nullptr);
    EXPECT_EQ(2u, Running());
    // Only the outer coroutine was started under this name. The nested one came from a yielded
    // enumerator, yet it has to go as well for both counts to reach zero.
    m_Behaviour->StopCoroutine("YieldNested");
    EXPECT_EQ(0u, Running());
    EXPECT_EQ(0u, m_Calls->GetCallCount());
}

TEST_F(CoroutineTest, StoppingByNameByEnumeratorAndAllInTheMiddleOfAStep)
{
    // No frame has begun yet. Each coroutine takes its first step here and is left waiting, one
    // for the next frame and one for its time.
    m_Behaviour->StartCoroutine("Loop", nullptr);
    m_Behaviour->StartCoroutine("YieldSeconds", nullptr);
    EXPECT_EQ(2u, Running());
    m_Behaviour->StopCoroutine("Loop");
    EXPECT_EQ(1u, Running());
    // Loop has just been stopped, so the front of the list is the YieldSeconds record, and its own
    // enumerator identifies it.
    Coroutine* seconds = m_Behaviour->GetActiveCoroutines().front()->GetData();
    m_Behaviour->StopCoroutineFromEnumerator(seconds->GetEnumerator());
    EXPECT_EQ(0u, Running());
    EXPECT_EQ(0u, m_Calls->GetCallCount());

    // A step that stops every coroutine of its behaviour, itself included.
    m_Behaviour->StartCoroutine("Loop", nullptr);
    m_Behaviour->StartCoroutine("YieldSeconds", nullptr);
    // Installed after Loop's first step, so the hook first runs in frame 1. StopAllCoroutines then
    // ends the very coroutine whose step is calling it.
    DuringStep() = [this] { m_Behaviour->StopAllCoroutines(); };
    Journal().clear();
    Frame();
    EXPECT_EQ((Lines{"loop@f1.update"}), Journal());
    EXPECT_EQ(0u, Running());
    // After the hook returns, the loop still reaches its co_yield. That yield must not queue a new
    // continuation for a coroutine already stopped.
    EXPECT_EQ(0u, m_Calls->GetCallCount());
    Frame();
    EXPECT_EQ(1u, Journal().size());
}

TEST_F(CoroutineTest, DeactivatingTheGameObjectStopsThemDisablingTheBehaviourDoesNot)
{
    m_Behaviour->StartCoroutine("Loop", nullptr);
    m_Behaviour->SetEnabled(false);
    Journal().clear();
    Frame();
    EXPECT_EQ((Lines{"loop@f1.update"}), Journal());

    // Enabled again first, so that what stops the coroutine below can only be the deactivated game
    // object.
    m_Behaviour->SetEnabled(true);
    m_Behaviour->GetGameObject().SetActive(false);
    // Checked with no frame in between: deactivating removes records and delayed calls at once,
    // not at the next update.
    EXPECT_EQ(0u, Running());
    EXPECT_EQ(0u, m_Calls->GetCallCount());
    Frame();
    EXPECT_EQ(1u, Journal().size());

    // Starting needs an active game object.
    m_Log->Clear();
    EXPECT_EQ(nullptr, m_Behaviour->StartCoroutine("Loop", nullptr));
    EXPECT_EQ(1, m_Log->Count("Coroutine 'Loop' couldn't be started because the the game object 'Host' is inactive!"));
    m_Behaviour->GetGameObject().SetActive(true);
}

TEST_F(CoroutineTest, StartFailuresAndExceptions)
{
    m_Log->Clear();
    EXPECT_EQ(nullptr, m_Behaviour->StartCoroutine("Missing", nullptr));
    EXPECT_EQ(1, m_Log->Count("Coroutine 'Missing' couldn't be started!"));
    // A plain method is called and yields no coroutine.
    EXPECT_EQ(nullptr, m_Behaviour->StartCoroutine("Plain", nullptr));
    // The method really ran, before any frame, although StartCoroutine returned null.
    EXPECT_EQ((Lines{"plain@start"}), Journal());
    // Something that is no enumerator cannot run.
    EXPECT_EQ(nullptr, m_Behaviour->StartCoroutineFromEnumerator(ScriptingStringNew("text")));
    EXPECT_EQ(1, m_Log->Count("Coroutine couldn't be started!"));

    // An exception ends the coroutine where it is raised, logged against the behaviour.
    Journal().clear();
    m_Behaviour->StartCoroutine("Raise", nullptr);
    // The first frame continues the step that throws; the second shows that the coroutine is not
    // continued after it. The message count of one would catch a repeated report.
    Frame();
    Frame();
    EXPECT_EQ((Lines{"before@start"}), Journal());
    EXPECT_EQ(1, m_Log->Count("step failed"));
    EXPECT_EQ(0u, Running());
}

TEST_F(CoroutineTest, ScriptHandleKeepsTheRecordUntilFinalized)
{
    ScriptingObjectPtr handle = m_Behaviour->StartCoroutine("YieldNull", nullptr);
    // Fetched while the coroutine is still running, so that the same record can be looked at once
    // it has finished in the next frame.
    Coroutine* record = static_cast<Coroutine*>(ScriptingObjectGetCachedPtr(handle));
    ASSERT_NE(nullptr, record);
    Frame();
    // Finished and released, yet still readable through the handle.
    EXPECT_TRUE(record->isDone);
    // Nothing on the engine side refers to the record any more and it is in no list. Only the
    // script handle still leads to it, and that is why it has to outlast its coroutine.
    EXPECT_EQ(0, record->refCount);
    EXPECT_FALSE(record->IsInList());
    // What the handle's finalizer does; the handle then points nowhere, so a later finalization is harmless.
    Coroutine::CleanupCoroutineGC(record);
    ScriptingObjectSetCachedPtr(handle, nullptr);
}
} // namespace
