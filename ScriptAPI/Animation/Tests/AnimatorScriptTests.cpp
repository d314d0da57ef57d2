// The animator and legacy animation as scripts see them: names hash as the animator's CRC-32, bool and
// trigger parameters reach the animator's own controller, and the legacy player answers its default clip,
// plays, enumerates and finds its states by name and index.

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorOverrideController.h"
#include "Modules/Animation/Tests/AnimatorParameterTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Animation/Animator.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Native components and clips are made on the engine side, and their script wrappers are then
// called as a script would call them, with results checked on both sides. Each test has its own
// script domain with the animation module and one game object, m_Object, that carries the
// component under test. Native and wrapper are two objects with separate lifetimes: several tests
// destroy the native one and go on using the wrapper to see it answer null or raise. Clips and
// extra objects made in a test body are destroyed there, since TearDown removes only m_Object.
class AnimatorScriptTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Animation Script Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kAnimationModuleImage});
        m_Object = &NewGameObject("window");
    }
    void TearDown() override
    {
        // The object and its components are destroyed while the script domain that holds their
        // wrappers is still open.
        DestroyGameObject(*m_Object);
        m_Scripts.reset();
        EngineTest::TearDown();
    }
    // N is the native component to add and T the script class its wrapper should have. The result
    // is null when the wrapper is of another class.
    template <class T, class N> T* AddScript()
    {
        N& native = AddComponent<N>(*m_Object);
        return Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    GameObject* m_Object = nullptr;
};

TEST_F(AnimatorScriptTest, NamesHashAsCrc32OfTheirBytes)
{
    struct Case
    {
        const char* name; // null for a null string
        // Scripts see the hash as a signed number, so a CRC with its top bit set turns negative:
        // 0xCBF43926 is 3421780262 unsigned and -873187034 here.
        int32_t hash;
    };
    // CRC-32 check values: "123456789" is 0xCBF43926, "a" is 0xE8B7BE43.
    const Case cases[] = {{nullptr, 0},
                          {"", 0},
                          {"123456789", static_cast<int32_t>(0xCBF43926u)},
                          {"a", static_cast<int32_t>(0xE8B7BE43u)},
                          {"Speed", -823668238},
                          {"Jump", 125937960}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name == nullptr ? "null" : c.name);
        // The null case passes a null string and not an empty one; both are expected to hash to 0.
        Tarvik::String* name = c.name == nullptr ? nullptr : Tarvik::String::New(c.name);
        EXPECT_EQ(c.hash, ZorvaEngine::Animator::StringToHash(name));
    }
}

TEST_F(AnimatorScriptTest, ParametersSetByNameReachTheAnimatorsOwnControllerOnly)
{
    using animatorparametertest::BoolOf;
    auto* animator = AddScript<ZorvaEngine::Animator, Animator>();
    ASSERT_NE(nullptr, animator) << "the native animator's wrapper is a script animator";
    // The wrapper leads back to its native animator, which lets values set by the script be read
    // on the engine side.
    Animator& native = *static_cast<Animator*>(animator->GetCachedPtr());
    Tarvik::String* open = Tarvik::String::New("Open");
    Tarvik::String* hide = Tarvik::String::New("Hide");
    // Set before there is a controller. The values are dropped and not kept for later, which is
    // checked again once a controller with both names is in place.
    animator->SetBool(open, true);
    animator->SetTrigger(hide);
    // The native call tells by its result that nothing was bound, while the script calls above
    // pass silently.
    EXPECT_EQ(Animator::kNoBoundOutputs, native.SetTrigger(Animator::StringToHash("Hide")))
        << "without a controller nothing is kept";

    animatorparametertest::ParameterControllers controllers;
    controllers.Give(native, {animatorparametertest::Bool("Open"), animatorparametertest::Trigger("Hide")});
    GameObject& other = NewGameObject("other");
    Animator& second = AddComponent<Animator>(other);
    // The second animator has a parameter of the same name, so a value kept by name across
    // animators would show up there.
    controllers.Give(second, {animatorparametertest::Bool("Open")});
    EXPECT_FALSE(BoolOf(native, "Open")) << "what was set before the controller is gone";
    animator->SetBool(open, true);
    EXPECT_TRUE(BoolOf(native, "Open"));
    EXPECT_FALSE(BoolOf(second, "Open")) << "each animator's controller holds its own";
    animator->SetTrigger(hide);
    EXPECT_TRUE(BoolOf(native, "Hide"));
    EXPECT_TRUE(BoolOf(native, "Open")) << "a trigger is not the bool of another name";
    animator->ResetTrigger(hide);
    EXPECT_FALSE(BoolOf(native, "Hide"));
    // Setting false after true shows that the value is passed on, not merely that the call
    // switches the parameter on.
    animator->SetBool(open, false);
    EXPECT_FALSE(BoolOf(native, "Open"));
    DestroyGameObject(other);
}

TEST_F(AnimatorScriptTest, TheLegacyPlayerAnswersItsDefaultClipWhoseLengthIsItsKeysEnd)
{
    Animation& native = AddComponent<Animation>(*m_Object);
    auto* animation =
        Tarvik::As<ZorvaEngine::Animation>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
    ASSERT_NE(nullptr, animation);
    EXPECT_EQ(nullptr, animation->get_clip()) << "no default clip";
    // Playing without a default clip answers false and raises nothing.
    EXPECT_FALSE(animation->Play());
    EXPECT_FALSE(animation->get_isPlaying());

    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    AnimationCurve alpha;
    // Keys at 0.1 and 0.4 give a length of 0.4, the time of the last key, and not the 0.3 between
    // them.
    alpha.AddKey(Keyframe(0.1f, 0.0f));
    alpha.AddKey(Keyframe(0.4f, 1.0f));
    clip->AddFloatCurve(alpha, "", nullptr, "m_Alpha");
    // SetClip only names the default. The clip was not added to the player with AddClip, so there
    // is no state to play and Play answers false below.
    native.SetClip(clip);
    ZorvaEngine::AnimationClip* scripted = animation->get_clip();
    ASSERT_NE(nullptr, scripted) << "the clip's wrapper";
    EXPECT_EQ(scripted, animation->get_clip()) << "one wrapper per clip";
    EXPECT_FLOAT_EQ(0.4f, scripted->get_length()) << "the end of its keys";
    EXPECT_FALSE(animation->Play()) << "a default clip without its state";
    EXPECT_FALSE(animation->get_isPlaying());

    // The player's default still named this clip, yet the getter now answers null. The wrapper the
    // script kept outlives the clip and raises when used.
    DestroyObjectHighLevel(clip);
    EXPECT_EQ(nullptr, animation->get_clip()) << "a destroyed clip is none";
    EXPECT_EQ("NullReferenceException", scriptingtest::RaisedBy([&] { scripted->get_length(); }).className);
}

// Each legacy clip has a state named as the clip; a script picks a state's clip as the default and plays it.
// A state the player made again is gone for the scripts that kept it.
TEST_F(AnimatorScriptTest, TheLegacyPlayersStatesGiveTheirClipsToPlayAsTheDefault)
{
    Animation& native = AddComponent<Animation>(*m_Object);
    auto* animation =
        Tarvik::As<ZorvaEngine::Animation>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
    ASSERT_NE(nullptr, animation);
    std::vector<AnimationClip*> clips;
    for (const char* name : {"open", "close"})
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        // The name is set before the clip is added, because the state takes its name from the
        // clip.
        clip->SetName(name);
        clip->SetLegacy(true);
        native.AddClip(clip);
        clips.push_back(clip);
    }
    // The whole name has to match: "opened" does not find the state "open".
    EXPECT_EQ(nullptr, animation->get_Item(Tarvik::String::New("opened")));
    ZorvaEngine::AnimationState* close = animation->get_Item(Tarvik::String::New("close"));
    ASSERT_NE(nullptr, close);
    EXPECT_EQ(close, animation->get_Item(Tarvik::String::New("close"))) << "one wrapper per state";
    // The clip goes from state to script wrapper and back into the player, and the native side
    // must end up with the very clip added second.
    animation->set_clip(close->get_clip());
    EXPECT_EQ(clips[1], native.GetClip());
    // Play without a name plays the default clip, which works here because that clip has a state.
    EXPECT_TRUE(animation->Play());
    EXPECT_TRUE(animation->get_isPlaying());
    EXPECT_TRUE(native.GetState("close")->IsEnabled());
    animation->Stop();
    EXPECT_FALSE(animation->get_isPlaying());
    animation->set_clip(nullptr);
    EXPECT_EQ(nullptr, native.GetClip());

    // Adding one more clip makes the player build its states again, including those for the clips
    // it already had.
    AnimationClip* third = CreateObjectFromCode<AnimationClip>();
    third->SetLegacy(true);
    native.AddClip(third);
    // The script object is still there but its state is not, which the conversion to bool reports
    // as false.
    EXPECT_FALSE(ZorvaEngine::TrackedReference::op_Implicit(close)) << "the states were made again";
    // Using the kept state raises instead of quietly reaching the new state of the same name.
    const scriptingtest::RaisedException raised = scriptingtest::RaisedBy([&] { close->get_clip(); });
    EXPECT_EQ("NullReferenceException", raised.className);
    EXPECT_EQ("GetRef", raised.message);
    for (AnimationClip* clip : clips)
        DestroyObjectHighLevel(clip);
    DestroyObjectHighLevel(third);
}

// Three states by name and index: the enumerator walks exactly those, again from the first after a reset.
TEST_F(AnimatorScriptTest, TheLegacyPlayerPlaysEnumeratesAndFindsItsStatesByName)
{
    Animation& native = AddComponent<Animation>(*m_Object);
    auto* animation =
        Tarvik::As<ZorvaEngine::Animation>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
    ASSERT_NE(nullptr, animation);
    const char* const names[] = {"Idle", "Bounce", "Spin"};
    std::vector<AnimationClip*> clips;
    for (const char* name : names)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        clip->SetName(name);
        clip->SetLegacy(true);
        AnimationCurve alpha;
        alpha.AddKey(Keyframe(0.0f, 0.0f));
        alpha.AddKey(Keyframe(1.0f, 1.0f));
        clip->AddFloatCurve(alpha, "", nullptr, "m_Alpha");
        native.AddClip(clip);
        clips.push_back(clip);
    }
    // Clips and states are counted separately; with three different clips there is one state for
    // each.
    EXPECT_EQ(3, animation->GetClipCount());
    ASSERT_EQ(3, animation->GetStateCount());

    ZorvaEngine::AnimationStateEnumerator* walk = animation->GetEnumerator();
    std::vector<Tarvik::Object*> seen;
    // MoveNext has to be called before the first get_Current, since a fresh enumerator stands
    // before the first state.
    while (walk->MoveNext())
        seen.push_back(walk->get_Current());
    ASSERT_EQ(3u, seen.size());
    // Comparing pointers works because a state has one wrapper, so index and enumerator must hand
    // out the same object.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(animation->GetStateAtIndex(i), seen[i]) << i;
    EXPECT_FALSE(walk->MoveNext()) << "past the end it stays past";
    walk->Reset();
    ASSERT_TRUE(walk->MoveNext());
    EXPECT_EQ(seen[0], walk->get_Current()) << "a reset starts from the first";

    // Valid indices are 0 to 2, so 3 is the first one past the end. A bad index raises, while an
    // unknown name in FindStateClip gives null.
    const scriptingtest::RaisedException past = scriptingtest::RaisedBy([&] { animation->GetStateAtIndex(3); });
    EXPECT_EQ("ZorvaException", past.className);
    EXPECT_EQ("Animation State out of bounds!", past.message);
    // A negative index is caught as well and does not wrap round to a large one.
    EXPECT_EQ("ZorvaException", scriptingtest::RaisedBy([&] { animation->GetStateAtIndex(-1); }).className);

    ZorvaEngine::AnimationClip* bounce = animation->FindStateClip(Tarvik::String::New("Bounce"));
    ASSERT_NE(nullptr, bounce);
    EXPECT_EQ(clips[1], bounce->GetCachedPtr());
    EXPECT_EQ(nullptr, animation->FindStateClip(Tarvik::String::New("Jump")));

    EXPECT_TRUE(animation->Play(Tarvik::String::New("Bounce")));
    EXPECT_TRUE(native.GetState("Bounce")->IsEnabled());
    // Playing by name switches on that state and leaves the others off.
    EXPECT_FALSE(native.GetState("Spin")->IsEnabled());
    {
        // The capture lives only in this block, so just the message from the failed Play is
        // counted.
        LogCapture log;
        animation->Play(Tarvik::String::New("Jump"));
        EXPECT_EQ(1, log.Count("could not be played because it couldn't be found"));
    }
    EXPECT_TRUE(native.GetState("Bounce")->IsEnabled()) << "a missing name changes nothing";
    EXPECT_FALSE(native.GetState("Idle")->IsEnabled());
    for (AnimationClip* clip : clips)
        DestroyObjectHighLevel(clip);
}

TEST_F(AnimatorScriptTest, AClipMadeByAScriptIsANewEngineClipWrappedByIt)
{
    ZorvaEngine::AnimationClip* made = nullptr;
    // Creation runs inside the capture so that a failing constructor is reported by its class and
    // message. The result is handed out through the variable declared outside.
    const scriptingtest::RaisedException r = scriptingtest::RaisedBy([&] { made = Tarvik::New<ZorvaEngine::AnimationClip>(); });
    ASSERT_EQ("", r.className) << r.message;
    auto* native = static_cast<AnimationClip*>(made->GetCachedPtr());
    ASSERT_NE(nullptr, native);
    // Asking for the wrapper of the new clip must give back the object the script made. A second
    // wrapper would mean that one clip has two identities in scripts.
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(static_cast<Tarvik::Object*>(made)),
              GetOrCreateScriptingWrapper(native))
        << "the script object is the clip's wrapper";
    // Both sides are compared with each other and not with a fixed number, so the default range of
    // an empty clip is not tied down here.
    EXPECT_FLOAT_EQ(native->GetRangeEnd(), made->get_length());
    auto* other = Tarvik::New<ZorvaEngine::AnimationClip>();
    EXPECT_NE(native, other->GetCachedPtr()) << "each script clip has its own";
    // The engine clips were created by the script constructor, but they still have to be destroyed
    // through the engine like the others.
    DestroyObjectHighLevel(native);
    DestroyObjectHighLevel(static_cast<AnimationClip*>(other->GetCachedPtr()));
}

TEST_F(AnimatorScriptTest, ANewAnimationEventHasEmptyTextsAndZeros)
{
    auto* event = Tarvik::New<ZorvaEngine::AnimationEvent>();
    // The two texts are empty strings and not null, so code reading a new event can use them
    // without a check. The object references further down do start as null.
    ASSERT_NE(nullptr, event->m_FunctionName);
    EXPECT_EQ("", event->m_FunctionName->ToUtf8());
    ASSERT_NE(nullptr, event->m_StringParameter);
    EXPECT_EQ("", event->m_StringParameter->ToUtf8());
    EXPECT_EQ(nullptr, event->m_ObjectReferenceParameter);
    EXPECT_EQ(0.0f, event->m_Time);
    EXPECT_EQ(0.0f, event->m_FloatParameter);
    EXPECT_EQ(0, event->m_IntParameter);
    EXPECT_EQ(0, event->m_MessageOptions);
    EXPECT_EQ(0, event->m_Source);
    EXPECT_EQ(nullptr, event->m_StateSender);
}

TEST_F(AnimatorScriptTest, AnOverrideControllersInvalidationCallsItsDirtyHandlerWhenSet)
{
    using ZorvaEngine::AnimatorOverrideController;
    // The entry point is static and gets the controller as an argument, so a null controller has
    // to raise by itself.
    EXPECT_EQ("NullReferenceException",
              scriptingtest::RaisedBy([] { AnimatorOverrideController::OnInvalidateOverrideController(nullptr); })
                  .className);
    auto* controller = Tarvik::New<AnimatorOverrideController>();
    EXPECT_EQ("", scriptingtest::RaisedBy([&] { AnimatorOverrideController::OnInvalidateOverrideController(controller); })
                      .className)
        << "without a handler nothing happens";
    // A plain function pointer cannot capture, so the counter is static. It is set to zero
    // separately because a static keeps its value when the test is repeated in one process.
    static int s_Calls = 0;
    s_Calls = 0;
    using Callback = AnimatorOverrideController::OnOverrideControllerDirtyCallback;
    controller->m_DirtyHandler = Callback::Create<Callback>(+[] { ++s_Calls; });
    // Called twice to show that the handler stays set after it has run.
    AnimatorOverrideController::OnInvalidateOverrideController(controller);
    AnimatorOverrideController::OnInvalidateOverrideController(controller);
    EXPECT_EQ(2, s_Calls);

    // The engine calls the entry point by name when an override controller changes.
    ::AnimatorOverrideController* native = CreateObjectFromCode<::AnimatorOverrideController>();
    auto* wrapper = Tarvik::As<AnimatorOverrideController>(
        reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(native)));
    ASSERT_NE(nullptr, wrapper);
    wrapper->m_DirtyHandler = Callback::Create<Callback>(+[] { ++s_Calls; });
    // The controller was already null, yet setting it still counts as a change and calls the
    // handler: the count goes from 2 to 3.
    native->SetController(nullptr);
    EXPECT_EQ(3, s_Calls);
    DestroyObjectHighLevel(native);
    // One that no script holds is not given a wrapper for it.
    ::AnimatorOverrideController* unheld = CreateObjectFromCode<::AnimatorOverrideController>();
    // The same change on a controller without a wrapper. The check below asks only for an existing
    // wrapper, because GetOrCreateScriptingWrapper would make one and hide the result.
    unheld->SetController(nullptr);
    EXPECT_EQ(nullptr, GetExistingScriptingWrapper(unheld));
    DestroyObjectHighLevel(unheld);
}

TEST_F(AnimatorScriptTest, ADestroyedAnimatorRaisesNullReference)
{
    auto* animator = AddScript<ZorvaEngine::Animator, Animator>();
    // Only the component is destroyed; the game object stays for TearDown, and the script object
    // stays with nothing behind it.
    DestroyComponent(*static_cast<Component*>(animator->GetCachedPtr()));
    EXPECT_EQ("NullReferenceException",
              scriptingtest::RaisedBy([&] { animator->SetBool(Tarvik::String::New("Open"), true); }).className);
    EXPECT_EQ("NullReferenceException",
              scriptingtest::RaisedBy([&] { animator->SetTrigger(Tarvik::String::New("Hide")); }).className);
}
} // namespace
