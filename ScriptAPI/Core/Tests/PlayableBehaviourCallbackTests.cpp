// Script playable behaviours called by the director: the callback table of a script class, inherited
// methods, the flush of the callback cache, where "ProcessFrame" is not called, script-field paths,
// notification receivers, and playable assets asked through the core module's entry points.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Director/Core/ScriptCallbacks.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Core/PlayableAsset.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Tests/ScriptLoggingFixture.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/GC.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Registration.h"

#include <cstdint>
#include <cstring>

// The native peer of the script receivers and assets: a behaviour with no per-frame manager.
class DirectorPeerBehaviour : public Behaviour
{
    ZORVA_DECLARE_OBJECT(DirectorPeerBehaviour, Behaviour)
public:
    DirectorPeerBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

protected:
    // With both hooks empty, enabling or disabling this behaviour registers it nowhere. The
    // receiver test relies on that when it toggles the enabled state.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
ZORVA_IMPLEMENT_OBJECT(DirectorPeerBehaviour, 900731, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(DirectorPeerBehaviour)

namespace PlayableCallbackTests
{
using ZorvaEngine::Playables::INotificationReceiver;
using ZorvaEngine::Playables::PlayableAsset;
using ZorvaEngine::Playables::PlayableBehaviour;

// The frame record as the methods receive it; the tests read none of it.
struct FrameInfo
{
    // The callbacks take this struct by value, so it must be exactly as large as the native
    // ScriptFrameData passed in its place.
    TARVIK_STRUCT(FrameInfo)
    uint8_t bytes[sizeof(ScriptFrameData)];
};
using ScriptPlayable = ZorvaEngine::Playables::Playable;

// No director method at all.
class Silent final : public PlayableBehaviour
{
    // Has neither PrepareFrame nor ProcessFrame, so the director finds nothing to call and stores
    // 0xFFFF instead of a table index.
    TARVIK_CLASS(Silent, PlayableBehaviour)
};

// Counts the calls it receives.
class Counting : public PlayableBehaviour
{
    TARVIK_CLASS(Counting, PlayableBehaviour)

public:
    void PrepareFrame(ScriptPlayable, FrameInfo) { ++prepared; }
    void ProcessFrame(ScriptPlayable, FrameInfo, Tarvik::Object*) { ++processed; }
    int32_t prepared = 0;
    int32_t processed = 0;
};

// Declares nothing of its own: its methods are its base's.
class Inheriting final : public Counting
{
    TARVIK_CLASS(Inheriting, Counting)
};

struct Inner
{
    // The pad puts b at byte 4 instead of 0. A path resolver that ignored the inner offset would
    // write into pad and be noticed.
    TARVIK_STRUCT(Inner)
    int32_t pad;
    float b;
};

class Fields final : public PlayableBehaviour
{
    // The fields differ in type and width on purpose: a nested value, a bool and a double each
    // take another route when a float is written to them.
    TARVIK_CLASS(Fields, PlayableBehaviour)

public:
    int32_t first = 0;
    Inner a{};
    bool flag = false;
    double wide = 0;
};
// A component receiving notifications; counts them.
class Receiver final : public ZorvaEngine::Behaviour, public INotificationReceiver
{
    TARVIK_CLASS(Receiver, ZorvaEngine::Behaviour)

public:
    void OnNotify(ScriptPlayable, Tarvik::Object*, Tarvik::Object*) override { ++notified; }
    int32_t notified = 0;
};

// Answers 2.5 for its duration and hands out the playable it was given.
class HandingAsset final : public PlayableAsset
{
    TARVIK_CLASS(HandingAsset, PlayableAsset)

public:
    ScriptPlayable MakePlayable(ZorvaEngine::Playables::PlayableGraph, ZorvaEngine::GameObject*) override
    {
        ScriptPlayable p;
        // The handle is copied as raw bytes below, so the script and native handle types must have
        // the same size.
        static_assert(sizeof p.m_Handle == sizeof made);
        std::memcpy(static_cast<void*>(&p.m_Handle), &made, sizeof made);
        return p;
    }
    double get_duration() override { return 2.5; }
    // Stays a zeroed handle until the test stores the handle of a real playable in it.
    HPlayable made{};
};
} // namespace PlayableCallbackTests

using namespace PlayableCallbackTests;

// The class is known to scripts as "NotifiedBehaviour", not by its C++ name. The interface has to
// be declared here too, since deriving from it in C++ does not by itself tell the script runtime.
TARVIK_REGISTER(PlayableCallbackTests::Receiver, scriptlogging::kTestImage, "Tests", "NotifiedBehaviour")
{
    r.Implements<INotificationReceiver>();
    r.Method("OnNotify", &Receiver::OnNotify);
}
TARVIK_REGISTER(PlayableCallbackTests::HandingAsset, scriptlogging::kTestImage, "Tests", "HandingAsset")
{
}

TARVIK_REGISTER(PlayableCallbackTests::Silent, scriptlogging::kTestImage, "Tests", "SilentBehaviour")
{
}
TARVIK_REGISTER(PlayableCallbackTests::Counting, scriptlogging::kTestImage, "Tests", "CountingBehaviour")
{
    // The director looks methods up by these names, so a C++ method left out here would not be
    // called.
    r.Method("PrepareFrame", &Counting::PrepareFrame);
    r.Method("ProcessFrame", &Counting::ProcessFrame);
}
// The empty body is what the inheritance test needs: the methods can be found only by going on to
// the base class.
TARVIK_REGISTER(PlayableCallbackTests::Inheriting, scriptlogging::kTestImage, "Tests", "InheritingBehaviour")
{
}
TARVIK_REGISTER(PlayableCallbackTests::FrameInfo, scriptlogging::kTestImage, "Tests", "FrameInfo")
{
}
// Lookups use the registered name "InnerValue", as the field path test does.
TARVIK_REGISTER(PlayableCallbackTests::Inner, scriptlogging::kTestImage, "Tests", "InnerValue")
{
    r.Field("pad", &Inner::pad);
    r.Field("b", &Inner::b);
}
TARVIK_REGISTER(PlayableCallbackTests::Fields, scriptlogging::kTestImage, "Tests", "FieldsBehaviour")
{
    // Field paths are resolved by these names: "a.b" needs "a" registered here and "b" registered
    // on the inner struct.
    r.Field("first", &Fields::first);
    r.Field("a", &Fields::a);
    r.Field("flag", &Fields::flag);
    r.Field("wide", &Fields::wide);
}

namespace
{
ScriptingObjectPtr AsScript(Tarvik::Object* object)
{
    // Only a change of pointer type: the object is the same and no reference is taken.
    return reinterpret_cast<ScriptingObjectPtr>(object);
}

// Gives each test a graph of its own in the shared director manager. State kept by the manager,
// such as the callback cache, is not reset between tests.
class PlayableBehaviourTest : public scriptlogging::ScriptLoggingTest
{
protected:
    void SetUp() override
    {
        scriptlogging::ScriptLoggingTest::SetUp();
        m_Graph = GetDirectorManager().CreateGraph("script");
    }
    void TearDown() override
    {
        GetDirectorManager().DestroyGraph(m_Graph->GetHandle());
        // Processes the director's pending commands right after the destroy request, while the
        // scripting fixture is still set up.
        GetDirectorManager().ProcessCommands();
        scriptlogging::ScriptLoggingTest::TearDown();
    }
    // Creates a script behaviour of the type of the pointer passed in, attaches it to a new script
    // playable and returns that playable unconnected. The caller keeps the behaviour to read its
    // counters and has to connect the playable itself.
    template <class T> Playable* Behave(T*& behaviour)
    {
        behaviour = Tarvik::New<T>();
        Playable* p = m_Graph->CreatePlayable(kPlayableDataScript);
        p->SetScriptObject(AsScript(behaviour));
        return p;
    }
    PlayableGraph* m_Graph = nullptr;
};

TEST_F(PlayableBehaviourTest, ClassWithoutMethodsIsStoredAsNoneAndStaysOffTheJobs)
{
    Silent* silent = nullptr;
    Playable* p = Behave(silent);
    m_Graph->CreateScriptOutput("out")->SetSourcePlayable(p);
    m_Graph->Evaluate(0.1, 0, 0);
    EXPECT_EQ(0xFFFF, p->m_CallbackIndex);
    // Asking the manager by class gives the same "none" value as the playable holds.
    EXPECT_EQ(0xFFFF, GetDirectorManager().GetCallbackIndex(ScriptingObjectGetClass(AsScript(silent))));
    EXPECT_FALSE(p->IsThreadSafe());
    // A single playable that is not thread safe is enough to keep the whole graph from being
    // marked as safe for jobs.
    EXPECT_FALSE(m_Graph->m_Flags & kGraphJobSafe);
}

TEST_F(PlayableBehaviourTest, GenericClassesShareTheTableOfTheFirstClassTheMethodCacheTakes)
{
    Tarvik::Class* base = Counting::StaticClass();
    // The definition derives from Counting, so its instance inherits the director methods and has
    // a plain class to be keyed by.
    Tarvik::Class* definition = Tarvik::GenericDefinition(scriptlogging::kTestImage, "Tests", "CountingOf`1", base);
    Tarvik::Class* const arguments[] = {base};
    // Made once and kept by the runtime for the life of the program, as every class record is.
    static Tarvik::Class* const instance =
        Tarvik::GenericInstanceOf(definition, arguments, base, nullptr, sizeof(Counting), nullptr, false);
    auto asScript = [](Tarvik::Class* k) { return reinterpret_cast<ScriptingClassPtr>(k); };
    // Checks the precondition: if the cache did not see the instance as generic and the base as
    // plain, the equal indices below would prove nothing about sharing.
    ASSERT_TRUE(IsScriptCacheGenericClass(asScript(instance)));
    ASSERT_FALSE(IsScriptCacheGenericClass(asScript(base)));
    DirectorManager& director = GetDirectorManager();
    // The generic instance is asked first on purpose, so the table is made through it and the base
    // class must then find that same entry.
    const uint16_t index = director.GetCallbackIndex(asScript(instance));
    EXPECT_NE(0xFFFF, index);
    EXPECT_EQ(index, director.GetCallbackIndex(asScript(base))) << "the generic instance is keyed by its base";
    EXPECT_EQ(index, director.GetCallbackIndex(asScript(instance)));
}

TEST_F(PlayableBehaviourTest, InheritedPrepareFrameIsCalledAndFlushCutsExistingPlayablesOff)
{
    Inheriting* old = nullptr;
    Playable* root = Behave(old);
    m_Graph->CreateScriptOutput("out")->SetSourcePlayable(root);
    // This first evaluation gives the root working callbacks, so the silence after the flush is a
    // real change.
    m_Graph->Evaluate(0.1, 0, 0);
    EXPECT_EQ(1, old->prepared) << "the base class's method";
    EXPECT_EQ(1, old->processed);

    // Flush empties the callback cache. The existing playable is not looked up again, while one
    // created afterwards gets a new entry.
    GetDirectorManager().Flush();
    Inheriting* fresh = nullptr;
    Playable* added = Behave(fresh);
    m_Graph->Connect(added, 0, root, -1);
    m_Graph->Evaluate(0.1, 0, 0);
    EXPECT_EQ(1, old->prepared) << "an existing playable gets no calls after the flush";
    EXPECT_EQ(1, old->processed);
    // The new playable hangs below the old one, so this also shows that the traversal still passes
    // through a playable that no longer gets calls itself.
    EXPECT_EQ(1, fresh->prepared);
}

TEST_F(PlayableBehaviourTest, ProcessFrameSkipsPausedDelayedAndParentDelayed)
{
    Counting* rootBehaviour = nullptr;
    Playable* root = Behave(rootBehaviour);
    m_Graph->CreateScriptOutput("out")->SetSourcePlayable(root);
    struct Case
    {
        const char* name;
        bool pause;
        double delay;
        // When set, the playable has no delay of its own and is connected through an extra
        // playable that has one.
        bool underDelayedParent;
    };
    const Case cases[] = {
        {"paused", true, 0, false},
        {"delayed", false, 5.0, false},
        {"under a parent delay", false, 0, true},
    };
    Counting* behaviours[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        Playable* p = Behave(behaviours[i]);
        if (cases[i].pause)
            p->Pause();
        // A delay of 5 is far longer than the 0.1 evaluated below, so it cannot run out during the
        // test.
        p->m_Delay = cases[i].delay;
        if (cases[i].underDelayedParent)
        {
            // This parent has no script object. It exists only to carry the delay down to its
            // input.
            Playable* parent = m_Graph->CreatePlayable(kPlayableDataScript);
            parent->m_Delay = 5.0;
            m_Graph->Connect(p, 0, parent, -1);
            m_Graph->Connect(parent, 0, root, -1);
        }
        else
            m_Graph->Connect(p, 0, root, -1);
    }
    m_Graph->Evaluate(0.1, 0, 0);
    // The root must be processed once, or the zeros below could simply mean that no processing
    // took place.
    EXPECT_EQ(1, rootBehaviour->processed);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, behaviours[i]->processed) << cases[i].name;
}

TEST_F(PlayableBehaviourTest, FieldPathsResolveThroughValuesAndWritesConvert)
{
    Fields* fields = Tarvik::New<Fields>();
    ScriptingClassPtr klass = ScriptingObjectGetClass(AsScript(fields));
    ScriptingClassPtr inner = ScriptingClassLookup(scriptlogging::kTestImage, "Tests", "InnerValue");
    ASSERT_NE(nullptr, inner);
    // Finds a field's offset by walking the list the scripting API returns. An unknown name gives
    // -1.
    auto offsetOf = [](ScriptingClassPtr k, const char* name)
    {
        dynamic_array<ScriptingFieldPtr> list(kMemTempAlloc);
        ScriptingClassGetFields(k, list);
        for (ScriptingFieldPtr f : list)
            if (std::strcmp(ScriptingFieldGetName(f), name) == 0)
                return ScriptingFieldGetOffset(f);
        return -1;
    };
    ScriptFieldBinding binding{};
    ASSERT_TRUE(ResolveScriptFieldPath("a.b", AsScript(fields), binding));
    // Offsets of a struct's fields are reported as if it had a 16-byte object header: b is at byte
    // 4 but is reported at 20. Inside another object there is no such header, so 16 is taken off
    // once. With a at 20, b lies at 20 + 20 - 16 = 24.
    EXPECT_EQ(offsetOf(klass, "a") + offsetOf(inner, "b") - 16, binding.offset);
    EXPECT_EQ(kFieldTypeSingle, binding.typeCode);
    WriteScriptFieldValue(binding, fields, 0.75f);
    EXPECT_FLOAT_EQ(0.75f, fields->a.b);

    ASSERT_TRUE(ResolveScriptFieldPath("flag", AsScript(fields), binding));
    EXPECT_EQ(kFieldTypeBoolean, binding.typeCode);
    // Set to true first, so the false read below must have been written.
    fields->flag = true;
    // A bool is decided by magnitude and not by comparing with exact zero: 0.0005 is small enough
    // to count as false, while -0.002 counts as true despite its sign.
    WriteScriptFieldValue(binding, fields, 0.0005f);
    EXPECT_FALSE(fields->flag);
    WriteScriptFieldValue(binding, fields, -0.002f);
    EXPECT_TRUE(fields->flag);

    ASSERT_TRUE(ResolveScriptFieldPath("wide", AsScript(fields), binding));
    WriteScriptFieldValue(binding, fields, 0.5f);
    uint64_t bits = 0;
    std::memcpy(&bits, &fields->wide, sizeof bits);
    // This is 0.5 as an IEEE 754 double: exponent field 0x3FE is 1022, less the bias of 1023 gives
    // 2 to the power -1, with an empty mantissa. Comparing all 64 bits shows that the float was
    // widened and not copied as four bytes.
    EXPECT_EQ(0x3FE0000000000000ull, bits);
}
TEST_F(PlayableBehaviourTest, DisabledReceiverGetsNoNotifyButStaysRegistered)
{
    GameObject& holder = NewGameObject("receivers");
    Receiver* receivers[2] = {};
    DirectorPeerBehaviour* peers[2] = {};
    PlayableOutput* out = m_Graph->CreateScriptOutput("out");
    for (int i = 0; i < 2; ++i)
    {
        peers[i] = &AddComponent<DirectorPeerBehaviour>(holder);
        receivers[i] = Tarvik::New<Receiver>();
        // The link is needed both ways: the script object points to its native peer, whose enabled
        // state decides delivery, and the peer points back to the script object.
        receivers[i]->m_CachedPtr = peers[i];
        peers[i]->SetCachedScriptingObject(AsScript(receivers[i]));
        out->AddNotificationReceiver(AsScript(receivers[i]));
    }
    out->AddNotificationReceiver(AsScript(receivers[0]));
    // Disabled only after registration, so the test covers skipping at delivery and not refusal
    // when adding.
    peers[1]->SetEnabled(false);
    Playable* origin = m_Graph->CreatePlayable(kPlayableDataScript);
    Tarvik::Object* notification = Tarvik::New<Tarvik::Object>();

    out->PushNotification(origin->GetHandle(), AsScript(notification), nullptr);
    // Delivers what was pushed, so the counters are read only after this call.
    out->FlushNotifications();
    EXPECT_EQ(1, receivers[0]->notified) << "added twice, registered once";
    EXPECT_EQ(0, receivers[1]->notified) << "disabled";

    peers[1]->SetEnabled(true);
    out->PushNotification(origin->GetHandle(), AsScript(notification), nullptr);
    out->FlushNotifications();
    // One call per round, so the second registration of this receiver has no effect later either.
    EXPECT_EQ(2, receivers[0]->notified);
    EXPECT_EQ(1, receivers[1]->notified) << "kept while it was disabled";
    DestroyGameObject(holder);
}

TEST_F(PlayableBehaviourTest, AssetsWithoutTheCoreEntryPointsLogAndAnswerNothing)
{
    // A script object deriving from ScriptableObject makes its native peer as it is constructed.
    HandingAsset* asset = Tarvik::New<HandingAsset>();
    ::Object* peer = static_cast<::Object*>(asset->m_CachedPtr);
    ASSERT_NE(nullptr, peer);
    Playable* made = m_Graph->CreatePlayable(kPlayableDataScript);
    // The asset returns this handle as its playable, so the comparison below shows that a handle
    // passes through the script entry point unchanged.
    asset->made = made->GetHandle();
    // The asset functions take the native peer's instance ID, not a pointer to the script object.
    const int32_t id = peer->GetInstanceID();

    double duration = 0;
    ASSERT_TRUE(IsPlayableAsset(id));
    EXPECT_TRUE(GetPlayableAssetDuration(id, duration));
    EXPECT_EQ(2.5, duration);
    EXPECT_EQ(made->GetHandle(), CreatePlayableFromAsset(id, m_Graph->GetHandle(), nullptr));

    // What a scripting start against a core module without the two entry points records.
    CoreScriptingClasses& core = CoreScriptingClasses::Get();
    // The class table is shared by the whole program, so both entries are saved. They are put back
    // before the first ASSERT that follows, because a failing ASSERT leaves the test at once.
    const ScriptingMethodPtr savedCreate = core.playableAsset_Internal_CreatePlayable;
    const ScriptingMethodPtr savedDuration = core.playableAsset_Internal_GetPlayableAssetDuration;
    core.playableAsset_Internal_CreatePlayable = nullptr;
    core.playableAsset_Internal_GetPlayableAssetDuration = nullptr;
    // Drops earlier entries, so the count of two below covers only the calls made without entry
    // points.
    m_Log->Clear();
    // A marker value: it must survive, which shows that a failed query leaves the caller's
    // variable alone.
    duration = -1;
    EXPECT_FALSE(GetPlayableAssetDuration(id, duration));
    EXPECT_EQ(-1, duration);
    EXPECT_TRUE(CreatePlayableFromAsset(id, m_Graph->GetHandle(), nullptr).IsNull());
    core.playableAsset_Internal_CreatePlayable = savedCreate;
    core.playableAsset_Internal_GetPlayableAssetDuration = savedDuration;

    const std::vector<LogCapture::Entry> entries = m_Log->Entries();
    // Must be an ASSERT, since the next lines index both entries. Their order follows the calls:
    // the duration first, then the creation.
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("Could not find GetPlayableAssetDuration method", entries[0].message);
    EXPECT_EQ("Could not find Create Playable method", entries[1].message);
    for (const LogCapture::Entry& e : entries)
    {
        EXPECT_EQ(kLogTypeError, e.type);
        EXPECT_EQ("Runtime/Director/Core/PlayableAssetUtility", e.file);
    }
    // The peer was created along with the asset, so the test destroys it itself.
    DestroyObjectHighLevel(peer);
}
} // namespace
