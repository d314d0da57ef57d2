// The playable director: when it builds, plays, stops and releases the graph its script asset makes, how the
// graph's outputs meet the bound scene objects (a texture output's render texture drawn into on Mesa), what the
// script side hears, and how old stored forms read.
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/Director/AudioPlayable.h"
#include "Modules/Director/PlayableDirector.h"
#include "Modules/Director/TexturePlayableOutput.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Tests/RenderTargetGLESTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "ScriptAPI/Core/PlayableAsset.h"
#include "ScriptAPI/Director/PlayableDirector.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/InjectedClockTime.h"
#include "Tests/Support/LogCapture.h"

#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace directortest
{
// Both fixtures pass this name to their script scope, and both registrations below place their
// classes under it, so the four uses have to agree.
constexpr const char* kTestImage = "PlayableDirectorTests.dll";

// Single bits, so a test can ask for several outputs in one value: animation, audio and script
// together are 1 | 2 | 4 = 7.
enum OutputKinds : int32_t
{
    kMakeAnimation = 1,
    kMakeAudio = 2,
    kMakeScript = 4,
    kMakeTexture = 8,
    // An output of the texture kind that is no texture output.
    kMakeBareTexture = 16,
};

// A texture-kind output of a kind this engine has no target class for.
class BareTextureOutput final : public PlayableOutput
{
public:
    // The base class is told the texture data kind, yet the object is not a TexturePlayableOutput.
    // Code that goes by the kind alone and code that goes by the class therefore see different
    // things.
    BareTextureOutput(const char* name, ::PlayableGraph* graph) : PlayableOutput(name, graph, kPlayableDataTexture) {}
    // The output asks for no phase callbacks and ignores topology changes. It only has to be
    // present in the graph while the director tries to bind it.
    void CollectPhaseCallbacks(std::vector<PhaseCallbackRequest>&) override {}
    void OnTopologyChanged() override {}
};

// A script playable asset: a root script playable of its duration, and the outputs asked for, each fed by
// the root and keyed to `key`. `clip` adds an animation clip playable under the root; the texture output is
// fed by a material effect of `effect` instead.
class TimelineAsset final : public ZorvaEngine::Playables::PlayableAsset
{
    TARVIK_CLASS(TimelineAsset, ZorvaEngine::Playables::PlayableAsset)

public:
    // Runs whenever the director builds a graph. The script graph handle is turned into the native
    // graph, the nodes are created there, and the root's handle goes back in script form. With no
    // output bits set the graph has no outputs, a case the director has to fill in itself.
    ZorvaEngine::Playables::Playable MakePlayable(ZorvaEngine::Playables::PlayableGraph graph,
                                                  ZorvaEngine::GameObject*) override
    {
        // Counted before the early return, so a call that gives back a null playable counts as
        // well.
        ++made;
        ZorvaEngine::Playables::Playable result;
        // The zeroed bytes are the null playable that the early return hands out.
        std::memset(static_cast<void*>(&result), 0, sizeof result);
        HPlayableGraph handle{};
        static_assert(sizeof handle == sizeof graph);
        // The script struct and the native handle are unrelated types, so the bytes are copied
        // instead of cast. The assertion above stops the build if their sizes ever differ.
        std::memcpy(static_cast<void*>(&handle), &graph, sizeof handle);
        ::PlayableGraph* native = handle.Resolve();
        // A graph handle that no longer resolves ends the same way as a requested null: nothing is
        // created and the zeroed result is returned.
        if (native == nullptr || giveNull)
            return result;
        ::Playable* root = native->CreatePlayable(kPlayableDataScript);
        if (clip != nullptr)
        {
            // The root needs an input before something can be connected to it; the clip playable's
            // port 0 then goes into the root's port 0.
            root->SetInputCount(1);
            native->Connect(native->CreatePlayable<AnimationClipPlayable>(clip), 0, root, 0);
        }
        // The reference object is the key under which the director looks up its binding table. It
        // is set while the asset is still making the graph, so it is there by the time the
        // director binds the outputs.
        auto feed = [&](PlayableOutput* output)
        {
            output->m_ReferenceObject = key;
            output->SetSourcePlayable(root);
        };
        // The created output can be fed by a lambda taking the base class because the key and the
        // source are members of every output kind used here.
        if (outputs & kMakeAnimation)
            feed(CreateAnimationPlayableOutput(*native, "animation"));
        if (outputs & kMakeAudio)
            feed(CreateAudioPlayableOutput(*native, "audio"));
        if (outputs & kMakeScript)
            feed(native->CreateScriptOutput("script"));
        if (outputs & kMakeTexture)
        {
            TexturePlayableOutput* texture = CreateTexturePlayableOutput(*native, "texture");
            // The key is set by hand because feed would also make the root the source, while this
            // output must be fed by the material effect.
            texture->m_ReferenceObject = key;
            texture->SetSourcePlayable(native->CreatePlayable<MaterialEffectPlayable>(effect, 0));
        }
        // Two outputs of one kind in a single graph show that the log message is counted per kind
        // and not per output. Neither gets a source, since nothing is evaluated through them.
        if (outputs & kMakeBareTexture)
            for (const char* name : {"bare", "bare again"})
                native->CreateOutput<BareTextureOutput>(name, native)->m_ReferenceObject = key;
        const HPlayable rootHandle = root->GetHandle();
        // The way back of the copy at the top: the native root handle becomes the handle inside
        // the script playable.
        std::memcpy(static_cast<void*>(&result.m_Handle), &rootHandle, sizeof rootHandle);
        return result;
    }
    // The director gives this value to the root as its duration, so 1.0 makes the root done at one
    // second.
    double get_duration() override { return duration; }

    // Number of MakePlayable calls. Tests compare it to prove that a step did not build a graph,
    // which the absence of a graph alone would not show.
    int32_t made = 0;
    // OutputKinds bits joined with |; 0 makes a graph without outputs.
    int32_t outputs = 0;
    // Instance ID that the outputs get as their reference object. The fixtures set it to the
    // asset's own ID, so one SetBinding call with the asset as key reaches every keyed output.
    int32_t key = 0;
    bool giveNull = false;
    double duration = 1.0;
    // Not owned. It has to be cleared before the clip is destroyed, or the next build would create
    // a playable from a dangling pointer.
    AnimationClip* clip = nullptr;
    // Not owned, and may stay null where a test looks at the binding and draws nothing.
    Material* effect = nullptr;
};

// A script component told of notifications; counts them.
class Listener final : public ZorvaEngine::Behaviour, public ZorvaEngine::Playables::INotificationReceiver
{
    TARVIK_CLASS(Listener, ZorvaEngine::Behaviour)

public:
    // The arguments are ignored, so a test can push a plain object as the notification and look at
    // the count alone.
    void OnNotify(ZorvaEngine::Playables::Playable, Tarvik::Object*, Tarvik::Object*) override { ++notified; }
    int32_t notified = 0;
};

// What the director's script side heard, in order.
std::vector<std::string> s_Heard;
} // namespace directortest

TARVIK_REGISTER(directortest::TimelineAsset, directortest::kTestImage, "Tests", "TimelineAsset") {}
// The interface and the method are registered along with the class, so that the script runtime
// knows the listener as a notification receiver and can find its OnNotify.
TARVIK_REGISTER(directortest::Listener, directortest::kTestImage, "Tests", "Listener")
{
    r.Implements<ZorvaEngine::Playables::INotificationReceiver>();
    r.Method("OnNotify", &directortest::Listener::OnNotify);
}

// The native side of a listener: a behaviour with no per-frame manager.
class ListenerPeer : public Behaviour
{
    ZORVA_DECLARE_OBJECT(ListenerPeer, Behaviour)
public:
    ListenerPeer(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

protected:
    // Empty on purpose: enabling the peer enters it in no update list, so it takes no part in a
    // frame.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
ZORVA_IMPLEMENT_OBJECT(ListenerPeer, 900745, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(ListenerPeer)

namespace
{
using directortest::TimelineAsset;
using ScriptDirector = ZorvaEngine::Playables::PlayableDirector;

// A director's stored form of versions 1 and 2: the wrap mode under its old name and the scene references.
struct OldSceneReferences
{
    // The key of the entry. On reading, the first game object of the list becomes the value bound
    // to it.
    PPtr<Object> asset;
    dynamic_array<PPtr<GameObject>> sceneReferences{kMemTempAlloc};
    static const char* GetTypeString() { return "DirectorSceneReferences"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(asset, "asset");
        transfer.Transfer(sceneReferences, "sceneReferences");
    }
};
struct OldDirector
{
    // A member and not a constant, so that one struct can write versions 1, 2 and 3 with the same
    // fields. What differs after reading is then due to the version alone.
    int version = 1;
    int32_t extrapolationMode = 1;
    dynamic_array<OldSceneReferences> references{kMemTempAlloc};
    // The type name of the real component, so the stored data presents itself as a director.
    static const char* GetTypeString() { return "PlayableDirector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        int32_t initialState = 1;
        transfer.Transfer(initialState, "m_InitialState");
        // Written under the old field name. The current reader has to match it by this name, as
        // the field order and the rest of the layout differ from today's.
        transfer.Transfer(extrapolationMode, "m_ExtrapolationMode");
        transfer.Transfer(references, "m_SceneReferences");
    }
};

class PlayableDirectorTest : public EngineTest
{
protected:
    // The order matters: the script scope must exist before the asset instance can be created, and
    // the instance must exist before its native peer and the peer's ID can be read from it.
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Director Tests Domain",
            std::initializer_list<const char*>{ZorvaEngine::kDirectorModuleImage, directortest::kTestImage});
        // The playing flag is global to the process, so its value is kept here and put back in
        // TearDown.
        m_WasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
        // The list is a global that the event lambdas write to, so entries of an earlier test
        // would otherwise show up in this one.
        directortest::s_Heard.clear();
        m_Asset = ZorvaEngine::ScriptableObject::CreateInstance<TimelineAsset>();
        // The native object behind the script instance. This is what the director takes as its
        // asset and what the tests use as the binding key.
        m_AssetPeer = static_cast<Object*>(m_Asset->m_CachedPtr);
        m_Asset->key = m_AssetPeer->GetInstanceID();
    }
    void TearDown() override
    {
        // Newest first, and looked up by ID because a test may have destroyed an object already.
        // The decrement inside the condition makes an empty list run zero times and three entries
        // run as 2, 1, 0 without the unsigned index wrapping.
        for (size_t i = m_Objects.size(); i-- > 0;)
            if (Object* object = Object::IDToPointer(m_Objects[i]))
                DestroyObjectHighLevel(object);
        // Destroyed after the game objects, so the directors that refer to the asset are gone
        // first.
        DestroyObjectHighLevel(m_AssetPeer);
        // The manager gets to work off its pending commands while the script scope still exists.
        GetDirectorManager().ProcessCommands();
        SetIsWorldPlaying(m_WasPlaying);
        m_Scripts.reset();
        EngineTest::TearDown();
    }

    // Makes a game object and notes its ID for TearDown, so tests need not destroy it themselves,
    // whether they pass or stop early.
    GameObject& Holder(const char* name, bool active = true)
    {
        GameObject& holder = NewGameObject(name, active);
        m_Objects.push_back(holder.GetInstanceID());
        return holder;
    }
    // A director on a new game object, its asset set, its script side listening.
    PlayableDirector& NewDirector(GameObject& holder, int32_t initialState = 1)
    {
        // Added disabled, so that the settings are in place before the enable step.
        PlayableDirector& director = AddComponent<PlayableDirector>(holder);
        director.SetEnabled(false);
        director.SetPlayableAsset(m_AssetPeer);
        director.SetInitialState(initialState);
        // Makes the director take up the settings made so far. A test that changes the initial
        // time afterwards calls this again before enabling.
        director.AwakeFromLoad(kDefaultAwakeFromLoad);
        // The events belong to the script object, so the wrapper is made here if there is none
        // yet. Both handlers are added while the director is still disabled, which is why the very
        // first play is heard.
        auto* script = reinterpret_cast<ScriptDirector*>(GetOrCreateScriptingWrapper(&director));
        script->add_played(ScriptDirector::DirectorEvent::FromLambda([](ScriptDirector*)
                                                                     { directortest::s_Heard.push_back("play"); }));
        script->add_stopped(ScriptDirector::DirectorEvent::FromLambda([](ScriptDirector*)
                                                                      { directortest::s_Heard.push_back("stop"); }));
        return director;
    }
    // Gives null both for a director without a graph and for a handle whose graph is gone, so
    // tests use it to ask whether a graph exists.
    static PlayableGraph* GraphOf(const PlayableDirector& director) { return director.GetGraphHandle().Resolve(); }
    static Playable* RootOf(const PlayableDirector& director) { return director.GetRootHandle().Resolve(); }
    // The first output of class T, or null if there is none. The director must have a graph.
    // Matching is by class, so a bare texture output is not returned for TexturePlayableOutput
    // although their data kinds are equal.
    template <class T> static T* OutputOf(const PlayableDirector& director)
    {
        for (PlayableOutput& output : GraphOf(director)->GetOutputs())
            if (T* typed = dynamic_cast<T*>(&output))
                return typed;
        return nullptr;
    }
    static std::vector<std::string> Heard() { return directortest::s_Heard; }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    TimelineAsset* m_Asset = nullptr;
    Object* m_AssetPeer = nullptr;
    // IDs instead of pointers, so that an object destroyed by a test resolves to null and is
    // skipped.
    std::vector<InstanceID> m_Objects;
    bool m_WasPlaying = false;
};

// Building on enable needs two things: an initial state that plays and an active game object. The
// counter separates "not built" from "built and released again".
TEST_F(PlayableDirectorTest, EnableBuildsOnlyWhenPlayingAndActive)
{
    GameObject& paused = Holder("Paused");
    PlayableDirector& still = NewDirector(paused, 0);
    still.SetEnabled(true);
    EXPECT_EQ(nullptr, GraphOf(still)) << "initial state 0 waits for Play";
    EXPECT_EQ(0, m_Asset->made);
    // An explicit Play builds the graph even though the initial state is 0.
    still.Play();
    ASSERT_NE(nullptr, GraphOf(still));
    // The graph is named after the game object and the class, joined by a dot.
    EXPECT_EQ("Paused.PlayableDirector", GraphOf(still)->GetName());

    GameObject& asleep = Holder("Asleep", false);
    PlayableDirector& waiting = NewDirector(asleep);
    waiting.SetEnabled(true);
    EXPECT_EQ(nullptr, GraphOf(waiting)) << "inactive game object";
    // Still the one graph of the first director; enabling the second on an inactive game object
    // did not call the asset.
    EXPECT_EQ(1, m_Asset->made);
    // Activation alone finishes what the enable step could not, with no Play call in between.
    asleep.SetActive(true);
    ASSERT_NE(nullptr, GraphOf(waiting));
    EXPECT_TRUE(GraphOf(waiting)->IsPlaying());
    EXPECT_EQ(2, m_Asset->made);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"play", "play"}));
}

// Follows one director through both ways of switching it off. The handle tells whether the graph
// is the same one, and the root's time tells whether the position was carried over.
TEST_F(PlayableDirectorTest, DisablingKeepsTheGraphAndDeactivatingBuildsANewOneAtTheNotedTime)
{
    GameObject& holder = Holder("Hero");
    PlayableDirector& director = NewDirector(holder);
    director.SetEnabled(true);
    const HPlayableGraph first = director.GetGraphHandle();
    ASSERT_NE(nullptr, first.Resolve());
    GetDirectorManager().ProcessCommands();
    // Two evaluations, because the first one after the start keeps the time the root was set to.
    // With a single one the noted time would still be 0 and the comparisons below would prove
    // nothing.
    for (int i = 0; i < 2; ++i)
        first.Resolve()->Evaluate(0.25, 0, 0);
    const double noted = RootOf(director)->m_Time;
    ASSERT_GT(noted, 0.0);
    EXPECT_DOUBLE_EQ(noted, director.GetCurrentTime());

    director.SetEnabled(false);
    // Disabling stops playback and leaves the handle as it was, so enabling again resumes the same
    // graph at the same time.
    EXPECT_EQ(first, director.GetGraphHandle()) << "kept while disabled";
    EXPECT_FALSE(first.Resolve()->IsPlaying());
    EXPECT_DOUBLE_EQ(noted, director.GetCurrentTime());
    director.SetEnabled(true);
    EXPECT_EQ(first, director.GetGraphHandle());
    EXPECT_TRUE(first.Resolve()->IsPlaying());
    EXPECT_DOUBLE_EQ(noted, RootOf(director)->m_Time);

    GetDirectorManager().ProcessCommands();
    first.Resolve()->Evaluate(0.25, 0, 0);
    const double later = RootOf(director)->m_Time;
    ASSERT_GT(later, noted);
    holder.SetActive(false);
    // The handle taken at the start no longer resolves, so the graph itself is gone and not merely
    // dropped by the director.
    EXPECT_EQ(nullptr, first.Resolve()) << "released on deactivation";
    // There is no root to ask now, so this value is the one noted when the graph was released.
    EXPECT_DOUBLE_EQ(later, director.GetCurrentTime());
    holder.SetActive(true);
    ASSERT_NE(nullptr, GraphOf(director));
    EXPECT_NE(first, director.GetGraphHandle());
    EXPECT_DOUBLE_EQ(later, RootOf(director)->m_Time);
    EXPECT_TRUE(GraphOf(director)->IsPlaying());
    // Play each time the graph started from not playing; no stop, since no graph was stopped by Stop.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"play", "play", "play"}));
}

// The late update is where a finished root is noticed. The loop steps through frames by hand and
// looks between the evaluation and the late update, the one moment at which the root's final time
// can be seen.
TEST_F(PlayableDirectorTest, WrapNoneStopsAndReleasesInTheFrameTheRootIsDone)
{
    InjectedClockTime clock;
    TimeManager* time = clock.Install();
    GameObject& holder = Holder("Hero");
    PlayableDirector& director = NewDirector(holder);
    director.SetInitialTime(0.125);
    // Taken up again because NewDirector did this with the initial time still at 0.
    director.AwakeFromLoad(kDefaultAwakeFromLoad);
    director.SetEnabled(true);
    ASSERT_NE(nullptr, GraphOf(director));
    // Ties the director's default update mode to row 2, the row that the loop below evaluates.
    EXPECT_EQ(2u, GraphOf(director)->GetUpdatePhase());
    EXPECT_DOUBLE_EQ(1.0, RootOf(director)->m_Duration) << "the asset's duration";

    // Frames of 0.25 s in player-loop order: the director's row-2 update, then the late update.
    int frames = 0;
    // The limit of 8 lies above the 5 frames expected, so a director that does not stop ends the
    // loop and fails the check after it instead of hanging.
    for (; frames < 8 && GraphOf(director) != nullptr; ++frames)
    {
        Playable* root = RootOf(director);
        // Sixteen clock steps make one frame of 0.25 s.
        InjectedClockTime::Advance(16);
        time->Update();
        GetDirectorManager().SampleTime();
        GetDirectorManager().EvaluatePhase(2);
        // Read before the late update, since that may release the graph and the root with it. In
        // the last frame 0.875 + 0.25 = 1.125 is held at the duration, which gives exactly 1.0.
        const double reached = root->m_Time;
        GetLateBehaviourManager().Update();
        if (GraphOf(director) != nullptr)
            EXPECT_LT(reached, 1.0) << "kept until the root reaches its duration";
        else
            EXPECT_DOUBLE_EQ(1.0, reached) << "released in the frame the root got there";
    }
    EXPECT_EQ(nullptr, GraphOf(director));
    // The first frame keeps the time the root was set to; 0.375, 0.625, 0.875, then 1.
    EXPECT_EQ(5, frames);
    // Finishing does not leave the director at 1.0 as a deactivation would: stopping sets the time
    // for the next graph back to the initial time.
    EXPECT_DOUBLE_EQ(0.125, director.GetCurrentTime()) << "back to the initial time";
    EXPECT_EQ(1, director.GetResumeState());
    EXPECT_EQ(Heard(), (std::vector<std::string>{"play", "stop"}));
    // The remaining steps hand their own time steps to Evaluate and need no clock.
    clock.Remove();

    // A done root stops the graph only while the director's own wrap mode is none.
    director.Play();
    GetDirectorManager().ProcessCommands();
    // The first evaluation keeps the start time of 0.125 and the second adds 5.0, which is far
    // past the duration of 1.0 and so marks the root as done.
    for (int i = 0; i < 2; ++i)
        GraphOf(director)->Evaluate(5.0, 0, 0);
    ASSERT_NE(0u, RootOf(director)->m_Flags & kPlayableDone);
    // Changed while the graph is running and its root already done, so the late update has to look
    // at the director's current mode and not at the one the graph was built with.
    director.SetWrapMode(1);
    GetLateBehaviourManager().Update();
    EXPECT_NE(nullptr, GraphOf(director));
    director.SetWrapMode(2);
    GetLateBehaviourManager().Update();
    EXPECT_EQ(nullptr, GraphOf(director));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"play", "stop", "play", "stop"}));
}

// Each row binds the same key to something else, rebuilds, and checks what the three output kinds
// found: an Animator, an audio source, or the bound object's script wrapper.
TEST_F(PlayableDirectorTest, OutputsMeetWhatTheirKeysAreBoundTo)
{
    m_Asset->outputs = directortest::kMakeAnimation | directortest::kMakeAudio | directortest::kMakeScript;
    GameObject& bare = Holder("Bare");
    GameObject& rigged = Holder("Rigged");
    Animator& animator = AddComponent<Animator>(rigged);
    AudioSource& source = AddComponent<AudioSource>(rigged);
    GameObject& holder = Holder("Hero");
    PlayableDirector& director = NewDirector(holder);

    // The last two fields are the components expected as targets. A null bound together with an
    // animator means that the Animator itself is to be bound instead of its game object.
    struct Case
    {
        const char* name;
        Object* bound;
        Animator* animator;
        AudioSource* source;
    };
    const Case cases[] = {
        {"a game object without an Animator", &bare, nullptr, nullptr},
        {"a game object with both", &rigged, &animator, &source},
        {"the components themselves", nullptr, &animator, &source},
        {"nothing", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // For the third row this first removes the binding of the row before, then the Animator is
        // set in its place.
        director.SetBinding(m_AssetPeer, c.bound);
        if (c.bound == nullptr && c.animator != nullptr)
            director.SetBinding(m_AssetPeer, c.animator);
        // A new graph is built for each row, so the output pointers must be fetched again after
        // this. The director stays disabled throughout; a rebuild does not need it enabled.
        director.RebuildGraph();
        ASSERT_NE(nullptr, GraphOf(director));
        AnimationPlayableOutput* animation = OutputOf<AnimationPlayableOutput>(director);
        AudioPlayableOutput* audio = OutputOf<AudioPlayableOutput>(director);
        ScriptPlayableOutput* script = OutputOf<ScriptPlayableOutput>(director);
        ASSERT_TRUE(animation && audio && script);
        // The cast brings the Animator to the base class in which the output holds its target; a
        // null Animator stays null.
        EXPECT_EQ(static_cast<AnimationOutputTarget*>(c.animator), animation->GetTarget());
        // The Animator given as the binding gives no audio source.
        const bool sourceBound = c.source != nullptr && c.bound != nullptr;
        // The audio output holds an instance ID, and 0 stands for no target.
        EXPECT_EQ(sourceBound ? c.source->GetInstanceID() : 0, audio->GetTargetInstanceID());
        Object* bound = director.GetBinding(m_AssetPeer);
        // The script output receives the wrapper of whatever is bound, without asking for a
        // particular class. An unbound key gives null.
        EXPECT_EQ(bound != nullptr ? GetExistingScriptingWrapper(bound) : nullptr, script->GetUserData());
    }
    EXPECT_EQ(1u, director.GetSceneBindings().size()) << "one key, bound again in place";

    // Released graphs leave their targets: the Animator holds no output of a destroyed graph.
    director.SetBinding(m_AssetPeer, &rigged);
    director.RebuildGraph();
    AnimationPlayableOutput* animation = OutputOf<AnimationPlayableOutput>(director);
    director.ReleaseGraph();
    EXPECT_EQ(nullptr, animation->GetTarget());
    // The director clears its own handle as well, instead of keeping one that fails to resolve.
    EXPECT_TRUE(director.GetGraphHandle().IsNull());
}

// A texture output has to tell a render texture from any other bound object, and each build also
// holds two outputs that cannot be bound at all.
TEST_F(PlayableDirectorTest, TextureOutputsTakeOnlyARenderTextureAndAKindWithoutTargetsIsLoggedOnce)
{
    m_Asset->outputs = directortest::kMakeTexture | directortest::kMakeBareTexture;
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    m_Objects.push_back(texture->GetInstanceID());
    GameObject& bare = Holder("Bare");
    PlayableDirector& director = NewDirector(Holder("Hero"));
    LogCapture log;
    // The texture comes back in the last row to show that a wrong object and a null in between
    // leave nothing behind that blocks a later binding.
    const struct
    {
        Object* bound;
        InstanceID target;
    } cases[] = {{texture, texture->GetInstanceID()}, {&bare, 0}, {nullptr, 0}, {texture, texture->GetInstanceID()}};
    for (const auto& c : cases)
    {
        director.SetBinding(m_AssetPeer, c.bound);
        director.RebuildGraph();
        ASSERT_NE(nullptr, GraphOf(director));
        TexturePlayableOutput* output = OutputOf<TexturePlayableOutput>(director);
        ASSERT_NE(nullptr, output);
        EXPECT_EQ(c.target, output->GetTarget());
    }
    TexturePlayableOutput* output = OutputOf<TexturePlayableOutput>(director);
    director.ReleaseGraph();
    EXPECT_EQ(0, output->GetTarget()) << "a released graph lets go of its render texture";
    EXPECT_EQ(1, log.Count("PlayableDirector: outputs of data kind 2 have no target here and stay unbound"))
        << "two outputs over four builds: one line";
}

// The listener is reached by way of the components of a game object, so binding the object or one
// of its components has to lead to the same receivers.
TEST_F(PlayableDirectorTest, ScriptComponentsOfTheBoundGameObjectReceiveTheOutputsNotifications)
{
    m_Asset->outputs = directortest::kMakeScript;
    GameObject& listening = Holder("Listening");
    // A component that is no receiver stands beside the listener, so the search has to pass over
    // it.
    AddComponent<Animator>(listening);
    ListenerPeer& peer = AddComponent<ListenerPeer>(listening);
    auto* listener = Tarvik::New<directortest::Listener>();
    // Joined by hand in both directions: the script object points at the native peer, and the peer
    // at the script object. The director starts from native components and needs the second link
    // to get to the listener.
    listener->m_CachedPtr = &peer;
    peer.SetCachedScriptingObject(reinterpret_cast<ScriptingObjectPtr>(listener));
    GameObject& holder = Holder("Hero");
    PlayableDirector& director = NewDirector(holder);
    Tarvik::Object* notification = Tarvik::New<Tarvik::Object>();

    // Bound to the game object or to one of its components, the same listener hears each notification once.
    int32_t expected = 0;
    for (Object* bound : {static_cast<Object*>(&listening), static_cast<Object*>(&peer)})
    {
        director.SetBinding(m_AssetPeer, bound);
        director.RebuildGraph();
        ScriptPlayableOutput* output = OutputOf<ScriptPlayableOutput>(director);
        ASSERT_NE(nullptr, output);
        // Called on top of the rebuild. The count still has to rise by exactly one per push, so a
        // listener must not end up registered twice.
        director.RegisterNotificationReceivers(*output);
        output->PushNotification(RootOf(director)->GetHandle(), reinterpret_cast<ScriptingObjectPtr>(notification),
                                 nullptr);
        // Pushing only queues the notification; the listener hears it at the flush.
        output->FlushNotifications();
        EXPECT_EQ(++expected, listener->notified);
    }

    // Bound to something that is neither: no receivers.
    director.SetBinding(m_AssetPeer, m_AssetPeer);
    director.RebuildGraph();
    ScriptPlayableOutput* output = OutputOf<ScriptPlayableOutput>(director);
    output->PushNotification(RootOf(director)->GetHandle(), reinterpret_cast<ScriptingObjectPtr>(notification),
                             nullptr);
    output->FlushNotifications();
    EXPECT_EQ(expected, listener->notified);
    director.ReleaseGraph();
    // The link made by hand is taken off again before TearDown destroys the peer.
    peer.SetCachedScriptingObject(nullptr);
}

// With no output bits set the asset makes a bare root. The director then adds a script output of
// its own, keyed to the asset and fed by that root.
TEST_F(PlayableDirectorTest, AGraphWithoutOutputsGetsARootScriptOutputAndANullPlayableNone)
{
    GameObject& holder = Holder("Hero");
    PlayableDirector& director = NewDirector(holder);
    director.RebuildGraph();
    PlayableGraph* graph = GraphOf(director);
    ASSERT_NE(nullptr, graph);
    ScriptPlayableOutput* root = OutputOf<ScriptPlayableOutput>(director);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(m_AssetPeer->GetInstanceID(), root->m_ReferenceObject);
    EXPECT_EQ(RootOf(director), root->GetSourcePlayable());

    m_Asset->giveNull = true;
    LogCapture log;
    // The previous graph is given up although the new build fails, so the director ends with no
    // graph rather than with the old one.
    director.RebuildGraph();
    EXPECT_EQ(nullptr, GraphOf(director));
    EXPECT_TRUE(director.GetGraphHandle().IsNull());
    const std::vector<LogCapture::Entry> entries = log.Entries();
    // Exactly one entry, so the failed build adds no further messages after the error.
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("PlayableAsset returned a null Playable on Instantiate", entries[0].message);
    EXPECT_EQ("Modules/Director/PlayableDirector", entries[0].file);
    EXPECT_EQ(kLogTypeError, entries[0].type);
}

// The clip is destroyed while a playable still refers to it. The graph must be gone when the
// destruction returns, as no frame runs in between.
TEST_F(PlayableDirectorTest, DeletingAClipThatAPlayableUsesReleasesTheGraph)
{
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    m_Asset->clip = clip;
    GameObject& holder = Holder("Hero");
    PlayableDirector& director = NewDirector(holder);
    director.SetEnabled(true);
    ASSERT_NE(nullptr, GraphOf(director));
    // One link for the one clip in use; it is what connects the clip's deletion to this director.
    EXPECT_EQ(1u, director.GetAssetUsers().GetLinkCount());
    // Cleared first, so that a rebuild could not take up the clip being destroyed.
    m_Asset->clip = nullptr;
    DestroyObjectHighLevel(clip);
    EXPECT_EQ(nullptr, GraphOf(director));
    EXPECT_EQ(0u, director.GetAssetUsers().GetLinkCount());
}

// The setter takes any object, so the check is what sorts out a wrong one. A proper asset has to
// pass through it unchanged.
TEST_F(PlayableDirectorTest, TheConsistencyCheckClearsAnAssetThatIsNoPlayableAsset)
{
    GameObject& holder = Holder("Hero");
    PlayableDirector& director = NewDirector(holder);
    director.CheckConsistency();
    EXPECT_EQ(m_AssetPeer, director.GetPlayableAsset());
    director.SetPlayableAsset(&holder);
    director.CheckConsistency();
    EXPECT_EQ(nullptr, director.GetPlayableAsset());
}

// Writes the old layout with a chosen version number and reads it into a current director, which
// must convert the wrap mode and turn the scene references into bindings.
TEST_F(PlayableDirectorTest, OldStoredFormsReadTheirWrapModeAndSceneReferences)
{
    GameObject& target = Holder("Target");
    GameObject& other = Holder("Other");
    struct Case
    {
        int version;
        int32_t extrapolation;
        int32_t wrapMode;
        bool referencesRead;
    };
    // A stored 1 stays 1 in version 1 and becomes 2 in version 2. Version 3 ignores both old
    // fields: the wrap mode stays at its default of 2, and the stored 0 could not be mistaken for
    // that.
    for (const Case& c : {Case{1, 1, 1, true}, Case{2, 1, 2, true}, Case{3, 0, 2, false}})
    {
        SCOPED_TRACE(c.version);
        OldDirector old;
        old.version = c.version;
        old.extrapolationMode = c.extrapolation;
        OldSceneReferences empty;
        empty.asset = &other;
        old.references.push_back(empty);
        OldSceneReferences bound;
        bound.asset = m_AssetPeer;
        // Two game objects under one key: the first is the one expected to be bound, the second is
        // there to show that it does not replace it.
        bound.sceneReferences.push_back(PPtr<GameObject>(&target));
        bound.sceneReferences.push_back(PPtr<GameObject>(&other));
        old.references.push_back(bound);

        PlayableDirector& read = *CreateObjectFromCode<PlayableDirector>();
        // The type tree comes from the old struct too, so the reader finds the fields by their
        // stored names rather than by today's layout.
        transfertest::ReadTolerant(read, "PlayableDirector", transfertest::WriteFast(old),
                                   transfertest::BuildTree(old, "PlayableDirector"));
        EXPECT_EQ(c.wrapMode, read.GetWrapMode());
        EXPECT_EQ(c.referencesRead ? &target : nullptr, read.GetBinding(m_AssetPeer));
        EXPECT_EQ(nullptr, read.GetBinding(&other)) << "an empty list binds nothing";
        DestroyObjectHighLevel(&read);
    }
}

// Covers both ways of reading, the fast one and the tolerant one with a type tree, since each has
// to leave the table sorted.
TEST_F(PlayableDirectorTest, ExposedReferencesAreSortedByNameAfterEveryRead)
{
    PlayableDirector& written = *CreateObjectFromCode<PlayableDirector>();
    PlayableDirector& read = *CreateObjectFromCode<PlayableDirector>();
    // Out of order as stored; written through a director whose table was filled by hand.
    auto& table = const_cast<dynamic_array<ExposedReference>&>(written.GetExposedReferences());
    for (int32_t name : {30, 10, 20})
        table.push_back(ExposedReference{name, PPtr<Object>(m_AssetPeer)});
    const std::vector<uint8_t> bytes = transfertest::WriteFast(written);
    transfertest::ReadFast(read, bytes);
    ASSERT_EQ(3u, read.GetExposedReferences().size());
    for (size_t i = 0; i < 3; ++i)
    {
        // The names 30, 10, 20 come back as 10, 20, 30: index 0 gives 10 * 1, index 2 gives 10 *
        // 3.
        EXPECT_EQ(int32_t(10 * (i + 1)), read.GetExposedReferences()[i].name);
        EXPECT_EQ(m_AssetPeer, static_cast<Object*>(read.GetExposedReferences()[i].object));
    }
    const TypeTree tree = transfertest::BuildTree(written, "PlayableDirector");
    PlayableDirector& tolerant = *CreateObjectFromCode<PlayableDirector>();
    transfertest::ReadTolerant(tolerant, "PlayableDirector", bytes, tree);
    ASSERT_EQ(3u, tolerant.GetExposedReferences().size());
    EXPECT_EQ(10, tolerant.GetExposedReferences()[0].name);
    // These directors sit on no game object and are not in the fixture's list, so the test
    // destroys them itself.
    DestroyObjectHighLevel(&tolerant);
    DestroyObjectHighLevel(&read);
    DestroyObjectHighLevel(&written);
}

// The director's texture output on Mesa: its material effect fills the bound render texture when the director
// renders its image, and nothing once the graph is released.
class DirectorTextureOutputGLESTest : public rendertargettest::RenderTargetGLESTest
{
protected:
    // The base fixture comes first because it sets up the graphics device; after that the asset is
    // prepared as in the other fixture, with its own ID as the key.
    void SetUp() override
    {
        rendertargettest::RenderTargetGLESTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Director Texture Tests Domain",
            std::initializer_list<const char*>{ZorvaEngine::kDirectorModuleImage, directortest::kTestImage});
        SetIsWorldPlaying(true);
        m_Asset = ZorvaEngine::ScriptableObject::CreateInstance<TimelineAsset>();
        m_AssetPeer = static_cast<Object*>(m_Asset->m_CachedPtr);
        m_Asset->key = m_AssetPeer->GetInstanceID();
    }
    void TearDown() override
    {
        // Null if the test ended before it made the game object. Destroying the holder before the
        // asset takes the director away while its asset still exists.
        if (m_Holder != nullptr)
            DestroyObjectHighLevel(m_Holder);
        DestroyObjectHighLevel(m_AssetPeer);
        GetDirectorManager().ProcessCommands();
        m_Scripts.reset();
        rendertargettest::RenderTargetGLESTest::TearDown();
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    TimelineAsset* m_Asset = nullptr;
    Object* m_AssetPeer = nullptr;
    GameObject* m_Holder = nullptr;
};

// Green is drawn over a red clear, so a pixel tells at once whether the effect ran.
TEST_F(DirectorTextureOutputGLESTest, TheMaterialEffectFillsTheBoundRenderTextureWhenTheDirectorRendersItsImage)
{
    Material* effect = New(Load("shader Test/Flat\nsubshader\npass\nvariant color.glsl\n"));
    const int32_t colour = GetPropertyID("_Color");
    effect->SetColor(colour, ColorRGBAf(0, 1, 0, 1));
    m_Asset->outputs = directortest::kMakeTexture;
    m_Asset->effect = effect;
    RenderTexture& target = Target(16, 16);
    // Leaves the target as the active render texture, so a test that checks the active one has to
    // reset it afterwards.
    const auto clear = [this, &target] {
        RenderTexture::SetActive(&target);
        m_Device->Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    };
    clear();
    ASSERT_EQ((rendertargettest::Pixel{255, 0, 0, 255}), Read(target, 8, 8));

    m_Holder = &NewGameObject("Screen");
    PlayableDirector& director = AddComponent<PlayableDirector>(*m_Holder);
    director.SetEnabled(false);
    director.SetPlayableAsset(m_AssetPeer);
    // Bound before the enable step, so the graph built there finds its target at once.
    director.SetBinding(m_AssetPeer, &target);
    director.SetEnabled(true);
    ASSERT_NE(nullptr, director.GetGraphHandle().Resolve());
    ASSERT_TRUE(director.GetGraphHandle().Resolve()->IsPlaying());
    // Gives the check below a known state: drawing must switch to the target and then return to
    // null.
    RenderTexture::SetActive(nullptr);
    // Row 6 is where the texture output draws; the loop further down shows that rows 0 to 5 leave
    // the texture alone.
    GetDirectorManager().EvaluatePhase(6);
    EXPECT_EQ(nullptr, RenderTexture::GetActive(0)) << "the drawing target is put back";
    // The first pixel, the middle and the last pixel of the 16 by 16 target, to show that the
    // effect covers the whole surface.
    for (const auto& at : {std::array<int32_t, 2>{0, 0}, std::array<int32_t, 2>{8, 8}, std::array<int32_t, 2>{15, 15}})
        EXPECT_EQ((rendertargettest::Pixel{0, 255, 0, 255}), Read(target, at[0], at[1])) << at[0] << " " << at[1];

    // The rows before it draw nothing into the texture; a released graph draws nothing either.
    clear();
    for (int row = 0; row < 6; ++row)
        GetDirectorManager().EvaluatePhase(row);
    EXPECT_EQ((rendertargettest::Pixel{255, 0, 0, 255}), Read(target, 8, 8));
    director.ReleaseGraph();
    // The same row that drew before, now without a graph: the red of the last clear has to remain.
    GetDirectorManager().EvaluatePhase(6);
    EXPECT_EQ((rendertargettest::Pixel{255, 0, 0, 255}), Read(target, 8, 8));
}
} // namespace
