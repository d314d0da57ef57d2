// The animation binding of script components: registered only with an animation module, it animates
// "m_Enabled" and nothing else.

#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Mono/MonoBehaviourAnimationBinding.h"
#include "Runtime/Scripting/Tests/ScriptComponentTest.h"

namespace
{
// Takes the place of the animation module and keeps the arguments of the latest registration.
// Withdrawing a binding arrives through the same call with a null binding, which is how
// `registered` gets back to null at the end of the test.
struct RecordingAnimation : IAnimation
{
    void RegisterAnimationBinding(const RuntimeType* type, int32_t kind, IAnimationBinding* binding) override
    {
        registeredType = type;
        registeredKind = kind;
        registered = binding;
    }
    IAnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(Object&, ScriptingObject*) override { return nullptr; }
    void DestroyAnimatedPropertyEvaluator(IAnimatedPropertyEvaluator**) override {}
    const RuntimeType* registeredType = nullptr;
    int32_t registeredKind = -1;
    IAnimationBinding* registered = nullptr;
};

class AnimationBindingTest : public ScriptComponentTest
{
protected:
    // The binding that start-up registered with the engine's module leaves it first, and comes back after.
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        UnregisterMonoBehaviourAnimationBinding();
    }
    void TearDown() override
    {
        UnregisterMonoBehaviourAnimationBinding();
        // The previous module has to be back before the binding is registered again, since
        // registration goes to the module that is set at that moment.
        SetIAnimation(m_Previous);
        RegisterMonoBehaviourAnimationBinding();
        ScriptComponentTest::TearDown();
    }
    // Read while the fixture is constructed, before a test body can replace the module.
    IAnimation* m_Previous = GetIAnimation();
};

TEST_F(AnimationBindingTest, WithoutAnAnimationModuleNothingIsRegistered)
{
    SetIAnimation(nullptr);
    UnregisterMonoBehaviourAnimationBinding();
    RegisterMonoBehaviourAnimationBinding();
    EXPECT_EQ(nullptr, GetMonoBehaviourAnimationBinding());
}

TEST_F(AnimationBindingTest, AnimatesTheEnabledFlagOfAScriptComponent)
{
    RecordingAnimation animation;
    SetIAnimation(&animation);
    UnregisterMonoBehaviourAnimationBinding();
    RegisterMonoBehaviourAnimationBinding();
    IAnimationBinding* binding = GetMonoBehaviourAnimationBinding();
    ASSERT_NE(nullptr, binding);
    EXPECT_EQ(binding, animation.registered);
    EXPECT_EQ(TypeOf<::MonoBehaviour>(), animation.registeredType);
    EXPECT_EQ(kMonoBehaviourBindingKind, animation.registeredKind);

    ::MonoBehaviour* behaviour = AddScript("Animated", Class("Other"));
    BoundCurve curve;
    curve.targetObject = behaviour;
    struct Step
    {
        float value;
        bool enabled;
    };
    // The values lie on both sides of a threshold between 0.0005 and 0.002, and -0.5 enables, so
    // the sign does not count. The expected state alternates, so each step after the first has to
    // change the flag.
    for (const Step& step : {Step{0.0005f, false}, Step{-0.5f, true}, Step{-0.0005f, false}, Step{0.002f, true}})
    {
        SCOPED_TRACE(step.value);
        binding->SetFloatValue(curve, step.value);
        EXPECT_EQ(step.enabled, behaviour->GetEnabled());
        // The curve reads back the flag, not the number written: -0.5 comes back as 1.
        EXPECT_EQ(step.enabled ? 1.0f : 0.0f, binding->GetFloatValue(curve));
    }

    GenericBinding generic;
    EXPECT_TRUE(binding->GenerateBinding(core::string("m_Enabled"), false, generic));
    EXPECT_FALSE(binding->GenerateBinding(core::string("m_Enabled"), true, generic));
    EXPECT_FALSE(binding->GenerateBinding(core::string("speed"), false, generic));
    BoundCurve bound;
    EXPECT_EQ(TypeOf<bool>(), binding->BindValue(*behaviour, generic, bound));
    // No address is handed out for the flag, so its value goes through the binding's own calls.
    EXPECT_EQ(nullptr, bound.targetPtr);

    // Done inside the test, while the local `animation` still exists to receive the withdrawal.
    UnregisterMonoBehaviourAnimationBinding();
    EXPECT_EQ(nullptr, GetMonoBehaviourAnimationBinding());
    EXPECT_EQ(nullptr, animation.registered);
}
} // namespace
