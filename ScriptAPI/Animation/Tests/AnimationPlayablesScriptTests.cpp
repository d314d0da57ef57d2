// The animation playables as scripts hold them: equal by handle and version, a handle of another playable type
// refused, the null handle taken, and a controller playable's handle set only once.

#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationMixerPlayable.h"
#include "Modules/Animation/Director/Tests/AnimatorControllerPlayableTestSupport.h"
#include "ScriptAPI/Animation/AnimationPlayables.h"
#include "ScriptAPI/Animation/Animator.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
namespace animationplayablescripttest
{
using ZorvaEngine::Playables::PlayableHandle;

// Native playables are created in the graph of the inherited fixture, their handles are copied
// byte for byte into the script-side handle type, and script playables are built on those copies.
// The tests then check what the script types do with a handle: compare it, refuse it or keep it.
// SetUp opens a script domain with the animation module after the base fixture is ready, and
// TearDown closes it before the base fixture goes, so exceptions and script types are available
// for the whole body of a test.
class AnimationPlayablesScriptTest : public controllerplayabletest::ControllerPlayableTest
{
protected:
    void SetUp() override
    {
        controllerplayabletest::ControllerPlayableTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Animation Playables Script Tests Domain",
            std::initializer_list<const char*>{ZorvaEngine::kAnimationModuleImage});
    }
    void TearDown() override
    {
        m_Scripts.reset();
        controllerplayabletest::ControllerPlayableTest::TearDown();
    }
    static PlayableHandle ScriptHandle(::Playable& playable)
    {
        // The engine's handle and the script's handle are separate types, so the bytes are copied
        // instead of casting a pointer from one to the other. The assertion guards only the size;
        // a change in the order of the fields would still compile.
        const HPlayable native = playable.GetHandle();
        static_assert(sizeof(native) == sizeof(PlayableHandle), "scripts hold the engine's handle as it is");
        PlayableHandle handle;
        std::memcpy(&handle, &native, sizeof(handle));
        return handle;
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
};

TEST_F(AnimationPlayablesScriptTest, PlayablesCompareByHandleAndRefuseAnotherPlayablesType)
{
    using ZorvaEngine::Animations::AnimationClipPlayable;
    using ZorvaEngine::Animations::AnimationMixerPlayable;
    const PlayableHandle mixerHandle = ScriptHandle(*Create<::AnimationMixerPlayable>());
    const PlayableHandle clipHandle = ScriptHandle(*Create<::AnimationClipPlayable>());

    const AnimationMixerPlayable one(mixerHandle);
    const AnimationMixerPlayable two(mixerHandle);
    EXPECT_TRUE(one.Equals(two)) << "built from one handle";
    PlayableHandle otherVersion = mixerHandle;
    // Only the version changes here, so an Equals that looked at the node alone would wrongly
    // answer true.
    otherVersion.m_NodeVersion += 2;
    AnimationMixerPlayable copy = one;
    // Assigned straight to the field, so the altered handle does not pass through the constructor,
    // which checks what it is given.
    copy.m_Handle = otherVersion;
    EXPECT_FALSE(one.Equals(copy)) << "a copy with another version";

    EXPECT_EQ("InvalidCastException", scriptingtest::RaisedBy([&] { AnimationMixerPlayable{clipHandle}; }).className);
    EXPECT_EQ("", scriptingtest::RaisedBy([&] { AnimationMixerPlayable{PlayableHandle::get_Null()}; }).className);
    EXPECT_TRUE(AnimationMixerPlayable(PlayableHandle::get_Null()).Equals(AnimationMixerPlayable::get_Null()))
        << "the null playable holds the null handle";
    EXPECT_TRUE(AnimationClipPlayable(clipHandle).GetHandle().IsValid());
}

TEST_F(AnimationPlayablesScriptTest, AControllerPlayablesHandleIsSetOnce)
{
    using ZorvaEngine::Animations::AnimatorControllerPlayable;
    const PlayableHandle controllerHandle = ScriptHandle(*NewPlayable(nullptr));
    const PlayableHandle mixerHandle = ScriptHandle(*Create<::AnimationMixerPlayable>());

    AnimatorControllerPlayable empty(PlayableHandle::get_Null());
    // The refused call comes first on purpose: line by line, the later SetHandle with the
    // controller's handle succeeds only if the refusal has not used up the single chance to set
    // it.
    EXPECT_EQ("InvalidCastException", scriptingtest::RaisedBy([&] { empty.SetHandle(mixerHandle); }).className);
    EXPECT_FALSE(empty.GetHandle().IsValid()) << "a refused handle is not kept";
    empty.SetHandle(controllerHandle);
    EXPECT_TRUE(AnimatorControllerPlayable(controllerHandle).Equals(empty));
    // The same handle is given again, so the exception is about setting twice and not about the
    // handle's type.
    const scriptingtest::RaisedException again =
        scriptingtest::RaisedBy([&] { empty.SetHandle(controllerHandle); });
    EXPECT_EQ("InvalidOperationException", again.className);
}
} // namespace animationplayablescripttest
} // namespace
