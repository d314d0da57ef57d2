// The animation bindings of cameras and lights: registration only with an animation module, names bound by
// exact text in registration order, and values read and written through the components' own accessors (the
// physical camera's field of view following its focal length, the halo switch's dead zone around 0).

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraAnimationBinding.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Tests/Support/EngineTestHarness.h"

#include <cmath>
#include <vector>

namespace
{
// Keeps every registration in call order without taking ownership of the binding. An
// unregistration arrives through the same method with a null binding, so it adds an entry rather
// than removing one.
struct RecordingAnimation : IAnimation
{
    struct Registration
    {
        const RuntimeType* type;
        int32_t kind;
        IAnimationBinding* binding;
    };
    void RegisterAnimationBinding(const RuntimeType* type, int32_t kind, IAnimationBinding* binding) override
    {
        registrations.push_back({type, kind, binding});
    }
    IAnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(Object&, ScriptingObject*) override { return nullptr; }
    void DestroyAnimatedPropertyEvaluator(IAnimatedPropertyEvaluator**) override {}
    std::vector<Registration> registrations;
};

class CameraAnimationBindingTest : public EngineTest
{
protected:
    // The tests' bindings and objects are destroyed before the base class takes the engine down,
    // because freeing either one needs a running engine.
    void TearDown() override
    {
        for (GenericPropertyBinding* binding : m_Bindings)
            ZORVA_DELETE(binding, kMemAnimation);
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        EngineTest::TearDown();
    }
    // Hands the binding to the fixture, which deletes it in TearDown. Pass each pointer once: a
    // repeat would be deleted twice.
    GenericPropertyBinding& Keep(GenericPropertyBinding* binding)
    {
        m_Bindings.push_back(binding);
        return *binding;
    }
    // The game object is owned through m_GameObjects and takes its component with it, so a test
    // holds the returned reference but does not destroy anything itself.
    template <class T> T& Make(const char* name)
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        return AddComponent<T>(go);
    }
    // The curve bound to the attribute on the target as a custom binding; bindType 0 when it does not bind.
    static BoundCurve Bind(const IAnimationBinding& binding, Object& target, const char* attribute, bool pptr = false)
    {
        BoundCurve bound;
        bound.targetObject = &target;
        // BoundCurve holds a non-const pointer, hence the cast on a binding that is otherwise only
        // used as const here.
        bound.customBinding = const_cast<IAnimationBinding*>(&binding);
        GenericBinding generic;
        generic.isPPtrCurve = pptr ? 1 : 0;
        // BindValue runs only for a name that GenerateBinding accepted, since it needs the generic
        // binding filled in. If either step refuses, bindType keeps its 0. The tests look at it
        // only as zero or nonzero.
        if (binding.GenerateBinding(attribute, pptr, generic) && binding.BindValue(target, generic, bound) != nullptr)
            bound.bindType = 25;
        return bound;
    }
    // The bound property's index, -1 when unbound.
    static int32_t IndexOf(const BoundCurve& bound)
    {
        // bindType is checked first because the index means something only on a curve that was
        // bound.
        return bound.bindType != 0 ? int32_t(GetBoundCurveIndex(bound)) : -1;
    }

    std::vector<GenericPropertyBinding*> m_Bindings;
    std::vector<GameObject*> m_GameObjects;
};

TEST_F(CameraAnimationBindingTest, BindingsRegisterOnlyWithAnAnimationModule)
{
    // The bindings that start-up registered with the engine's module leave it first, and come back after.
    IAnimation* previous = GetIAnimation();
    // Both go while the previous module is still set, so nothing of theirs is left when the test
    // swaps modules.
    UnregisterCameraAnimationBinding();
    UnregisterLightAnimationBinding();
    SetIAnimation(nullptr);
    RegisterCameraAnimationBinding();
    RegisterLightAnimationBinding();
    RecordingAnimation animation;
    SetIAnimation(&animation);
    // Had the registration without a module made a camera binding, this call would report its
    // removal to the recording module and leave an entry.
    UnregisterCameraAnimationBinding();
    EXPECT_TRUE(animation.registrations.empty()) << "nothing was made without the module";

    RegisterCameraAnimationBinding();
    RegisterLightAnimationBinding();
    // The repeat must be ignored: a third entry would show that a second light binding had been
    // made.
    RegisterLightAnimationBinding();
    ASSERT_EQ(2u, animation.registrations.size()) << "a second registration does nothing";
    EXPECT_EQ(TypeOf<Camera>(), animation.registrations[0].type);
    EXPECT_EQ(kCameraBindingKind, animation.registrations[0].kind);
    EXPECT_EQ(TypeOf<Light>(), animation.registrations[1].type);
    EXPECT_EQ(kLightBindingKind, animation.registrations[1].kind);
    UnregisterCameraAnimationBinding();
    UnregisterLightAnimationBinding();
    // Two registrations and two removals, in call order: entry 3 is the light's removal, which is
    // why its binding is null.
    ASSERT_EQ(4u, animation.registrations.size());
    EXPECT_EQ(nullptr, animation.registrations[3].binding);
    // The previous module goes back before the local one leaves scope, as the global pointer would
    // otherwise dangle. Registering comes after it, so that the bindings reach the engine's
    // module.
    SetIAnimation(previous);
    RegisterCameraAnimationBinding();
    RegisterLightAnimationBinding();
}

// An index of -1 means that the name must not bind.
struct NameCase
{
    const char* name;
    bool pptr;
    int32_t index;
};

TEST_F(CameraAnimationBindingTest, LightPropertiesBindByExactNameInRegistrationOrder)
{
    GenericPropertyBinding& binding = Keep(CreateLightAnimationBinding());
    Light& light = Make<Light>("Light");
    // Indexes therefore run from 0 to 13, and m_ColorTemperature at 13 is the last. Inserting a
    // property anywhere but at the end shifts the indexes below.
    EXPECT_EQ(14u, binding.GetPropertyCount());
    // The refused rows are near misses of names that do bind: a changed case, a trailing space, or
    // the right name asked for as an object reference curve.
    const NameCase cases[] = {
        {"m_Color.r", false, 0},
        {"m_Color.g", false, 1},
        {"m_Color.G", false, -1},
        {"M_color.g", false, -1},
        {"m_Color.g", true, -1},
        {"m_DrawHalo", false, 5},
        {"m_Shadows.m_Bias", false, 9},
        {"m_SpotAngle", false, 12},
        {"m_ColorTemperature", false, 13},
        {"m_Shadows.m_Bias ", false, -1},
        {"", false, -1},
    };
    for (const NameCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.index, IndexOf(Bind(binding, light, c.name, c.pptr)));
    }
    GenericBinding generic;
    ASSERT_TRUE(binding.GenerateBinding("m_DrawHalo", false, generic));
    BoundCurve bound;
    EXPECT_EQ(TypeOf<bool>(), binding.BindValue(light, generic, bound));
    // Only the flag changes on a binding that has just worked, so this shows that BindValue checks
    // it too and does not rely on GenerateBinding having refused.
    generic.isPPtrCurve = 1;
    EXPECT_EQ(nullptr, binding.BindValue(light, generic, bound));
}

struct WriteCase
{
    const char* name;
    float value;
    float readBack;
};

TEST_F(CameraAnimationBindingTest, LightCurvesWriteThroughTheLightsSetters)
{
    GenericPropertyBinding& binding = Keep(CreateLightAnimationBinding());
    Light& light = Make<Light>("Light");
    // The halo rows show that size counts and not sign: -0.5 switches it on as 0.5 does, while
    // -0.0009 and 0.0005 both read as 0. All rows write to the same light, so their order matters
    // to the checks after the loop.
    const WriteCase cases[] = {
        {"m_DrawHalo", 0.5f, 1.0f},
        {"m_DrawHalo", 0.0005f, 0.0f},
        {"m_DrawHalo", -0.5f, 1.0f},
        {"m_DrawHalo", -0.0009f, 0.0f},
        {"m_Color.g", 0.25f, 0.25f},
        {"m_Intensity", 3.0f, 3.0f},
        {"m_ColorTemperature", 6500.0f, 6500.0f},
        // Stored as animated: the script setter's clamp to 0..10 does not apply.
        {"m_Shadows.m_Bias", 20.0f, 20.0f},
        // The spot angle setter clamps to 1..179.
        {"m_SpotAngle", 200.0f, 179.0f},
    };
    for (const WriteCase& c : cases)
    {
        // The value is part of the trace because m_DrawHalo appears in four rows.
        SCOPED_TRACE(testing::Message() << c.name << " " << c.value);
        const BoundCurve bound = Bind(binding, light, c.name);
        ASSERT_NE(0u, bound.bindType);
        binding.SetFloatValue(bound, c.value);
        EXPECT_FLOAT_EQ(c.readBack, binding.GetFloatValue(bound));
    }
    EXPECT_FLOAT_EQ(0.25f, light.GetColor().g);
    EXPECT_FLOAT_EQ(1.0f, light.GetColor().r) << "the other channels stay";
    EXPECT_FLOAT_EQ(6500.0f, light.GetLightData().colorTemperature);
    // Off because the last halo row wrote -0.0009; the rows before it had switched it on and off.
    EXPECT_FALSE(light.GetLightData().drawHalo);

    // An area light's range reads as its bounding radius.
    light.UnshareLightData();
    // These fields are written directly, past the light's setters, so the data is unshared first
    // to keep the change to this light.
    light.GetSharedLightData()->type = 3;
    light.GetSharedLightData()->areaRange = 7.5f;
    EXPECT_FLOAT_EQ(7.5f, binding.GetFloatValue(Bind(binding, light, "m_Range")));
}

TEST_F(CameraAnimationBindingTest, APhysicalCamerasFieldOfViewFollowsItsFocalLength)
{
    GenericPropertyBinding& binding = Keep(CreateCameraAnimationBinding());
    Camera& camera = Make<Camera>("Camera");
    // Both curves are bound once and reused after the projection mode changes, so the mode has to
    // be looked up on each read and write, not at binding time.
    const BoundCurve fov = Bind(binding, camera, "field of view");
    const BoundCurve focal = Bind(binding, camera, "m_FocalLength");
    ASSERT_EQ(0, IndexOf(fov));
    ASSERT_EQ(1, IndexOf(focal));

    // Any other mode: the field of view reads and writes, the focal length only stores.
    binding.SetFloatValue(fov, 40.0f);
    EXPECT_FLOAT_EQ(40.0f, camera.GetFieldOfView());
    EXPECT_FLOAT_EQ(40.0f, binding.GetFloatValue(fov));
    binding.SetFloatValue(focal, 35.0f);
    EXPECT_FLOAT_EQ(35.0f, camera.GetFocalLength());
    EXPECT_FLOAT_EQ(40.0f, camera.GetFieldOfView());

    camera.SetProjectionMatrixMode(Camera::kProjectionPhysical);
    camera.SetSensorSize(Vector2f(36, 24));
    camera.SetFocalLength(50.0f);
    // Taken after the sensor and focal length are set, so it is already the derived angle and not
    // the 40 written earlier.
    const float before = camera.GetFieldOfView();
    binding.SetFloatValue(fov, 90.0f);
    EXPECT_FLOAT_EQ(before, camera.GetFieldOfView()) << "ignored in physical mode";
    // 12 is half the sensor height of 24 and 57.29578 turns radians into degrees: 2 * atan(0.24)
    // is about 26.99 degrees.
    EXPECT_NEAR(2.0f * std::atan(12.0f / 50.0f) * 57.29578f, binding.GetFloatValue(fov), 1e-3f);
    binding.SetFloatValue(focal, 20.0f);
    EXPECT_FLOAT_EQ(20.0f, camera.GetFocalLength());
    // The shorter focal length widens the view: 2 * atan(0.6) is about 61.93 degrees. The sensor
    // size is unchanged.
    EXPECT_NEAR(2.0f * std::atan(12.0f / 20.0f) * 57.29578f, camera.GetFieldOfView(), 1e-2f);
    EXPECT_NEAR(camera.GetFieldOfView(), binding.GetFloatValue(fov), 1e-2f);
}
} // namespace
