// The script MonoBehaviour, its coroutines and yield instructions, delayed calls and scriptable objects,
// driven frame by frame on the fake clock through the script API and its internal calls.

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Scripting/Tests/ScriptComponentTest.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/ZorvaException.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <functional>

namespace BehaviourScriptApiTests
{
using scriptcomponenttest::Note;
using ZorvaEngine::WaitForSeconds;
using ZorvaEngine::WaitForSecondsRealtime;
using ZorvaEngine::WaitWhileTrue;

bool Never()
{
    return false;
}

// Script component under test. Its coroutines note a line before and after their yields, so the
// journal shows in which frame and phase each part ran.
class Worker : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Worker, ZorvaEngine::MonoBehaviour)

public:
    Tarvik::Enumerator NextFrame()
    {
        Note("before");
        co_yield nullptr;
        Note("after");
    }
    Tarvik::Enumerator Wait()
    {
        Note("wait");
        // With frames of 0.1 s the wait ends in the fifth frame after the start: four frames make
        // 0.4 s, five make 0.5 s. A start in frame 1 therefore resumes in frame 6.
        co_yield Tarvik::New<WaitForSeconds>(0.45f);
        Note("waited");
    }
    Tarvik::Enumerator Realtime()
    {
        // One instruction object is yielded twice, so it has to start its time afresh after the
        // first wait has run out.
        WaitForSecondsRealtime* wait = Tarvik::New<WaitForSecondsRealtime>(1.0f);
        Note("r0");
        co_yield wait;
        Note("r1");
        co_yield wait;
        Note("r2");
    }
    Tarvik::Enumerator WhileFalse()
    {
        Note("w0");
        // The predicate is false from the start, so the nested wait ends at its first step.
        co_yield Tarvik::New<WaitWhileTrue>(WaitWhileTrue::Predicate::Create(&Never));
        Note("w1");
    }
    // Returns nothing, which makes it a target for delayed calls and, started by name, a method
    // that is no coroutine.
    void Tick() { Note("tick"); }
};

// Notes its own awakening, and keeps a value its class initialises.
class Notes : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(Notes, ZorvaEngine::ScriptableObject)

public:
    void Awake() { Note("awake"); }
    // Expected to be 3 however the object was made, which shows that the class's own
    // initialisation ran.
    int32_t value = 3;
};

// An enumerator that notes when it is stepped.
class Counted final : public Tarvik::Object, public Tarvik::IEnumerator
{
    TARVIK_CLASS(Counted, Tarvik::Object)

public:
    // Ends at its first step; the note tells whether the step was taken at all.
    bool MoveNext() override
    {
        Note("moved");
        return false;
    }
    Tarvik::Object* get_Current() override { return nullptr; }
    void Reset() override {}
};
} // namespace BehaviourScriptApiTests

TARVIK_REGISTER(BehaviourScriptApiTests::Worker, TestCore::kTestImage, "Tests", "Worker")
{
    using BehaviourScriptApiTests::Worker;
    // Starting and stopping by name and the delayed calls find methods by these strings, so they
    // must match the texts used in the tests.
    r.Method("NextFrame", &Worker::NextFrame);
    r.Method("Wait", &Worker::Wait);
    r.Method("Realtime", &Worker::Realtime);
    r.Method("WhileFalse", &Worker::WhileFalse);
    r.Method("Tick", &Worker::Tick);
}
TARVIK_REGISTER(BehaviourScriptApiTests::Notes, TestCore::kTestImage, "Tests", "Notes")
{
    r.Field("value", &BehaviourScriptApiTests::Notes::value);
    r.Method("Awake", &BehaviourScriptApiTests::Notes::Awake);
}
TARVIK_REGISTER(BehaviourScriptApiTests::Counted, TestCore::kTestImage, "Tests", "Counted")
{
    using BehaviourScriptApiTests::Counted;
    // The C++ base class alone does not tell the runtime about the interface; the registration
    // declares it.
    r.Implements<Tarvik::IEnumerator>();
    r.Method("MoveNext", &Counted::MoveNext);
    r.Method("get_Current", &Counted::get_Current);
    r.Method("Reset", &Counted::Reset);
}

namespace
{
using BehaviourScriptApiTests::Worker;
using Lines = std::vector<std::string>;
using ZorvaEngine::SetupCoroutine;

// The internal call is a plain function without context, so the clock reaches it through this
// pointer. SetUp fills it before the call is registered.
TimeManager* s_RealtimeClock = nullptr;
float RealtimeSinceStartup()
{
    return static_cast<float>(s_RealtimeClock->GetRealtimeSinceStartup());
}

// Hands back the script exception that the call raises, or null when it returns normally. Other
// C++ exceptions are not caught and fail the test.
Tarvik::Exception* RaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const Tarvik::ThrownException& thrown)
    {
        return thrown.Get();
    }
    return nullptr;
}

Tarvik::String* Text(const char* text)
{
    return Tarvik::String::New(text);
}

// The frame number of the first journal line that starts with `what`; -1 when there is none.
int FrameOf(const std::string& what)
{
    for (const std::string& line : scriptcomponenttest::GetClock().journal)
        if (line.rfind(what + "@f", 0) == 0)
            return std::stoi(line.substr(what.size() + 2));
    return -1;
}

// The handle's finalizer, as the collector runs it; the collector will not run it again.
void Finalize(ZorvaEngine::Coroutine* handle)
{
    handle->Finalize();
    handle->m_Ptr = nullptr;
}

class BehaviourScriptApiTest : public ScriptComponentTest
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        s_RealtimeClock = m_Time;
        // The real time scripts read, on the fixture's clock.
        ScriptingApi::AddInternalCall("ZorvaEngine.Time::get_realtimeSinceStartup", &RealtimeSinceStartup);
        m_Behaviour = AddScript("Worker", Class("Worker"));
        ASSERT_NE(nullptr, m_Behaviour);
    }
    // The cast holds because SetUp attached a script of class Worker; the instance must still
    // exist.
    Worker& Script() const { return *reinterpret_cast<Worker*>(m_Behaviour->GetInstance()); }
    size_t Running() const { return m_Behaviour->GetActiveCoroutines().size_slow(); }

    ::MonoBehaviour* m_Behaviour = nullptr;
};

TEST_F(BehaviourScriptApiTest, CoroutinesStartFromTheScriptSide)
{
    // Opens frame 1 without finishing it, so the coroutine starts in the middle of the frame.
    // RunFrame completes it and Frame plays the next one, where the null yield resumes.
    BeginFrame();
    ZorvaEngine::Coroutine* handle = Script().StartCoroutine(Script().NextFrame());
    EXPECT_NE(nullptr, handle);
    RunFrame();
    Frame();
    EXPECT_EQ((Lines{"before@f1.mid", "after@f2.update"}), Journal());

    // As gives null both when nothing was raised and when the exception has another type, so one
    // check covers both.
    EXPECT_NE(nullptr,
              Tarvik::As<Tarvik::NullReferenceException>(RaisedBy([&] { Script().StartCoroutine(Text("")); })));
    EXPECT_NE(nullptr, Tarvik::As<Tarvik::NullReferenceException>(
                           RaisedBy([&] { Script().StartCoroutine(static_cast<Tarvik::IEnumerator*>(nullptr)); })));
    EXPECT_NE(nullptr, Tarvik::As<Tarvik::NullReferenceException>(
                           RaisedBy([&] { Script().StopCoroutine(static_cast<ZorvaEngine::Coroutine*>(nullptr)); })));

    // By name, with an argument-less method.
    Journal().clear();
    EXPECT_EQ(nullptr, Script().StartCoroutine(Text("Tick"))) << "not a coroutine: nothing to hand back";
    // The method has run all the same, inside the call. "f2.after" is the phase in which the last
    // Frame left the clock.
    EXPECT_EQ((Lines{"tick@f2.after"}), Journal());

    // An inactive game object raises no exception: the start gives null and leaves one entry in
    // the log.
    m_Behaviour->GetGameObject().SetActive(false);
    m_Log->Clear();
    EXPECT_EQ(nullptr, Script().StartCoroutine(Text("NextFrame")));
    EXPECT_EQ(1, m_Log->Count("Coroutine 'NextFrame' couldn't be started because the the game object 'Worker' is "
                              "inactive!"));
    m_Behaviour->GetGameObject().SetActive(true);
}

TEST_F(BehaviourScriptApiTest, StoppingByNameCancelsEveryWaitOfThatName)
{
    // The oldest is stopped; the younger one's continuation is cancelled as well, which ends it too.
    BeginFrame();
    Script().StartCoroutine(Text("Wait"));
    Script().StartCoroutine(Text("Wait"));
    // Started from an enumerator and not by the name "Wait", so stopping that name must leave it
    // alone.
    Script().StartCoroutine(Script().NextFrame());
    EXPECT_EQ(3u, Running());
    Script().StopCoroutine(Text("Wait"));
    EXPECT_EQ(1u, Running());
    EXPECT_EQ(1u, m_Calls->GetCallCount()) << "only the other coroutine's continuation is left";
    RunFrame();
    // Ten frames make a full second, well past the 0.45 s, so a wait that had survived would have
    // noted "waited".
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ((Lines{"wait@f1.mid", "wait@f1.mid", "before@f1.mid", "after@f2.update"}), Journal());
    Script().StopCoroutine(static_cast<Tarvik::String*>(nullptr)); // stops nothing
    // The remaining coroutine ended by itself in frame 2.
    EXPECT_EQ(0u, Running());
}

TEST_F(BehaviourScriptApiTest, AFinalizedHandleLeavesItsCoroutineRunning)
{
    BeginFrame();
    ZorvaEngine::Coroutine* handle = Script().StartCoroutine(Text("Wait"));
    ASSERT_NE(nullptr, handle);
    Finalize(handle);
    EXPECT_EQ(1u, Running());
    // Enough frames for the wait to end by itself; the missing handle must neither stop it nor
    // shift its time.
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_EQ((Lines{"wait@f1.mid", "waited@f6.update"}), Journal());
    EXPECT_EQ(0u, Running());

    // Stopped through its handle while it waits.
    Journal().clear();
    handle = Script().StartCoroutine(Script().Wait());
    Script().StopCoroutine(handle);
    EXPECT_EQ(0u, Running());
    // The pending continuation goes at once and not when its time is up.
    EXPECT_EQ(0u, m_Calls->GetCallCount());
    // The handle outlives its coroutine here, so the finalizer also has to cope with one that was
    // stopped.
    Finalize(handle);
}

TEST_F(BehaviourScriptApiTest, PolledInstructionsWaitTheirFullTimeEachTime)
{
    BeginFrame();
    Script().StartCoroutine(Script().Realtime());
    RunFrame();
    // Thirty frames make three seconds, enough for two waits of at most 11 frames each.
    for (int i = 0; i < 30; ++i)
        Frame();
    // A second of 0.1 s frames each time (the tenth step may fall either side of it).
    for (int waited : {FrameOf("r1") - FrameOf("r0"), FrameOf("r2") - FrameOf("r1")})
    {
        EXPECT_GE(waited, 10);
        EXPECT_LE(waited, 11);
    }

    // A false predicate ends the nested wait in its first step: the scheduler goes on in the next frame.
    Journal().clear();
    Script().StartCoroutine(Script().WhileFalse());
    Frame();
    // Frame 1 and the thirty after it leave the clock at the end of frame 31, where the coroutine
    // starts; it goes on in frame 32.
    EXPECT_EQ((Lines{"w0@f31.after", "w1@f32.update"}), Journal());

    auto* nullPredicate = Tarvik::New<ZorvaEngine::WaitWhileTrue>();
    EXPECT_NE(nullptr, Tarvik::As<Tarvik::NullReferenceException>(RaisedBy([&] { nullPredicate->MoveNext(); })));
    auto* realtime = Tarvik::New<ZorvaEngine::WaitForSecondsRealtime>(2.0f);
    // With the time set to 0 before the first step, the instruction ends at once and asks for no
    // further wait.
    realtime->set_waitTime(0.0f);
    EXPECT_FALSE(realtime->MoveNext());
    EXPECT_EQ(nullptr, realtime->get_Current());
}

TEST_F(BehaviourScriptApiTest, InvokeMoveNextChecksTheAddressFirst)
{
    auto* counted = Tarvik::New<BehaviourScriptApiTests::Counted>();
    Tarvik::Exception* raised = RaisedBy([&] { SetupCoroutine::InvokeMoveNext(counted, nullptr); });
    EXPECT_NE(nullptr, Tarvik::As<Tarvik::ArgumentException>(raised));
    EXPECT_EQ(Lines{}, Journal()) << "the enumerator was not touched";
    // Starts at neither 0 nor 1, so the 0 expected below must have been written: it is the false
    // that MoveNext returned.
    unsigned char cell = 7;
    SetupCoroutine::InvokeMoveNext(counted, &cell);
    EXPECT_EQ(0, cell);
    // This test begins no frame, hence the label "start".
    EXPECT_EQ((Lines{"moved@start"}), Journal());
}

TEST_F(BehaviourScriptApiTest, InvokeLaterOnceOrRepeatedly)
{
    // A rate of 0 means a single call after the delay. Thirty frames last three seconds, so a
    // repetition would have shown.
    Script().InvokeRepeating(Text("Tick"), 1.0f, 0.0f);
    EXPECT_TRUE(Script().IsInvoking(Text("Tick")));
    EXPECT_FALSE(Script().IsInvoking(Text("Tock")));
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(1u, Journal().size()) << "once";
    EXPECT_GE(FrameOf("tick"), 10) << "after a second";
    EXPECT_LE(FrameOf("tick"), 11);
    EXPECT_FALSE(Script().IsInvoking());

    // Zero was accepted above, but a tiny positive rate and a negative one are refused with an
    // exception.
    for (float rate : {0.000001f, -1.0f})
    {
        Tarvik::Exception* raised = RaisedBy([&] { Script().InvokeRepeating(Text("Tick"), 1.0f, rate); });
        ASSERT_NE(nullptr, raised);
        EXPECT_EQ(ZorvaEngine::ZorvaException::StaticClass(), raised->GetClass());
    }
    // The refused calls must not have left anything scheduled.
    EXPECT_FALSE(Script().IsInvoking());

    Journal().clear();
    Script().InvokeRepeating(Text("Tick"), 2.0f, 2.0f);
    Script().Invoke(Text("Missing"), 0.5f); // runs nothing and logs nothing
    // Cleared after the call, so the check below covers the moment when the delay of the missing
    // method runs out.
    m_Log->Clear();
    // 65 frames make 6.5 seconds. The end lies half a second after the third tick and far from the
    // fourth at 8, so small rounding errors in the clock do not change the count.
    for (int i = 0; i < 65; ++i)
        Frame();
    EXPECT_EQ(3u, Journal().size()) << "at 2, 4 and 6 seconds";
    EXPECT_TRUE(m_Log->Entries().empty());
    Script().CancelInvoke(Text("Tick"));
    EXPECT_FALSE(Script().IsInvoking());
    // These frames run from 6.5 to 9.5 seconds and so pass the moment of the cancelled tick at 8.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(3u, Journal().size());

    Script().Invoke(Text("Tick"), 1.0f);
    Script().CancelInvoke();
    EXPECT_FALSE(Script().IsInvoking());
}

TEST_F(BehaviourScriptApiTest, ScriptableObjectsGetTheirHost)
{
    using BehaviourScriptApiTests::Notes;
    m_Log->Clear();
    auto* created =
        Tarvik::As<Notes>(ZorvaEngine::ScriptableObject::CreateInstance(Notes::StaticClass()->GetSystemType()));
    ASSERT_NE(nullptr, created);
    EXPECT_TRUE(m_Log->Entries().empty());
    // The native side of a scriptable object is a MonoBehaviour without a game object, reached
    // through the script object's cached pointer.
    auto* host = static_cast<::MonoBehaviour*>(created->GetCachedPtr());
    ASSERT_NE(nullptr, host);
    EXPECT_TRUE(host->IsScriptableObject());
    EXPECT_EQ(nullptr, host->GetGameObjectPtr());
    EXPECT_EQ(3, created->value);
    // Awake has run once, inside CreateInstance; no frame was needed.
    EXPECT_EQ((Lines{"awake@start"}), Journal());

    // Script code's own constructor: warned about once, and hosted all the same.
    Journal().clear();
    Notes* built = Tarvik::New<Notes>();
    EXPECT_EQ(1, m_Log->Count("Tests.Notes must be instantiated using the ScriptableObject.CreateInstance method "
                              "instead of new Notes."));
    // Together with the count before it, this shows that the warning is the sole entry.
    EXPECT_EQ(1u, m_Log->Entries().size());
    ASSERT_TRUE(built->IsNativeObjectAlive());
    // Two script objects never share a host.
    EXPECT_NE(created->GetCachedPtr(), built->GetCachedPtr());
    EXPECT_TRUE(static_cast<::MonoBehaviour*>(built->GetCachedPtr())->IsScriptableObject());
    EXPECT_EQ(3, built->value);
    EXPECT_EQ((Lines{"awake@start"}), Journal());

    // A class that cannot be a scriptable object gives nothing.
    EXPECT_EQ(nullptr, ZorvaEngine::ScriptableObject::CreateInstance(Tarvik::String::StaticClass()->GetSystemType()));
    EXPECT_EQ(nullptr, ZorvaEngine::ScriptableObject::CreateInstance(nullptr));

    // The hosts belong to no game object that would take them along when it is destroyed, so the
    // test destroys them itself.
    DestroyObjectHighLevel(static_cast<Object*>(created->GetCachedPtr()));
    DestroyObjectHighLevel(static_cast<Object*>(built->GetCachedPtr()));
}

TEST_F(BehaviourScriptApiTest, ClassNameAndGUILayoutFlag)
{
    EXPECT_EQ("Worker", Script().GetScriptClassName()->ToUtf8());
    EXPECT_TRUE(Script().get_useGUILayout());
    Script().set_useGUILayout(false);
    // Set through the script and read from the native component: the flag is kept on the native
    // side.
    EXPECT_FALSE(m_Behaviour->GetUseGUILayout());
}
} // namespace
