// The script classes the animation playables and output answer, from the animation module's assembly; the
// script API's structs are stood in for by classes of the same names registered in that assembly.

#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationMixerPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/Director/AnimationStatePlayables.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/ScriptCallbacks.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Animation/Animator.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <memory>

namespace animationplayablescripttest
{
// Checks that the native animation playables and their output report the right script class. The
// macro makes empty classes, which are then registered in the animation module's image under the
// script API's names. The fixture opens a script scope on that image and creates a graph, and the
// test compares what each native object answers with the class found by name. The scope has to
// outlive the graph, so TearDown destroys the graph first.
#define ANIMATION_PLAYABLE_STAND_IN(Name)                                                                              \
    class Name : public Tarvik::Object                                                                                 \
    {                                                                                                                  \
        TARVIK_CLASS(Name, Tarvik::Object)                                                                             \
    };
ANIMATION_PLAYABLE_STAND_IN(ClipPlayableStandIn)
ANIMATION_PLAYABLE_STAND_IN(MixerPlayableStandIn)
ANIMATION_PLAYABLE_STAND_IN(LayerMixerPlayableStandIn)
ANIMATION_PLAYABLE_STAND_IN(PosePlayableStandIn)
ANIMATION_PLAYABLE_STAND_IN(OutputStandIn)
#undef ANIMATION_PLAYABLE_STAND_IN
} // namespace animationplayablescripttest

TARVIK_REGISTER(animationplayablescripttest::ClipPlayableStandIn, ZorvaEngine::kAnimationModuleImage,
                "ZorvaEngine.Animations", "AnimationClipPlayable")
{
}
TARVIK_REGISTER(animationplayablescripttest::MixerPlayableStandIn, ZorvaEngine::kAnimationModuleImage,
                "ZorvaEngine.Animations", "AnimationMixerPlayable")
{
}
TARVIK_REGISTER(animationplayablescripttest::LayerMixerPlayableStandIn, ZorvaEngine::kAnimationModuleImage,
                "ZorvaEngine.Animations", "AnimationLayerMixerPlayable")
{
}
TARVIK_REGISTER(animationplayablescripttest::PosePlayableStandIn, ZorvaEngine::kAnimationModuleImage,
                "ZorvaEngine.Animations", "AnimationPosePlayable")
{
}
TARVIK_REGISTER(animationplayablescripttest::OutputStandIn, ZorvaEngine::kAnimationModuleImage,
                "ZorvaEngine.Animations", "AnimationPlayableOutput")
{
}

namespace
{
namespace scriptclasstest
{
class AnimationPlayableScriptClassTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Only the animation image is named here, which is the one Class() searches.
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Animation Playable Script Classes",
            std::initializer_list<const char*>{ZorvaEngine::kAnimationModuleImage});
        m_Graph = GetDirectorManager().CreateGraph("script classes");
    }
    void TearDown() override
    {
        GetDirectorManager().DestroyGraph(m_Graph->GetHandle());
        // Commands are processed while the script scope still exists, so that work left from
        // destroying the graph does not run after the scripts are gone.
        GetDirectorManager().ProcessCommands();
        m_Scripts.reset();
        EngineTest::TearDown();
    }
    // The tests assert that a playable's expected class is not null before comparing, since a
    // failed lookup would otherwise equal a playable that answers null.
    static ScriptingClassPtr Class(const char* name)
    {
        return ScriptingClassLookup(ZorvaEngine::kAnimationModuleImage, "ZorvaEngine.Animations", name);
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    // Belongs to the director manager and is destroyed through its handle, so it is not deleted
    // here.
    PlayableGraph* m_Graph = nullptr;
};

TEST_F(AnimationPlayableScriptClassTest, EachPlayableAnswersItsClassAndTheMixersShareOne)
{
    ScriptingClassPtr mixer = Class("AnimationMixerPlayable");
    ASSERT_NE(nullptr, mixer);
    struct Case
    {
        // Held by base pointer, so that one loop can question every kind of playable through the
        // shared interface.
        AnimationPlayable* playable;
        ScriptingClassPtr expected;
    };
    // Three native types map to the one mixer class, while the layer mixer has its own. The
    // playables are created without clips or inputs, so the answer cannot depend on content.
    const Case cases[] = {
        {m_Graph->CreatePlayable<AnimationClipPlayable>(), Class("AnimationClipPlayable")},
        {m_Graph->CreatePlayable<AnimationMixerPlayable>(), mixer},
        {m_Graph->CreatePlayable<AnimationBlendTreePlayable>(), mixer},
        {m_Graph->CreatePlayable<AnimationStateMachineMixerPlayable>(), mixer},
        {m_Graph->CreatePlayable<AnimationLayerMixerPlayable>(), Class("AnimationLayerMixerPlayable")},
        {m_Graph->CreatePlayable<AnimationPosePlayable>(), Class("AnimationPosePlayable")},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(nullptr, c.expected);
        EXPECT_EQ(c.expected, c.playable->GetScriptClass());
        EXPECT_TRUE(c.playable->IsScriptClass(c.expected));
        // Besides its own class, a playable must also accept the core playable class.
        EXPECT_TRUE(c.playable->IsScriptClass(GetCorePlayableScriptClass())) << "and what a playable accepts";
        // The free function takes the same playable and must agree with the member.
        EXPECT_EQ(c.expected, GetPlayableScriptClass(c.playable));
    }
    // The counter-check: without it, an IsScriptClass that said yes to everything would pass the
    // loop above.
    EXPECT_FALSE(cases[0].playable->IsScriptClass(mixer));

    // The output is no playable, so it stands outside the table and is checked on its own.
    AnimationPlayableOutput* output = CreateAnimationPlayableOutput(*m_Graph, "out");
    EXPECT_EQ(Class("AnimationPlayableOutput"), output->GetScriptClass());
}
} // namespace scriptclasstest
} // namespace
