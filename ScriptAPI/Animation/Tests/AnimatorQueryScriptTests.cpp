// What scripts read of an Animator: bound playables, layers, the state records and clip lists of a layer, and
// float parameters set by name; an Animator without a controller answers the empty values and raises nothing.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/Director/Tests/AnimatorControllerPlayableTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Animation/Animator.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace animatorquerybehaviours
{
// An Animator made on an engine object is queried through its script wrapper, and the answers are
// compared with what the engine side was given. The fixture opens a script domain with the
// animation module and with this image, which holds three small behaviour classes for the lookup
// by type. Controllers are built in code, bound with Prepare and, where a state has to be playing,
// advanced by evaluating the Animator's private graph by hand. Parameter changes therefore show in
// the clip lists only after the next Evaluate. Other tests leave out the controller or destroy the
// native component to see the empty answers and the exceptions.
constexpr const char* kTestImage = "AnimatorQueryScriptTests.dll";

// Stepper and Watcher are siblings under StateMachineBehaviour, so a query for one must leave out
// the other while a query for the base finds both.
class Stepper : public ZorvaEngine::StateMachineBehaviour
{
    TARVIK_CLASS(Stepper, ZorvaEngine::StateMachineBehaviour)
};
class Watcher : public ZorvaEngine::StateMachineBehaviour
{
    TARVIK_CLASS(Watcher, ZorvaEngine::StateMachineBehaviour)
};
// No controller lists one.
class Absent : public ZorvaEngine::StateMachineBehaviour
{
    TARVIK_CLASS(Absent, ZorvaEngine::StateMachineBehaviour)
};
} // namespace animatorquerybehaviours

// The image, namespace and class name given here are the ones NewBehaviour looks up, so the three
// strings have to stay in step with it.
TARVIK_REGISTER(animatorquerybehaviours::Stepper, animatorquerybehaviours::kTestImage, "Tests", "Stepper") {}
TARVIK_REGISTER(animatorquerybehaviours::Watcher, animatorquerybehaviours::kTestImage, "Tests", "Watcher") {}
TARVIK_REGISTER(animatorquerybehaviours::Absent, animatorquerybehaviours::kTestImage, "Tests", "Absent") {}

namespace
{
namespace animatorquerytest
{
using animatorquerybehaviours::kTestImage;
using animatorquerybehaviours::Stepper;

class AnimatorQueryScriptTest : public controllerplayabletest::ControllerPlayableTest
{
protected:
    void SetUp() override
    {
        controllerplayabletest::ControllerPlayableTest::SetUp();
        // Both images are needed: the module's for the Animator's script class, the test's for the
        // behaviours.
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Animator Query Script Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kAnimationModuleImage, kTestImage});
        m_Object = &NewGameObject("hero");
        m_Native = &AddComponent<Animator>(*m_Object);
        // The wrapper is made for the native component and then checked against the script class;
        // a wrapper of another class would come out null and stop the test at the assertion.
        m_Animator = Tarvik::As<ZorvaEngine::Animator>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(m_Native)));
        ASSERT_NE(nullptr, m_Animator);
    }
    void TearDown() override
    {
        // The Animator goes before the behaviours its controller may list, and the director's
        // queued commands are run while the script domain is still open. The domain closes next
        // and the base fixture last, the reverse of SetUp.
        DestroyGameObject(*m_Object);
        for (MonoBehaviour* behaviour : m_Behaviours)
            DestroyObjectHighLevel(behaviour);
        GetDirectorManager().ProcessCommands();
        m_Scripts.reset();
        controllerplayabletest::ControllerPlayableTest::TearDown();
    }

    // One state "Blend" mixing "Left" and "Right" by the float "Mix" (0.5 at start), stepped once.
    void PlayTwoClipBlend()
    {
        NewClip("Left", 1.0f, 0.0f, -1.0f, 0.0f, 0.0f);
        NewClip("Right", 1.0f, 0.0f, 1.0f, 0.0f, 0.0f);
        controllerwriter::MotionDescription blend;
        blend.kind = controllerwriter::MotionDescription::kBlend1d;
        blend.parameter = "Mix";
        // With Mix at 0.5, halfway between the thresholds 0 and 1, each clip weighs 0.5. At 1 the
        // right clip weighs 1 and the left one 0.
        blend.thresholds = {0.0f, 1.0f};
        blend.children = {controllerplayabletest::ClipMotion(0), controllerplayabletest::ClipMotion(1)};
        m_Native->SetRuntimeAnimatorController(
            NewController({controllerplayabletest::StateOf("Blend", blend)},
                          {{"Mix", kestrane::kFloatType, 0.5f}}, {m_Clips[0], m_Clips[1]}));
        // Prepare has to come before the private graph is resolved and evaluated on the next line.
        ASSERT_TRUE(m_Native->Prepare());
        // A step of 0.1 seconds into clips one second long moves the state's normalized time off
        // zero, which the tests check.
        m_Native->GetPrivateGraph().Resolve()->Evaluate(0.1, 0, 0);
    }

    // Reads the list's change counter from its raw bytes at the offset the list type publishes.
    // The tests use it to see that filling a list counts as a change, as it would for a script
    // enumerating that list.
    static int32_t VersionOf(Tarvik::List<ZorvaEngine::AnimatorClipInfo>* list)
    {
        int32_t version = 0;
        std::memcpy(&version, reinterpret_cast<const char*>(list) + Tarvik::List<ZorvaEngine::AnimatorClipInfo>::kVersionOffset,
                    sizeof(version));
        return version;
    }

    MonoBehaviour& NewBehaviour(const char* className)
    {
        MonoBehaviour* host = CreateObjectFromCode<MonoBehaviour>();
        // The behaviour sits on no game object; binding it to the script class by name is what
        // gives it a script instance.
        host->GetManagedMonoReference().SetScriptByClass(*host, ScriptingClassLookup(kTestImage, "Tests", className));
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_NE(nullptr, host->GetInstance()) << className;
        // No game object owns these, so TearDown destroys them from this list.
        m_Behaviours.push_back(host);
        return *host;
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::vector<MonoBehaviour*> m_Behaviours;
    GameObject* m_Object = nullptr;
    Animator* m_Native = nullptr;
    ZorvaEngine::Animator* m_Animator = nullptr;
};

TEST_F(AnimatorQueryScriptTest, AnAnimatorWithoutControllerAnswersEmptyValuesAndRaisesNothing)
{
    Tarvik::String* speed = Tarvik::String::New("Speed");
    // Setting a parameter with no controller is ignored without an exception.
    EXPECT_EQ("", scriptingtest::RaisedBy([&] { m_Animator->SetFloat(speed, 2.0f); }).className);
    EXPECT_FALSE(m_Animator->get_hasBoundPlayables());
    EXPECT_EQ(0, m_Animator->get_layerCount());
    // With no controller there is no layer 0 either, and the answer is -1, which cannot be taken
    // for a real weight of 0.
    EXPECT_FLOAT_EQ(-1.0f, m_Animator->GetLayerWeight(0));
    const ZorvaEngine::AnimatorStateInfo active = m_Animator->GetActiveStateInfo(0);
    const ZorvaEngine::AnimatorStateInfo none{};
    // Comparing the bytes covers every field of the record, including those without an accessor.
    EXPECT_EQ(0, std::memcmp(&none, &active, sizeof(none))) << "a record of zeros";
    EXPECT_EQ(0, m_Animator->GetActiveClipInfoCount(0));

    auto* clips = Tarvik::New<Tarvik::List<ZorvaEngine::AnimatorClipInfo>>(4);
    // A stale entry, so that an empty answer can be told from a list that was never touched.
    clips->Add(ZorvaEngine::AnimatorClipInfo{7, 1.0f});
    const int32_t version = VersionOf(clips);
    m_Animator->GetActiveClipInfo(0, clips);
    EXPECT_EQ(0, clips->Count()) << "the list holds what the engine found: nothing";
    // Filling counts as one change of the list, even when the result is nothing.
    EXPECT_EQ(version + 1, VersionOf(clips));

    // The list is checked although there is no controller, so a null argument is not hidden by the
    // empty answer.
    const scriptingtest::RaisedException nullList =
        scriptingtest::RaisedBy([&] { m_Animator->GetUpcomingClipInfo(0, nullptr); });
    EXPECT_EQ("ArgumentNullException", nullList.className);
    const scriptingtest::RaisedException nullType =
        scriptingtest::RaisedBy([&] { m_Animator->InternalGetBehaviours(nullptr); });
    EXPECT_EQ("ArgumentNullException", nullType.className);
    EXPECT_EQ("type", nullType.paramName);

    // Only the native component goes. The script object in m_Animator stays but has nothing behind
    // it, so the same kinds of call that answered quietly above now raise.
    DestroyComponent(*m_Native);
    // The plus sign turns each lambda into a plain function pointer. Without it the four would
    // have four different types and could not share one list.
    for (auto call : {+[](ZorvaEngine::Animator* a) { a->SetFloat(Tarvik::String::New("Speed"), 1.0f); },
                      +[](ZorvaEngine::Animator* a) { (void)a->get_layerCount(); },
                      +[](ZorvaEngine::Animator* a) { (void)a->get_hasBoundPlayables(); },
                      +[](ZorvaEngine::Animator* a) { (void)a->GetActiveStateInfo(0); }})
        EXPECT_EQ("NullReferenceException", scriptingtest::RaisedBy([&] { call(m_Animator); }).className);
}

TEST_F(AnimatorQueryScriptTest, APlayingBlendReportsItsLayerStateAndBothClips)
{
    PlayTwoClipBlend();
    EXPECT_TRUE(m_Animator->get_hasBoundPlayables());
    EXPECT_EQ(1, m_Animator->get_layerCount());
    EXPECT_FLOAT_EQ(1.0f, m_Animator->GetLayerWeight(0)) << "the base layer";

    const ZorvaEngine::AnimatorStateInfo active = m_Animator->GetActiveStateInfo(0);
    // The record identifies the state by the hash of its name, made by the same function scripts
    // call.
    EXPECT_EQ(ZorvaEngine::Animator::StringToHash(Tarvik::String::New("Blend")), active.get_stateHash());
    EXPECT_GT(active.get_normalizedTime(), 0.0f);
    EXPECT_FLOAT_EQ(1.0f, active.get_speed());
    const ZorvaEngine::AnimatorStateInfo upcoming = m_Animator->GetUpcomingStateInfo(0);
    const ZorvaEngine::AnimatorStateInfo none{};
    EXPECT_EQ(0, std::memcmp(&none, &upcoming, sizeof(none))) << "no transition: a record of zeros";

    EXPECT_EQ(2, m_Animator->GetActiveClipInfoCount(0));
    auto* clips = Tarvik::New<Tarvik::List<ZorvaEngine::AnimatorClipInfo>>(8);
    // Three entries for an answer of two: the first two are overwritten, and the third shows
    // whether anything past the new count is touched.
    for (int32_t i = 0; i < 3; ++i)
        clips->Add(ZorvaEngine::AnimatorClipInfo{7, 3.0f});
    // Kept to see later that the list still uses the same array, since 2 results fit into a
    // capacity of 8.
    Tarvik::Array<ZorvaEngine::AnimatorClipInfo>* items = clips->Items();
    const int32_t version = VersionOf(clips);
    m_Animator->GetActiveClipInfo(0, clips);
    EXPECT_EQ(items, clips->Items()) << "an array long enough is kept";
    ASSERT_EQ(2, clips->Count());
    EXPECT_EQ(version + 1, VersionOf(clips));
    // Read from the array itself, because index 2 is beyond the list's count by now.
    EXPECT_EQ(7, items->Items()[2].m_ClipInstanceID) << "only the size and the elements up to it are written";
    EXPECT_FLOAT_EQ(3.0f, items->Items()[2].get_weight());
    float total = 0.0f;
    for (int32_t i = 0; i < 2; ++i)
    {
        ZorvaEngine::AnimationClip* clip = (*clips)[i].get_clip();
        ASSERT_NE(nullptr, clip);
        // The clips come in the order of the blend's children, Left and then Right.
        EXPECT_EQ(m_Clips[i], clip->GetCachedPtr()) << "clip " << i << " is the blend's own";
        EXPECT_NEAR(0.5f, (*clips)[i].get_weight(), 1e-5f);
        total += (*clips)[i].get_weight();
    }
    EXPECT_NEAR(1.0f, total, 1e-5f);

    // Room for 1 with 2 results forces a new array. Its capacity is 2, so the list does not grow
    // by doubling or in larger steps here.
    auto* shorter = Tarvik::New<Tarvik::List<ZorvaEngine::AnimatorClipInfo>>(1);
    m_Animator->GetActiveClipInfo(0, shorter);
    EXPECT_EQ(2, shorter->Capacity()) << "a short array is replaced by one of exactly the count";
    EXPECT_EQ(2, shorter->Count());

    m_Animator->SetFloat(Tarvik::String::New("Mix"), 1.0f);
    // The new value of Mix changes the weights only when the graph is evaluated again. The left
    // clip then weighs 0 and is left out of the list instead of being reported with no weight.
    m_Native->GetPrivateGraph().Resolve()->Evaluate(0.1, 0, 0);
    m_Animator->GetActiveClipInfo(0, clips);
    ASSERT_EQ(1, clips->Count()) << "only the right clip weighs";
    EXPECT_EQ(m_Clips[1], clips->Items()->Items()[0].get_clip()->GetCachedPtr());
}

// A second graph's controller bound beside the Animator's own: a trigger set by name reaches both.
TEST_F(AnimatorQueryScriptTest, ATriggerSetByNameReachesEveryControllerPlayable)
{
    AnimationClip* clip = NewClip("Still", 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // Both controllers declare the same trigger, so one name is valid in each of them.
    const std::vector<controllerwriter::ParameterDescription> jump = {{"Jump", kestrane::kTriggerType, 0.0f}};
    m_Native->SetRuntimeAnimatorController(
        NewController({controllerplayabletest::StateOf("Idle", controllerplayabletest::ClipMotion(0))}, jump, {clip}));
    AnimatorControllerPlayable* other =
        NewPlayable(NewController({controllerplayabletest::StateOf("Idle", controllerplayabletest::ClipMotion(0))}, jump, {clip}));
    // This output lies in the fixture's graph and names the Animator as its target. That link is
    // what makes the second controller playable one of the Animator's own.
    AnimationPlayableOutput* output = CreateAnimationPlayableOutput(*m_Graph, "other");
    output->SetSourcePlayable(other);
    output->SetTarget(m_Native);
    ASSERT_TRUE(m_Native->Prepare());
    // One playable from the Animator's controller and one from the other graph. Without this check
    // the loops below could pass on a single playable.
    ASSERT_EQ(2u, m_Native->GetControllerPlayables().size());

    const auto jumpOf = [](AnimatorControllerPlayable& playable)
    {
        // Two things must hold: the parameter was found and its value is true. A playable without
        // the parameter therefore reads as not set. The number is the hash of "Jump".
        bool value = false;
        return playable.GetBool(uint32_t(125937960), value) == kParameterDone && value;
    };
    // Nothing evaluates a graph between setting and reading, so no state machine can use up the
    // trigger before it is read.
    m_Animator->SetTrigger(Tarvik::String::New("Jump"));
    for (AnimatorControllerPlayable* playable : m_Native->GetControllerPlayables())
        EXPECT_TRUE(jumpOf(*playable)) << "hash 125937960 set in each";
    m_Animator->ResetTrigger(Tarvik::String::New("Jump"));
    for (AnimatorControllerPlayable* playable : m_Native->GetControllerPlayables())
        EXPECT_FALSE(jumpOf(*playable));
    // The output belongs to another graph than the Animator's own, so its link is dropped before
    // TearDown destroys the Animator.
    output->SetTarget(nullptr);
}

TEST_F(AnimatorQueryScriptTest, BehavioursAreAnsweredByTheirScriptClass)
{
    AnimationClip* clip = NewClip("Still", 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    AnimatorController* controller =
        NewController({controllerplayabletest::StateOf("Idle", controllerplayabletest::ClipMotion(0))}, {}, {clip});
    dynamic_array<PPtr<MonoBehaviour>> behaviours(kMemAnimation);
    // The watcher stands between the two steppers, so a search that stopped at the first mismatch
    // would find only one.
    for (const char* name : {"Stepper", "Watcher", "Stepper"})
        behaviours.push_back(PPtr<MonoBehaviour>(&NewBehaviour(name)));
    StateMachineBehaviourVectorDescription ranges;
    std::pair<StateKey, StateRange> range;
    // The ranges are keyed by the hash of the state's full path, layer name included, together
    // with the layer's index.
    range.first.m_StateID = controllerplayabletest::Hash("Base.Idle");
    range.first.m_LayerIndex = 0;
    // Start 0 and count 3 select entries 0 to 2 of the index list filled below, and those entries
    // in turn point into the behaviours.
    range.second.m_StartIndex = 0;
    range.second.m_Count = 3;
    ranges.m_StateMachineBehaviourRanges.push_back(range);
    for (uint32_t index : {0u, 1u, 2u})
        ranges.m_StateMachineBehaviourIndices.push_back(index);
    // Done before the controller is given to the Animator, so that the behaviours are already
    // there when Prepare binds it.
    controller->SetStateMachineBehaviours(behaviours, ranges);
    m_Native->SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(m_Native->Prepare());

    Tarvik::ArrayBase* steppers = m_Animator->InternalGetBehaviours(Stepper::StaticClass()->GetSystemType());
    ASSERT_NE(nullptr, steppers);
    EXPECT_EQ(Stepper::StaticClass(), steppers->ElementClass()) << "an array of the type's class";
    ASSERT_EQ(2, steppers->Length()) << "both steppers and not the watcher";
    // The cast to a typed array relies on the element class checked just above.
    auto* found = static_cast<Tarvik::Array<Stepper*>*>(steppers);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_NE(nullptr, Tarvik::As<Stepper>(found->Items()[i])) << i;
    Tarvik::ArrayBase* machines =
        m_Animator->InternalGetBehaviours(ZorvaEngine::StateMachineBehaviour::StaticClass()->GetSystemType());
    ASSERT_NE(nullptr, machines);
    EXPECT_EQ(3, machines->Length()) << "the base class answers every behaviour";
    Tarvik::ArrayBase* none =
        m_Animator->InternalGetBehaviours(animatorquerybehaviours::Absent::StaticClass()->GetSystemType());
    ASSERT_NE(nullptr, none) << "no match is an empty array, not null";
    // The empty array still has the class that was asked for, so a caller can cast it just like a
    // filled one.
    EXPECT_EQ(0, none->Length());
    EXPECT_EQ(animatorquerybehaviours::Absent::StaticClass(), none->ElementClass());
}

TEST_F(AnimatorQueryScriptTest, AClipInfoOfIdZeroOrOfAGoneClipHasNoClip)
{
    // Id zero stands for no clip, so no lookup can succeed.
    EXPECT_EQ(nullptr, (ZorvaEngine::AnimatorClipInfo{0, 1.0f}).get_clip());
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    // The id is kept because it has to be used again after the clip itself is gone.
    const int32_t id = clip->GetInstanceID();
    ZorvaEngine::AnimationClip* wrapper = (ZorvaEngine::AnimatorClipInfo{id, 1.0f}).get_clip();
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(clip, wrapper->GetCachedPtr());
    DestroyObjectHighLevel(clip);
    // The record stores just the number and looks the clip up on each call, so a record made from
    // an old id gives null and not a wrapper without a clip.
    EXPECT_EQ(nullptr, (ZorvaEngine::AnimatorClipInfo{id, 1.0f}).get_clip());
}
} // namespace animatorquerytest
} // namespace
